// The text editor: hosting the object's rich-text control, the tool bar and its formatting
// commands, the paragraph ruler, the file commands and dropped files.
#include "objects/DynTextEditor.h"
#include "objects/DynRichEdit.h"
#include "objects/DynTextEditorMenu.h"
#include "objects/ResizingPanel.h"
#include "platform/MemoryStream.h"
#include "platform/Screen.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QAbstractTextDocumentLayout>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

// Hosts a rich-text object's control in a maximised modal window, where it is edited with a tool
// bar, a paragraph ruler, a status bar and file commands. Edit builds the dialog and calls
// TextFormShow, which moves the object's control into the host panel and connects its signals.
// When the dialog ends, FinishEditing disconnects them, gives the control back to the object and
// returns the RTF from before and after. While the control is hosted, SelectionChange copies the
// cursor's character and paragraph format into the buttons, boxes, ruler markers and status
// panels; the Updating flag keeps those settings from being applied back to the text. Ruler
// markers report presses, moves and releases to the editor, which turns a released marker's place
// into block margins. BoxColors holds the colour box's 17 entries in item order.
const TColor TTextEditor::BoxColors[17] = {
    TColor(0xFFFF00), TColor(0x000000), TColor(0xFF0000), TColor(0x808080), TColor(0xFF00FF), TColor(0x808080),
    TColor(0x008000), TColor(0x00FF00), TColor(0xC0C0C0), TColor(0x000080), TColor(0x800000), TColor(0x008080),
    TColor(0x800080), TColor(0xC0C0C0), TColor(0x808000), TColor(0xFFFFFF), TColor(0x00FFFF)};

namespace {
// The colour names of the colour box are texts 514..530, in the order of BoxColors.
constexpr int FirstColorName = 514;
// The largest font size RTF holds, in points.
constexpr int MaxFontSize = 1638;
// The right indent 0 lies this far left of the ruler's right end.
constexpr int RightInset = 10;

// The ruler: a scale of tab stops every half inch from the indent origin.
class TRulerBar : public QWidget {
public:
    // The editor is only pointed to, not owned; it is told about resizes so it can place the
    // markers again.
    TRulerBar(TTextEditor* editor, QWidget* parent) : QWidget(parent), Editor(editor) {}

protected:
    // Draws the button face, a groove made of a shadow line with a highlight line under it, and
    // ticks above the groove.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(clBtnFace));
        // The bevel line spans the ruler inside its left and right bevel.
        constexpr int bevelLeft = 2;
        p.setPen(ToQColor(clBtnShadow));
        p.drawLine(bevelLeft, height() / 2, width() - bevelLeft - 1, height() / 2);
        p.setPen(ToQColor(clBtnHighlight));
        p.drawLine(bevelLeft, height() / 2 + 1, width() - bevelLeft - 1, height() / 2 + 1);
        p.setPen(ToQColor(clWindowText));
        // Ticks are 12 pixels apart from RulerOrigin, and every fourth one is taller: i = 0 at
        // RulerOrigin is 4 pixels high, i = 1..3 are 1 pixel, and i = 4 at RulerOrigin + 48 is 4
        // again.
        for (int x = TTextEditor::RulerOrigin, i = 0; x < width(); x += 12, ++i)
            p.drawLine(x, height() / 2 - (i % 4 == 0 ? 4 : 1), x, height() / 2 - 1);
    }
    // The right indent marker is placed from the ruler's right end, so a new width means the
    // markers are placed again.
    void resizeEvent(QResizeEvent*) override { Editor->RulerResize(); }

private:
    TTextEditor* Editor;
};

// The tool bar's pictures, drawn at 16 x 16 pixels by their image index.
QIcon ToolIcon(int image)
{
    // The background is transparent so the tool bar shows through; an index with no case below
    // gives an empty picture.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(Qt::black);
    p.setPen(ink);
    // Draws four horizontal lines at y = 3, 6, 9 and 12, each from spans[i][0] to spans[i][1]; the
    // centre picture's {4, 11} draws the second line from x = 4 to 11 at y = 6.
    const auto lines = [&](const int (&spans)[4][2]) {
        for (int i = 0; i < 4; ++i)
            p.drawLine(spans[i][0], 3 + 3 * i, spans[i][1], 3 + 3 * i);
    };
    switch (image) {
    case 0: // open: a folder
        p.setBrush(QColor(255, 220, 100));
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        break;
    case 1: // save: a disk
        p.setBrush(QColor(60, 60, 160));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        break;
    case 3: { // undo: an arrow bending back
        QPainterPath path;
        path.moveTo(13, 12);
        path.cubicTo(13, 4, 6, 4, 4, 7);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setBrush(ink);
        p.drawPolygon(QPolygon({QPoint(2, 4), QPoint(6, 9), QPoint(1, 9)}));
        break;
    }
    case 4: // cut: scissors
        p.drawLine(4, 1, 10, 10);
        p.drawLine(11, 1, 5, 10);
        p.drawEllipse(2, 10, 4, 4);
        p.drawEllipse(9, 10, 4, 4);
        break;
    case 5: // copy: two sheets
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 8, 10);
        p.drawRect(6, 4, 8, 10);
        break;
    case 6: // paste: a clipboard
        p.setBrush(QColor(180, 130, 60));
        p.drawRect(2, 2, 11, 13);
        p.setBrush(Qt::white);
        p.drawRect(5, 1, 5, 3);
        p.drawRect(7, 6, 7, 9);
        break;
    case 7:
    case 8:
    case 9: { // bold, italic, underline: the letter in its style
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(13);
        f.setBold(image == 7);
        f.setItalic(image == 8);
        f.setUnderline(image == 9);
        p.setFont(f);
        // One case serves three buttons: the letter and its style both come from the image index.
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(image == 7 ? u'B' : image == 8 ? u'I' : u'U')));
        break;
    }
    // Every alignment picture keeps the first and third lines full width; only the second and
    // fourth lines show where the text sits.
    case 10: lines({{1, 14}, {1, 10}, {1, 14}, {1, 8}}); break;   // align left
    case 11: lines({{1, 14}, {4, 11}, {1, 14}, {5, 10}}); break;  // centre
    case 12: lines({{1, 14}, {5, 14}, {1, 14}, {7, 14}}); break;  // align right
    case 13: // bullets
        p.setBrush(ink);
        for (int y : {3, 9}) {
            p.drawRect(1, y, 2, 2);
            p.drawLine(6, y + 1, 14, y + 1);
        }
        break;
    default: break;
    }
    return QIcon(pm);
}

