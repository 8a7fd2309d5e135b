#pragma once
// TDynTextEditorMenu: the text editor's menu bar. Not a window menu bar: three captions, "File",
// "Edit" and "Help", each opening its popup menu under it; the entries start the editor's
// commands.
#include "platform/MenuCaption.h"
#include "platform/Panel.h"

class QAction;
class QMenu;
class TTextEditor;

class TDynTextEditorMenu : public TPanel {
    Q_OBJECT
public:
    TDynTextEditorMenu(TTextEditor* editor, QWidget* parent);

    static constexpr int BarHeight = 22;

    TMenuCaption* FileCaption = nullptr;
    TMenuCaption* EditCaption = nullptr;
    TMenuCaption* HelpCaption = nullptr;
    QMenu* FilePopup = nullptr;
    QMenu* EditPopup = nullptr;
    QMenu* HelpPopup = nullptr;

    QAction* OpenItem = nullptr;
    QAction* SaveItem = nullptr;
    QAction* SaveAsItem = nullptr;
    QAction* ExitItem = nullptr;
    QAction* UndoItem = nullptr;
    QAction* CutItem = nullptr;
    QAction* CopyItem = nullptr;
    QAction* PasteItem = nullptr;
    QAction* SelectAllItem = nullptr;
    QAction* FontItem = nullptr;
    QAction* ContentsItem = nullptr;
    QAction* SearchItem = nullptr;
    QAction* HowToItem = nullptr;
};

// A "Caption|Long text" hint: the part before the bar is the short hint, the rest the long one.
QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);
