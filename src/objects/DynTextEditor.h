#pragma once
// TTextEditor: the editor of a rich-text object's background text. It takes the object's own
// rich-text control into itself, so that every edit changes the object's text directly, and
// gives it back when it closes. Around the control: a menu bar (TDynTextEditorMenu), a tool bar
// with the character and paragraph formatting, a paragraph ruler with draggable indent markers,
// a status bar and the Apply, Clear and Close buttons. Texts are opened from and saved to RTF
// and plain-text files, and files dropped onto the editor are opened.
#include "platform/Dialogs.h"
#include "platform/Panel.h"
#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QMimeData;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTextBlockFormat;
class QTextCharFormat;
class QToolBar;
class QToolButton;
class TDynRichEdit;
class TDynTextEditorMenu;
class TLRichEdit;
class TResizingPanel;
class TTextEditor;

// What one editing session did to the object's text: its RTF when the editor took the control
// and when it gave it back. A session with changes is one step for an undo history.
struct TTextEditSession {
    QByteArray TextBefore;
    QByteArray TextAfter;
    bool Changed() const { return TextBefore != TextAfter; }
};

// An indent marker of the ruler. The editor handles its mouse.
class TRulerMarker : public QWidget {
    Q_OBJECT
public:
    enum Kind { FirstIndent, LeftIndent, RightIndent };
    TRulerMarker(Kind kind, TTextEditor* editor, QWidget* ruler);
    const Kind MarkerKind;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TTextEditor* Editor;
};

class TTextEditor : public TPanel {
    Q_OBJECT
public:
    TTextEditor(TComponent* owner, QWidget* parent);
    ~TTextEditor() override;

    // Runs an editing session on the object's text in a maximised modal window (through
    // TDialogs) and gives the control back to the object afterwards.
    static TTextEditSession Edit(TDynRichEdit* object, QWidget* parent);

    static constexpr int RulerHeight = 26;
    static constexpr int MarkerWidth = 9;
    // Where indent 0 lies on the ruler: a marker's left plus its drag offset, minus this.
    static constexpr int RulerOrigin = 6;

    QString FileName;
    QPointer<TDynRichEdit> EditedObject;
    QPointer<TLRichEdit> Editor;
    bool Updating = false;
    bool Dragging = false;
    int DragOffset = 0;
    TFileDialogRequest OpenDialog;
    TFileDialogRequest SaveDialog;

    TDynTextEditorMenu* MainMenu = nullptr;
    QToolBar* ToolBar = nullptr;
    QAction* OpenButton = nullptr;
    QAction* SaveButton = nullptr;
    QAction* UndoButton = nullptr;
    QAction* CutButton = nullptr;
    QAction* CopyButton = nullptr;
    QAction* PasteButton = nullptr;
    QAction* BoldButton = nullptr;
    QAction* ItalicButton = nullptr;
    QAction* UnderlineButton = nullptr;
    QAction* LeftAlign = nullptr;
    QAction* CenterAlign = nullptr;
    QAction* RightAlign = nullptr;
    QAction* BulletsButton = nullptr;
    QComboBox* FontNameBox = nullptr;
    QSpinBox* SizeEdit = nullptr;
    QComboBox* ColorBox = nullptr;
    QWidget* WorkArea = nullptr;
    TResizingPanel* HostPanel = nullptr;
    QWidget* Ruler = nullptr;
    TRulerMarker* FirstIndentMarker = nullptr;
    TRulerMarker* LeftIndentMarker = nullptr;
    TRulerMarker* RightIndentMarker = nullptr;
    TPanel* BottomBar = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[3] = {};
    QPushButton* ApplyButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* CloseButton = nullptr;

    // The tool button that shows an action of the tool bar.
    QToolButton* ToolButton(QAction* action) const;

    // Editing begins: the object's control is hosted here.
    void TextFormShow(TDynRichEdit* object);
    // Editing ends: the control goes back to the object, which lays its text out again.
    // Returns the texts before and after the session. Nothing happens a second time.
    TTextEditSession FinishEditing();

    // ---- commands ----
    void FileOpen();
    // Save and Save as: false when nothing was written.
    bool FileSave();
    bool FileSaveAs();
    void FileExit();
    void SchliessenClick();
    void UebernehmenClick();
    void ClearEditorClick();
    void EditUndo();
    void EditCut();
    void EditCopy();
    void EditPaste();
    void SelectAll();
    void SelectFont();
    void SelectFontColor(int index);
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void FontSizeChange();
    void FontNameChange(const QString& name);
    void AlignButtonClick(int alignment);
    void BulletsButtonClick();
    void SelectionChange();
    void RichEditChange();
    void RulerResize();

    // Opens a file into the control (RTF, else plain text); false, with a message and the text
    // as it was, when the file cannot be read.
    bool PerformFileOpen(const QString& name);
    // Asks to save a modified text; false when the command that asked is to stop.
    bool CheckFileSave();

    // ---- the ruler ----
    void RulerItemMouseDown(TRulerMarker* marker, int x);
    void RulerItemMouseMove(TRulerMarker* marker, int x);
    void RulerItemMouseUp(TRulerMarker* marker);

    // The colours of the colour box, in its order.
    static const TColor BoxColors[17];

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void BuildToolBar();
    void BuildBottomBar();
    void BuildHost();
    // Sizes and centres the panel with the ruler and the control in the work area.
    void PlaceHostPanel();
    void SetFileName(const QString& name);
    bool HasFileName() const;
    bool WriteFile(const QString& name);
    // Merges a character format into the current text attributes.
    void ApplyCharFormat(const QTextCharFormat& format);
    // Sets the paragraph format of every paragraph of the selection.
    void ApplyBlockFormat(const QTextBlockFormat& format);
    QTextCharFormat CurrentFormat() const;
    // The first local file among dropped data, or an empty text.
    static QString DroppedFile(const QMimeData* data);
    void OpenDropped(const QString& name);

    bool Hosting = false;
    QByteArray TextBefore;
    bool HadControl = false;
    int GrabX = 0;
    int PressLeft = 0;
    QList<QMetaObject::Connection> EditorConnections;
};