// Only disc, circle and square lists count, so numbered lists and a null list both leave the
// bullets button unchecked.
bool IsBulletList(const QTextList* list)
{
    if (!list)
        return false;
    const QTextListFormat::Style s = list->format().style();
    return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle || s == QTextListFormat::ListSquare;
}

bool IsPlainTextFile(const QString& name)
{
    // Only the part after the last dot is compared, ignoring case: "Notes.TXT" is plain text and
    // "notes.txt.rtf" is not.
    return QFileInfo(name).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0;
}

// The size in points of a resolved font (fonts may be given in pixels at 96 per inch).
int PointsOf(const QFont& f)
{
    // A point size wins when one is set. Otherwise pixels are turned into points at 0.75 points
    // per pixel, so 16 pixels give 12 points; a font with neither gives 0, which callers skip.
    if (f.pointSizeF() > 0)
        return qRound(f.pointSizeF());
    return f.pixelSize() > 0 ? qRound(f.pixelSize() * 0.75) : 0;
}
} // namespace

// ---- the ruler markers ----

TRulerMarker::TRulerMarker(Kind kind, TTextEditor* editor, QWidget* ruler)
    : QWidget(ruler), MarkerKind(kind), Editor(editor)
{
    // The marker is a fixed 9 pixels high and MarkerWidth wide; its horizontal place is set only
    // by the editor.
    resize(TTextEditor::MarkerWidth, 9);
    setCursor(Qt::SizeHorCursor);
}

void TRulerMarker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(ToQColor(clWindowText));
    p.setBrush(ToQColor(clBtnShadow));
    // w and h are the last pixel's coordinates, so the triangle fits inside the widget.
    const int w = width() - 1, h = height() - 1;
    // The first-line marker hangs from the top; the others stand on the bottom.
    if (MarkerKind == FirstIndent)
        p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(w / 2, h)}));
    else
        p.drawPolygon(QPolygon({QPoint(w / 2, 0), QPoint(w, h), QPoint(0, h)}));
}

void TRulerMarker::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        Editor->RulerItemMouseDown(this, qRound(e->position().x()));
    e->accept();
}

void TRulerMarker::mouseMoveEvent(QMouseEvent* e)
{
    // Moves are reported only while the left button is held, so hovering never drags a marker.
    if (e->buttons() & Qt::LeftButton)
        Editor->RulerItemMouseMove(this, qRound(e->position().x()));
    e->accept();
}

void TRulerMarker::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        Editor->RulerItemMouseUp(this);
    e->accept();
}

// ---- construction ----

TTextEditor::TTextEditor(TComponent* owner, QWidget* parent) : TPanel(owner, parent)
{
    // The panel draws no outer bevel and uses the designer colour, like the work area under it.
    BevelOuter = TBevelCut::bvNone;
    SetColor(DesignerColor);
    setAcceptDrops(true);

    // These requests are templates: FileOpen and FileSaveAs copy them, and keep only the filter
    // index and folder the user ends with.
    OpenDialog.Title = Texts(179);
    OpenDialog.Filter = Texts(511);
    OpenDialog.InitialDir = WorkDir;
    SaveDialog.Title = Texts(30);
    SaveDialog.Filter = Texts(511);
    SaveDialog.InitialDir = WorkDir;

    // The column holds the menu, the tool bar, the work area (which alone stretches) and the
    // bottom bar, top to bottom.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MainMenu = new TDynTextEditorMenu(this, this);
    column->addWidget(MainMenu);
    BuildToolBar();
    column->addWidget(ToolBar);
    auto* work = new TPanel(this, this);
    work->BevelOuter = TBevelCut::bvNone;
    work->SetColor(DesignerColor);
    WorkArea = work;
    // The work area is watched so that a resize can centre the host panel again in eventFilter.
    WorkArea->installEventFilter(this);
    column->addWidget(WorkArea, 1);
    BuildHost();
    BuildBottomBar();
    column->addWidget(BottomBar);

    // An empty name stores the placeholder Texts(501) and sets the window title.
    SetFileName(QString());
}

TTextEditor::~TTextEditor()
{
    // The control belongs to the object: it never goes down with the editor.
    FinishEditing();
}

