// The text editor's menu bar: three captions with their popups.
#include "objects/DynTextEditorMenu.h"
#include "objects/DynTextEditor.h"
#include "shell/Texts.h"
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <functional>

// Takes the text before the first bar, so "Open|Opens a file" gives "Open"; a hint with no bar is
// returned whole.
QString ShortHint(const QString& hint)
{
    return hint.section(QLatin1Char('|'), 0, 0);
}

QString LongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    // Everything after the first bar, so "A|B|C" gives "B|C"; with no bar the whole hint serves as
    // both short and long hint.
    return bar < 0 ? hint : hint.mid(bar + 1);
}

namespace {
// Makes one popup entry. The long hint becomes its status tip. A shortcut is set only for a
// non-empty key, and it applies while the editor's window is active. A null command leaves the
// entry with no handler. The connection uses the menu as its context, so it ends when that popup
// is destroyed.
QAction* AddItem(QMenu* menu, const QString& caption, const QString& hint, const QKeySequence& key,
                 std::function<void()> command)
{
    QAction* a = menu->addAction(caption);
    a->setStatusTip(LongHint(hint));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (command)
        QObject::connect(a, &QAction::triggered, menu, [command = std::move(command)] { command(); });
    return a;
}
} // namespace

TDynTextEditorMenu::TDynTextEditorMenu(TTextEditor* editor, QWidget* parent) : TPanel(editor, parent)
{
    // The lambdas capture this raw editor pointer and call it whenever an entry fires.
    TTextEditor* e = editor;
    SetHeight(BarHeight);
    BevelOuter = TBevelCut::bvNone;
    FilePopup = new QMenu(this);
    EditPopup = new QMenu(this);
    HelpPopup = new QMenu(this);

    // FileSave's and FileSaveAs's results are dropped here; the menu ignores whether anything was
    // written.
    OpenItem = AddItem(FilePopup, Texts(106), Texts(177), QKeySequence(Qt::CTRL | Qt::Key_O), [e] { e->FileOpen(); });
    SaveItem = AddItem(FilePopup, Texts(31), Texts(182), QKeySequence(Qt::CTRL | Qt::Key_S), [e] { e->FileSave(); });
    SaveAsItem = AddItem(FilePopup, Texts(30), Texts(184), {}, [e] { e->FileSaveAs(); });
    FilePopup->addSeparator();
    ExitItem = AddItem(FilePopup, Texts(187), Texts(188), QKeySequence(Qt::ALT | Qt::Key_X), [e] { e->FileExit(); });

    UndoItem = AddItem(EditPopup, Texts(190), Texts(191), QKeySequence(Qt::CTRL | Qt::Key_Z), [e] { e->EditUndo(); });
    EditPopup->addSeparator();
    CutItem = AddItem(EditPopup, Texts(509), Texts(37), QKeySequence(Qt::CTRL | Qt::Key_X), [e] { e->EditCut(); });
    CopyItem = AddItem(EditPopup, Texts(193), Texts(510), QKeySequence(Qt::CTRL | Qt::Key_C), [e] { e->EditCopy(); });
    PasteItem = AddItem(EditPopup, Texts(194), Texts(194), QKeySequence(Qt::CTRL | Qt::Key_V), [e] { e->EditPaste(); });
    EditPopup->addSeparator();
    // An empty hint gives an empty status tip, and the empty key adds no shortcut.
    SelectAllItem = AddItem(EditPopup, Texts(196), {}, {}, [e] { e->SelectAll(); });
    EditPopup->addSeparator();
    FontItem = AddItem(EditPopup, Texts(60), {}, {}, [e] { e->SelectFont(); });

    // The program has no help file for the editor: the entries are shown, but lead nowhere.
    ContentsItem = AddItem(HelpPopup, Texts(199), Texts(200), {}, nullptr);
    SearchItem = AddItem(HelpPopup, Texts(201), Texts(202), {}, nullptr);
    HowToItem = AddItem(HelpPopup, Texts(203), Texts(203), {}, nullptr);
    // Their null commands already leave them without handlers; disabling them also shows them as
    // unavailable.
    for (QAction* a : {ContentsItem, SearchItem, HowToItem})
        a->setEnabled(false);

    // The shortcuts work wherever the focus is in the editor's window.
    for (QMenu* m : {FilePopup, EditPopup})
        editor->addActions(m->actions());

    FileCaption = new TMenuCaption(Texts(116), this, FilePopup, QPoint(0, 20));
    EditCaption = new TMenuCaption(Texts(189), this, EditPopup, QPoint(-40, 20));
    HelpCaption = new TMenuCaption(Texts(198), this, HelpPopup, QPoint(-110, 20));
    // Fixed margins and spacing place the three captions in a row, and the closing stretch keeps
    // them at the left edge.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(14);
    row->addWidget(FileCaption);
    row->addWidget(EditCaption);
    row->addWidget(HelpCaption);
    row->addStretch(1);
}