void TTextEditor::BuildToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);
    // Each command gets a short hint as tool tip and a long hint as status tip, which reaches
    // event() and the third status panel. Toggles are checkable, and the action is returned so it
    // can be stored in its member.
    const auto add = [this](int image, const QString& hint, std::function<void()> command, bool check = false) {
        QAction* a = ToolBar->addAction(ToolIcon(image), ShortHint(hint));
        a->setToolTip(ShortHint(hint));
        a->setStatusTip(LongHint(hint));
        a->setCheckable(check);
        connect(a, &QAction::triggered, this, [command = std::move(command)] { command(); });
        return a;
    };
    OpenButton = add(0, Texts(177), [this] { FileOpen(); });
    SaveButton = add(1, Texts(176), [this] { FileSave(); });
    ToolBar->addSeparator();
    UndoButton = add(3, Texts(175), [this] { EditUndo(); });
    ToolBar->addSeparator();
    CutButton = add(4, Texts(505), [this] { EditCut(); });
    CopyButton = add(5, Texts(506), [this] { EditCopy(); });
    PasteButton = add(6, Texts(174), [this] { EditPaste(); });
    ToolBar->addSeparator();

    FontNameBox = new QComboBox(ToolBar);
    FontNameBox->setEditable(true);
    FontNameBox->setInsertPolicy(QComboBox::NoInsert);
    // Families are sorted ignoring case. No item is current at the start, so the placeholder shows
    // until SelectionChange writes the cursor's family.
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    FontNameBox->addItems(families);
    FontNameBox->setCurrentIndex(-1);
    FontNameBox->lineEdit()->setPlaceholderText(Texts(167));
    FontNameBox->setMinimumWidth(160);
    FontNameBox->setToolTip(ShortHint(Texts(166)));
    FontNameBox->setStatusTip(LongHint(Texts(166)));
    // textActivated fires when the user picks a family or presses Return in the edit line;
    // NoInsert keeps typed names out of the list.
    connect(FontNameBox, &QComboBox::textActivated, this, &TTextEditor::FontNameChange);
    ToolBar->addWidget(FontNameBox);

    // The size box takes whole points from 1 up; anything else never reaches the text.
    SizeEdit = new QSpinBox(ToolBar);
    SizeEdit->setRange(1, MaxFontSize);
    // With keyboard tracking off, typing "12" applies 12 once when editing ends, instead of 1
    // first.
    SizeEdit->setKeyboardTracking(false);
    SizeEdit->setToolTip(ShortHint(Texts(165)));
    SizeEdit->setStatusTip(LongHint(Texts(165)));
    // valueChanged also fires when SelectionChange sets the box; ApplyCharFormat ignores it then
    // because Updating is set.
    connect(SizeEdit, &QSpinBox::valueChanged, this, [this] { FontSizeChange(); });
    ToolBar->addWidget(SizeEdit);

    ColorBox = new QComboBox(ToolBar);
    // Item i shows BoxColors[i] behind its name Texts(FirstColorName + i), so a combo index is
    // also an index into BoxColors.
    for (int i = 0; i < 17; ++i) {
        // Each item on its own colour, in white.
        ColorBox->addItem(Texts(FirstColorName + i));
        ColorBox->setItemData(i, ToQColor(BoxColors[i]), Qt::BackgroundRole);
        ColorBox->setItemData(i, QColor(Qt::white), Qt::ForegroundRole);
    }
    ColorBox->setToolTip(Texts(164));
    // activated fires only on a user choice, never when the index is set by code.
    connect(ColorBox, &QComboBox::activated, this, &TTextEditor::SelectFontColor);
    ToolBar->addWidget(ColorBox);
    ToolBar->addSeparator();

    BoldButton = add(7, Texts(173), [this] { BoldButtonClick(); }, true);
    ItalicButton = add(8, Texts(172), [this] { ItalicButtonClick(); }, true);
    UnderlineButton = add(9, Texts(171), [this] { UnderlineButtonClick(); }, true);
    ToolBar->addSeparator();

    // The alignment buttons show the paragraph's alignment; they are not for clicking.
    auto* group = new QActionGroup(this);
    // Alignment codes are 0 for left, 2 for centre and 1 for right, the same mapping
    // AlignButtonClick uses.
    const struct {
        QAction** button;
        int image;
        QString hint;
        int alignment;
    } aligns[] = {{&LeftAlign, 10, Texts(170), 0}, {&CenterAlign, 11, Texts(507), 2}, {&RightAlign, 12, Texts(169), 1}};
    for (const auto& a : aligns) {
        QAction* action = ToolBar->addAction(ToolIcon(a.image), a.hint);
        action->setCheckable(true);
        // Disabled actions never trigger. Being in one exclusive group, checking one in
        // SelectionChange unchecks the other two.
        action->setEnabled(false);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, alignment = a.alignment] { AlignButtonClick(alignment); });
        *a.button = action;
    }
    ToolBar->addSeparator();
    BulletsButton = add(13, Texts(168), [this] { BulletsButtonClick(); }, true);
}

void TTextEditor::BuildHost()
{
    HostPanel = new TResizingPanel(this, WorkArea);
    HostPanel->SetColor(clWhite);
    HostPanel->BevelOuter = TBevelCut::bvLowered;
    HostPanel->BevelWidth = 2;
    // These bounds only hold until PlaceHostPanel sizes the panel for the hosted object.
    HostPanel->SetBounds(185, 0, 583, 300);
    Ruler = new TRulerBar(this, HostPanel);
    // The ruler sits inside the panel's 2-pixel bevel on each side.
    Ruler->setGeometry(2, 2, 583 - 4, RulerHeight);
    QFont rulerFont(QStringLiteral("Arial"));
    rulerFont.setPixelSize(11);
    Ruler->setFont(rulerFont);
    FirstIndentMarker = new TRulerMarker(TRulerMarker::FirstIndent, this, Ruler);
    LeftIndentMarker = new TRulerMarker(TRulerMarker::LeftIndent, this, Ruler);
    RightIndentMarker = new TRulerMarker(TRulerMarker::RightIndent, this, Ruler);
    // Only x changes later: SelectionChange and the drags move markers sideways and keep these y
    // values, with the first-line marker at the top and the others resting on the bottom.
    FirstIndentMarker->move(15, 1);
    LeftIndentMarker->move(10, RulerHeight - LeftIndentMarker->height() - 1);
    RightIndentMarker->move(50, RulerHeight - RightIndentMarker->height() - 1);
}

void TTextEditor::BuildBottomBar()
{
    BottomBar = new TPanel(this, this);
    BottomBar->SetHeight(34);
    BottomBar->setFixedHeight(34);
    auto* row = new QHBoxLayout(BottomBar);
    row->setContentsMargins(0, 3, 6, 3);
    StatusBar = new QStatusBar(BottomBar);
    StatusBar->setSizeGripEnabled(true);
    // Panel 0 shows the cursor's line and column, panel 1 the modified mark and panel 2 the long
    // hints; only the last one stretches.
    const int widths[3] = {100, 100, 500};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        StatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    row->addWidget(StatusBar, 1);
    ApplyButton = new QPushButton(Texts(163), BottomBar);
    ApplyButton->setFixedWidth(120);
    // Apply is the default button; auto-default is off for all three, so focus on another button
    // does not make it the default.
    ApplyButton->setDefault(true);
    ClearButton = new QPushButton(Texts(508), BottomBar);
    ClearButton->setFixedWidth(75);
    CloseButton = new QPushButton(Texts(412), BottomBar);
    CloseButton->setFixedWidth(75);
    for (QPushButton* b : {ApplyButton, ClearButton, CloseButton}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    connect(ApplyButton, &QPushButton::clicked, this, &TTextEditor::UebernehmenClick);
    connect(ClearButton, &QPushButton::clicked, this, &TTextEditor::ClearEditorClick);
    connect(CloseButton, &QPushButton::clicked, this, &TTextEditor::SchliessenClick);
}

// Returns the widget the tool bar made for the action, or null when that widget is not a tool
// button.
QToolButton* TTextEditor::ToolButton(QAction* action) const
{
    return qobject_cast<QToolButton*>(ToolBar->widgetForAction(action));
}

// ---- the session ----

TTextEditSession TTextEditor::Edit(TDynRichEdit* object, QWidget* parent)
{
    // Without an object there is nothing to host, and the empty session carries no texts.
    if (!object)
        return {};
    // The dialog lives on the stack. The editor is its child, so it is destroyed when Edit
    // returns; its destructor's FinishEditing call then returns at once because hosting has
    // already ended.
    QDialog window(parent);
    window.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint);
    // The size the maximised window will have, so that the text is placed for it at once.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen, the size comes from TScreen.
    window.resize(screen ? screen->availableGeometry().size() : QSize(TScreen::Width(), TScreen::Height()));
    window.setWindowState(Qt::WindowMaximized);
    auto* fill = new QVBoxLayout(&window);
    fill->setContentsMargins(0, 0, 0, 0);
    auto* editor = new TTextEditor(nullptr, &window);
    fill->addWidget(editor);
    // The control is placed before the dialog shows, so it is already sized for the maximised
    // window.
    editor->TextFormShow(object);
    // Apply and Close end the modal loop with different codes, but the code is not read here: the
    // session holds the before and after texts either way.
    TDialogs::Get().ExecModal(window);
    return editor->FinishEditing();
}

void TTextEditor::TextFormShow(TDynRichEdit* object)
{
    // A second call while a control is hosted is ignored, and so is a null object.
    if (Hosting || !object)
        return;
    EditedObject = object;
    // The frames are recalculated before PlaceHostPanel reads ContentFrame's LogicalWidth.
    object->RecalcFrames();
    // Records whether the object had a control before EnsureRichText; FinishEditing uses this to
    // drop a control that was made only for this session and stayed empty.
    HadControl = object->RichText != nullptr;
    TLRichEdit* control = object->EnsureRichText();
    Editor = control;
    // Editing begins: what the text was is kept for the session's result.
    TextBefore = control->SaveRtf();
    Hosting = true;

    // The panel takes the object's interaction bits with ibReport cleared.
    HostPanel->Interaction = object->Interaction & quint8(~ibReport);
    HostPanel->Control = control;
    HostPanel->LeftChanged = HostPanel->TopChanged = false;
    // From here until FinishEditing, the object's control is a child of the host panel.
    control->setParent(HostPanel);
    // The window's and the editor's layouts give the work area its size before the window shows.
    for (QWidget* w : {window(), static_cast<QWidget*>(this)})
        if (w->layout())
            w->layout()->activate();
    PlaceHostPanel();
    control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setReadOnly(false);
    // The connections are kept so FinishEditing can break exactly these and no others on the
    // control.
    EditorConnections = {
        connect(control, &QTextEdit::textChanged, this, &TTextEditor::RichEditChange),
        connect(control->document(), &QTextDocument::modificationChanged, this, &TTextEditor::RichEditChange),
        connect(control, &QTextEdit::cursorPositionChanged, this, &TTextEditor::SelectionChange),
        connect(control, &QTextEdit::selectionChanged, this, &TTextEditor::SelectionChange),
        connect(control, &QTextEdit::currentCharFormatChanged, this, &TTextEditor::SelectionChange),
    };
    // Key presses go to the control, while drags and drops arrive at its viewport, so both are
    // watched.
    control->installEventFilter(this);
    control->viewport()->installEventFilter(this);
    // Undo reaches back to the start of this session, no further.
    control->document()->clearUndoRedoStacks();
    // With the modified flag clear, the status shows no mark and CheckFileSave asks nothing until
    // the user edits.
    control->document()->setModified(false);
    control->moveCursor(QTextCursor::Start);
    control->show();
    QWidget::setTabOrder(control, FontNameBox);
    control->setFocus();
    // Both handlers are called once here, so the tool bar and status panels show the text's state
    // before any signal fires.
    SelectionChange();
    RichEditChange();
}

void TTextEditor::PlaceHostPanel()
{
    if (!Hosting || !EditedObject || !Editor)
        return;
    const int bevel = HostPanel->BevelWidth;
    // The width is at least 1 so that an empty frame still gives the control a size.
    const int contentWidth = std::max(1, EditedObject->ContentFrame->LogicalWidth);
    const int margin = qRound(Editor->document()->documentMargin());
    // The ruler's indent 0 lies where the text begins and its right indent 0 where lines end.
    const int rulerWidth = RulerOrigin + contentWidth - 2 * margin + RightInset;
    const int areaWidth = WorkArea->width(), areaHeight = WorkArea->height();
    // The panel is the ruler plus both bevels wide, at most the area width less 10, and never
    // under 2*bevel+1: with bevel 2, a 500-pixel ruler gives 504 in a 1000-pixel area.
    const int width = std::max(2 * bevel + 1, std::min(rulerWidth + 2 * bevel, areaWidth - 10));
    // The height is the object's pheight plus ruler and bevels, with the same cap at the area
    // height less 10.
    const int height = std::max(RulerHeight + 2 * bevel + 1,
                                std::min(EditedObject->pheight + 2 * bevel + RulerHeight, areaHeight - 10));
    // The panel is centred across the area, 2 pixels from its top; its left edge is never below 0.
    HostPanel->SetBounds(std::max(0, (areaWidth - width) / 2), 2, width, height);
    Ruler->setGeometry(bevel, bevel, rulerWidth, RulerHeight);
    const int top = bevel + RulerHeight;
    // Shifting the control left by the document margin puts the start of the text exactly at the
    // ruler's indent 0, RulerOrigin.
    Editor->setGeometry(bevel + RulerOrigin - margin, top, contentWidth, std::max(1, height - top - bevel));
    Editor->SetLayoutWidth(contentWidth);
}

TTextEditSession TTextEditor::FinishEditing()
{
    TTextEditSession session;
    // Without a hosted control the result is an empty session, which makes a second call, such as
    // the destructor's, harmless.
    if (!Hosting)
        return session;
    Hosting = false;
    // A drag still in progress is dropped, so a later SelectionChange places the markers again.
    Dragging = false;
    for (const QMetaObject::Connection& c : EditorConnections)
        disconnect(c);
    EditorConnections.clear();
    HostPanel->Control = nullptr;
    session.TextBefore = TextBefore;
    // The after text starts as the before text, so a session without a control reports no change.
    session.TextAfter = TextBefore;
    TLRichEdit* control = Editor;
    TDynRichEdit* object = EditedObject;
    Editor = nullptr;
    EditedObject = nullptr;
    if (!control)
        return session;
    // The filters come off before the control leaves, so this editor no longer sees its events.
    control->removeEventFilter(this);
    control->viewport()->removeEventFilter(this);
    control->hide();
    // The text is saved before the control can be deleted below.
    session.TextAfter = control->SaveRtf();
    // Without an object there is nothing to give the control back to.
    if (!object) {
        delete control;
        return session;
    }
    control->setParent(object);
    // An object that had no text and still has none stays without a control, so that its record
    // is written as before.
    if (!HadControl && control->document()->isEmpty())
        delete control;
    // Editing ended; with changes when the texts differ. The object lays out and paints its text.
    object->LayoutLines();
    object->CacheInvalid = true;
    object->UpdateLayout();
    return session;
}

// ---- file names ----

bool TTextEditor::HasFileName() const
{
    return FileName != Texts(501);
}

void TTextEditor::SetFileName(const QString& name)
{
    // With no name the title is the placeholder; with "C:/x/notes.rtf" it is "notes.rtf - " and
    // the application name.
    FileName = name.isEmpty() ? Texts(501) : name;
    const QString caption = name.isEmpty() ? FileName
                                           : QFileInfo(name).fileName() + QStringLiteral(" - ")
                                                 + QCoreApplication::applicationName();
    if (QWidget* w = window())
        w->setWindowTitle(caption);
}

// ---- file commands ----

bool TTextEditor::CheckFileSave()
{
    // Returns true when the command may go on: there is nothing unsaved, or there is no control.
    if (!Editor || !Editor->document()->isModified())
        return true;
    // Yes saves first, No goes on without saving, and Cancel or closing the box stops the command.
    const int answer = TDialogs::Get().MessageDlg(Texts(503).arg(FileName), TMsgDlgType::Confirmation, mbYesNoCancel);
    // A text that was to be saved but was not keeps the command from replacing it.
    if (answer == mrYes)
        return FileSave();
    return answer == mrNo;
}

void TTextEditor::FileOpen()
{
    if (!Editor || !CheckFileSave())
        return;
    // A copy is passed, so a cancelled dialog leaves the stored filter index and folder as they
    // were.
    TFileDialogRequest request = OpenDialog;
    if (!TDialogs::Get().OpenFile(request) || request.FileName.isEmpty())
        return;
    OpenDialog.FilterIndex = request.FilterIndex;
    OpenDialog.InitialDir = QFileInfo(request.FileName).absolutePath();
    PerformFileOpen(request.FileName);
}

// A file that cannot be read or parsed shows Texts(512) and leaves the text and the file name as
// they were.
bool TTextEditor::PerformFileOpen(const QString& name)
{
    if (!Editor)
        return false;
    QByteArray bytes;
    try {
        TMemoryStream s;
        s.LoadFromFile(name);
        bytes = s.Data();
    } catch (const EStreamError&) {
        TDialogs::Get().MessageDlg(Texts(512).arg(name), TMsgDlgType::Error, mbOK);
        return false;
    }
    if (!Editor->LoadRtf(bytes)) {
        TDialogs::Get().MessageDlg(Texts(512).arg(name), TMsgDlgType::Error, mbOK);
        return false;
    }
    // The opened file is the one Save writes to.
    SetFileName(name);
    Editor->setFocus();
    // The loaded text counts as unchanged until the user edits it.
    Editor->document()->setModified(false);
    // The tool bar, ruler and status are refreshed for the new text.
    SelectionChange();
    RichEditChange();
    return true;
}

bool TTextEditor::WriteFile(const QString& name)
{
    QByteArray bytes;
    // Plain text is chosen only by a .txt suffix and drops all formatting; every other name is
    // written as RTF.
    if (IsPlainTextFile(name)) {
        QString text = Editor->document()->toPlainText();
        // Paragraph breaks become CR LF, so "a\nb" is written as "a\r\nb".
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        bytes = EncodeFileText(text);
    } else {
        bytes = Editor->SaveRtf();
    }
    // A failed write shows Texts(513) and returns false; callers then leave the modified flag and
    // file name as they were.
    try {
        TMemoryStream s;
        s.SetData(bytes);
        s.SaveToFile(name);
    } catch (const EStreamError&) {
        TDialogs::Get().MessageDlg(Texts(513).arg(name), TMsgDlgType::Error, mbOK);
        return false;
    }
    return true;
}

bool TTextEditor::FileSave()
{
    if (!Editor)
        return false;
    // A text with no file yet goes through Save As.
    if (!HasFileName())
        return FileSaveAs();
    if (!WriteFile(FileName))
        return false;
    Editor->document()->setModified(false);
    return true;
}

bool TTextEditor::FileSaveAs()
{
    if (!Editor)
        return false;
    TFileDialogRequest request = SaveDialog;
    // The current file is offered as the suggested name; an unnamed text gets no suggestion.
    request.FileName = HasFileName() ? FileName : QString();
    if (!TDialogs::Get().SaveFile(request) || request.FileName.isEmpty())
        return false;
    QString name = request.FileName;
    // A name without a suffix gets one from the filter: filter 2 makes "notes" into "notes.txt",
    // which WriteFile then writes as plain text; any other filter adds ".rtf".
    if (QFileInfo(name).suffix().isEmpty())
        name += request.FilterIndex == 2 ? QStringLiteral(".txt") : QStringLiteral(".rtf");
    SaveDialog.FilterIndex = request.FilterIndex;
    SaveDialog.InitialDir = QFileInfo(name).absolutePath();
    // When overwriting is refused, the command fails, so a CheckFileSave that called it also stops
    // its own command.
    if (QFileInfo::exists(name)
        && TDialogs::Get().MessageDlg(Texts(502).arg(name), TMsgDlgType::Confirmation, mbYesNoCancel) != mrYes)
        return false;
    if (!WriteFile(name))
        return false;
    // The editor takes the new name only after the write has succeeded.
    SetFileName(name);
    Editor->document()->setModified(false);
    return true;
}

void TTextEditor::FileExit()
{
    SchliessenClick();
}

void TTextEditor::SchliessenClick()
{
    // Inside the dialog, done ends ExecModal and Edit finishes the session; outside a dialog the
    // session is finished here.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(mrAbort);
    else
        FinishEditing();
}

void TTextEditor::UebernehmenClick()
{
    // Ends the same way as SchliessenClick, only with mrOk as the dialog's result.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(mrOk);
    else
        FinishEditing();
}

// ---- edit commands ----

void TTextEditor::ClearEditorClick()
{
    if (!Editor)
        return;
    // As one step that Undo takes back.
    QTextCursor c(Editor->document());
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    Editor->setFocus();
}

void TTextEditor::EditUndo()
{
    // Each clipboard and undo command acts on the hosted control and does nothing when there is
    // none.
    if (Editor)
        Editor->undo();
}

void TTextEditor::EditCut()
{
    if (Editor)
        Editor->cut();
}

void TTextEditor::EditCopy()
{
    if (Editor)
        Editor->copy();
}

void TTextEditor::EditPaste()
{
    if (Editor)
        Editor->paste();
}

void TTextEditor::SelectAll()
{
    if (Editor)
        Editor->selectAll();
}

// ---- character formatting ----

QTextCharFormat TTextEditor::CurrentFormat() const
{
    // Fills the properties the character format leaves unset from the document's default font: a
    // format that only sets bold still reports the default family and size. Needs a hosted
    // control.
    QTextCharFormat f = Editor->currentCharFormat();
    f.setFont(f.font().resolve(Editor->document()->defaultFont()), QTextCharFormat::FontPropertiesAll);
    return f;
}

void TTextEditor::ApplyCharFormat(const QTextCharFormat& format)
{
    // While Updating is set, signals from SelectionChange setting buttons and boxes are not
    // applied back. With no selection, the merge applies to the text typed next.
    if (!Editor || Updating)
        return;
    Editor->mergeCurrentCharFormat(format);
}

void TTextEditor::BoldButtonClick()
{
    QTextCharFormat f;
    // By the time triggered fires, the action's checked state has already toggled, so it gives the
    // new weight.
    f.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
    ApplyCharFormat(f);
}

void TTextEditor::ItalicButtonClick()
{
    QTextCharFormat f;
    f.setFontItalic(ItalicButton->isChecked());
    ApplyCharFormat(f);
}

void TTextEditor::UnderlineButtonClick()
{
    QTextCharFormat f;
    f.setFontUnderline(UnderlineButton->isChecked());
    ApplyCharFormat(f);
}

void TTextEditor::FontSizeChange()
{
    const int points = SizeEdit->value();
    // Only whole sizes from 1 to MaxFontSize are applied.
    if (points < 1 || points > MaxFontSize)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    ApplyCharFormat(f);
}

void TTextEditor::FontNameChange(const QString& name)
{
    // Blank names are ignored and others are trimmed, so " Arial " applies "Arial".
    if (Updating || !Editor || name.trimmed().isEmpty())
        return;
    QTextCharFormat f;
    f.setFontFamilies({name.trimmed()});
    ApplyCharFormat(f);
    // Focus goes back to the text so that typing can go on.
    Editor->setFocus();
}

void TTextEditor::SelectFontColor(int index)
{
    // An index outside the 17 colours, such as -1, is ignored.
    if (Updating || !Editor || index < 0 || index >= 17)
        return;
    QTextCharFormat f;
    f.setForeground(ToQColor(BoxColors[index]));
    ApplyCharFormat(f);
    SelectionChange();
    Editor->setFocus();
}

void TTextEditor::SelectFont()
{
    if (!Editor)
        return;
    const QTextCharFormat current = CurrentFormat();
    QFont font = current.font();
    // The starting colour is the character's own foreground if it has one, else the object's font
    // colour, else clWindowText.
    TColor color = current.hasProperty(QTextFormat::ForegroundBrush) ? FromQColor(current.foreground().color())
                                                                       : EditedObject ? EditedObject->Font().Color
                                                                                      : clWindowText;
    if (!TDialogs::Get().ChooseFont(font, color))
        return;
    QTextCharFormat f;
    f.setFontFamilies({font.family()});
    // A size is set only when one can be worked out, and is capped: 2000 points become 1638.
    if (const int points = PointsOf(font); points > 0)
        f.setFontPointSize(std::min(points, MaxFontSize));
    f.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    f.setFontStrikeOut(font.strikeOut());
    f.setForeground(ToQColor(color));
    ApplyCharFormat(f);
    SelectionChange();
    Editor->setFocus();
}

// ---- paragraph formatting ----

void TTextEditor::ApplyBlockFormat(const QTextBlockFormat& format)
{
    if (!Editor)
        return;
    // The merge reaches every paragraph the selection touches and changes only the properties set
    // in the format.
    QTextCursor c = Editor->textCursor();
    c.mergeBlockFormat(format);
}

void TTextEditor::AlignButtonClick(int alignment)
{
    if (Updating || !Editor)
        return;
    // Code 1 gives right, 2 centre, and anything else left.
    Editor->setAlignment(alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
}

void TTextEditor::BulletsButtonClick()
{
    if (Updating || !Editor)
        return;
    QTextCursor c = Editor->textCursor();
    // One edit block makes the whole bullet change a single undo step.
    c.beginEditBlock();
    if (BulletsButton->isChecked()) {
        // The selected paragraphs become a new disc list.
        c.createList(QTextListFormat::ListDisc);
    } else {
        // Otherwise every paragraph from the one holding the selection's start to the one holding
        // its end is taken out of its list.
        const QTextBlock last = Editor->document()->findBlock(c.selectionEnd());
        for (QTextBlock b = Editor->document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
            if (QTextList* list = b.textList()) {
                // The paragraph keeps its own indent, not the list's.
                const int indent = b.blockFormat().indent();
                // The indent was read before the removal and is written back after it, undoing
                // whatever the removal did to it.
                list->remove(b);
                QTextBlockFormat f = b.blockFormat();
                f.setIndent(indent);
                QTextCursor(b).setBlockFormat(f);
            }
            // The loop stops after the last selected paragraph; isValid ends it at the end of the
            // document.
            if (b == last)
                break;
        }
    }
    c.endEditBlock();
}

// ---- the tool bar follows the text ----

void TTextEditor::SelectionChange()
{
    // In an empty document the tool bar and ruler keep what they showed.
    if (!Editor || Editor->document()->isEmpty())
        return;
    // Updating stays set until the method returns, so setting buttons and boxes applies nothing to
    // the text.
    QScopedValueRollback<bool> updating(Updating, true);
    const QTextCursor cursor = Editor->textCursor();
    const QTextBlockFormat bf = cursor.blockFormat();
    // During a drag the markers belong to the mouse and are not moved back.
    if (!Dragging) {
        const int left = qRound(bf.leftMargin());
        // Marker centres sit at the indents: left margin 20 and text indent -10 put the left
        // marker's centre at RulerOrigin + 20 and the first-line marker's at RulerOrigin + 10.
        const int first = qRound(bf.leftMargin() + bf.textIndent());
        const int right = qRound(bf.rightMargin());
        const int offset = MarkerWidth / 2;
        FirstIndentMarker->move(first + RulerOrigin - offset, FirstIndentMarker->y());
        LeftIndentMarker->move(left + RulerOrigin - offset, LeftIndentMarker->y());
        // The right indent is measured from the ruler's right end: width 500, right margin 30 and
        // RightInset 10 put the centre at 460.
        RightIndentMarker->move(Ruler->width() - right - RightInset - offset, RightIndentMarker->y());
    }
    const QTextCharFormat format = CurrentFormat();
    const QFont font = format.font();
    BoldButton->setChecked(font.bold());
    ItalicButton->setChecked(font.italic());
    // Underline counts whether the format or its resolved font carries it.
    UnderlineButton->setChecked(format.fontUnderline() || font.underline());
    BulletsButton->setChecked(IsBulletList(cursor.currentList()));
    if (const int points = PointsOf(font); points > 0)
        SizeEdit->setValue(points);
    FontNameBox->setEditText(font.family());
    // Centre is tested first; right or trailing checks Right, and anything else, justified text
    // included, checks Left.
    const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        CenterAlign->setChecked(true);
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
        RightAlign->setChecked(true);
    else
        LeftAlign->setChecked(true);

    // The cursor's place: its line among the laid-out lines and its column in that line.
    QTextDocument* doc = Editor->document();
    // Called to finish the layout, so the paragraph layouts below have their lines.
    doc->documentLayout()->documentSize();
    // The place shown is the selection's start, not where the cursor ends.
    const int position = cursor.selectionStart();
    const QTextBlock block = doc->findBlock(position);
    int line = 0;
    // Earlier paragraphs add their laid-out lines; one without a layout or lines counts as one
    // line.
    for (QTextBlock b = doc->begin(); b.isValid() && b != block; b = b.next())
        line += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    int lineStart = block.position();
    if (const QTextLayout* layout = block.layout()) {
        // The line inside the cursor's paragraph adds its number, and its start in the text gives
        // the column.
        const QTextLine l = layout->lineForTextPosition(position - block.position());
        if (l.isValid()) {
            line += l.lineNumber();
            lineStart += l.textStart();
        }
    }
    StatusPanels[0]->setText(Texts(504).arg(line + 1, 3).arg(position - lineStart + 1, 3));
}

void TTextEditor::RichEditChange()
{
    // Panel 1 shows Texts(161) while the text has unsaved changes and is empty otherwise.
    StatusPanels[1]->setText(Editor && Editor->document()->isModified() ? Texts(161) : QString());
}

// ---- the ruler ----

void TTextEditor::RulerResize()
{
    // Only a hosted control that is not being dragged has markers to place.
    if (Hosting && !Dragging)
        SelectionChange();
}

void TTextEditor::RulerItemMouseDown(TRulerMarker* marker, int x)
{
    // Indents are measured at the marker's centre, half its width from its left edge.
    DragOffset = MarkerWidth / 2;
    // The marker keeps the place where it was taken, so a press alone never moves it.
    GrabX = x;
    // The left edge at press time lets the release tell a click from a move.
    PressLeft = marker->x();
    Dragging = true;
}

void TTextEditor::RulerItemMouseMove(TRulerMarker* marker, int x)
{
    // x is relative to the marker, which moves with the mouse, so the marker is shifted to keep
    // the grabbed point under the pointer: grabbed at 3 with the mouse now at 7, it moves 4 right.
    if (Dragging)
        marker->move(marker->x() + x - GrabX, marker->y());
}

void TTextEditor::RulerItemMouseUp(TRulerMarker* marker)
{
    if (!Dragging)
        return;
    Dragging = false;
    // Without a control the drag ends and changes nothing.
    if (!Editor)
        return;
    // A marker released where it was pressed leaves the indents exactly as they were.
    if (marker->x() != PressLeft) {
        // The paragraph's current margins are the base, so only the dragged marker's indent
        // changes.
        const QTextBlockFormat bf = Editor->textCursor().blockFormat();
        qreal left = bf.leftMargin();
        qreal first = left + bf.textIndent();
        qreal right = bf.rightMargin();
        const int limit = Ruler->width();
        // Turns a marker's left edge into an indent, clamped to 0..ruler width: an edge at
        // RulerOrigin + 30 - DragOffset gives 30.
        const auto indentAt = [&](int markerLeft) {
            return std::clamp(markerLeft + DragOffset - RulerOrigin, 0, limit);
        };
        switch (marker->MarkerKind) {
        // A first-line drag sets only the first line's absolute indent; the left margin stays, so
        // the stored text indent changes.
        case TRulerMarker::FirstIndent: first = indentAt(marker->x()); break;
        case TRulerMarker::LeftIndent: left = indentAt(marker->x()); break;
        case TRulerMarker::RightIndent:
            // With ruler width 500, marker at 455, DragOffset 5 and RightInset 10, the right
            // margin becomes 30.
            right = std::clamp(Ruler->width() - marker->x() - DragOffset - RightInset, 0, limit);
            break;
        }
        QTextBlockFormat f;
        f.setLeftMargin(left);
        // The text indent is stored relative to the left margin, so first 10 with left 20 stores
        // -10.
        f.setTextIndent(first - left);
        f.setRightMargin(right);
        ApplyBlockFormat(f);
    }
    // The markers are placed again from the format now in effect, so a clamped drag snaps to where
    // the indent really is.
    SelectionChange();
}

// ---- keys, hints and dropped files ----

QString TTextEditor::DroppedFile(const QMimeData* data)
{
    // Returns the first local URL that names an existing file, skipping folders and non-local
    // URLs, or an empty string when there is none.
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            return url.toLocalFile();
    return {};
}

void TTextEditor::OpenDropped(const QString& name)
{
    // Unsaved changes are offered for saving first; Cancel keeps the current text.
    if (CheckFileSave())
        PerformFileOpen(name);
}

void TTextEditor::dragEnterEvent(QDragEnterEvent* e)
{
    // A drag is accepted only while a control is hosted and it carries a file.
    if (Editor && !DroppedFile(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        e->ignore();
}

void TTextEditor::dropEvent(QDropEvent* e)
{
    const QString name = DroppedFile(e->mimeData());
    if (!Editor || name.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    OpenDropped(name);
}

bool TTextEditor::eventFilter(QObject* watched, QEvent* e)
{
    // A window that changes its size (maximised after it shows) centres the text again, unless
    // the user has moved it.
    if (watched == WorkArea && e->type() == QEvent::Resize && !HostPanel->LeftChanged && !HostPanel->TopChanged)
        PlaceHostPanel();
    // The control and its viewport are watched only while a control is hosted.
    if (Editor && (watched == Editor || watched == Editor->viewport())) {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Files dropped onto the text are opened, not inserted as their names.
            auto* drag = static_cast<QDragMoveEvent*>(e);
            // A drag without files is left for the control's own text dropping.
            if (DroppedFile(drag->mimeData()).isEmpty())
                break;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            const QString name = DroppedFile(drop->mimeData());
            if (name.isEmpty())
                break;
            drop->acceptProposedAction();
            // The drop is accepted before opening, and the event is consumed so the control
            // inserts nothing.
            OpenDropped(name);
            return true;
        }
        case QEvent::KeyPress: {
            // Ctrl+B, Ctrl+I and Ctrl+U work as their tool buttons.
            auto* key = static_cast<QKeyEvent*>(e);
            // Only Ctrl alone counts, with the keypad flag ignored, so Ctrl+Shift+B is passed on.
            if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
                break;
            QAction* button = key->key() == Qt::Key_B   ? BoldButton
                              : key->key() == Qt::Key_I ? ItalicButton
                              : key->key() == Qt::Key_U ? UnderlineButton
                                                        : nullptr;
            if (!button)
                break;
            // trigger toggles the button and runs its click handler, as a click would; the key is
            // consumed so the control does not act on it too.
            button->trigger();
            return true;
        }
        default: break;
        }
    }
    return TPanel::eventFilter(watched, e);
}

bool TTextEditor::event(QEvent* e)
{
    // Long hints of the menus and buttons show in the status bar's third panel.
    if (e->type() == QEvent::StatusTip) {
        // The tip is consumed here instead of being passed up; an empty tip clears the panel.
        StatusPanels[2]->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return TPanel::event(e);
}
