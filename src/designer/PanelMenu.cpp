// The designer's main menu: four captions in the menu strip, their popups and what the entries
// start.
#include "designer/PanelMenu.h"
#include "designer/LabelSheetPanel.h"
#include "designer/Objectgenerator.h"
#include "designer/UndoHistory.h"
#include "objects/DYNProject.h"
#include "data/CloneTable.h"
#include "objects/DynDBForm.h"
#include "objects/DynMultiPanel.h"
#include "platform/db/DataSet.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "shell/Variable.h"
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QUrl>

const QString TPanelMenu::SupportMail = QStringLiteral("support@kivotek.example");
const QString TPanelMenu::WebAddress = QStringLiteral("www.kivotek.example");

namespace {
// A file or object name in a menu caption: no character becomes a hot key.
QString PlainCaption(const QString& text)
{
    // Doubles each ampersand so Qt shows it literally instead of taking the next character as a
    // mnemonic. For example, "R&D.KvR" becomes "R&&D.KvR", which the menu displays as "R&D.KvR".
    // The replace works on the local copy, so the caller's string is unchanged.
    QString s = text;
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

// ---- the menu ----

QAction* TPanelMenu::AddItem(QMenu* menu, const QString& caption, std::function<void()> action)
{
    // Entries given a null action are only displayed and run nothing when clicked; the Internet
    // and version lines are built this way.
    QAction* a = menu->addAction(caption);
    // The moved function is held by the lambda. The connection's context is this menu, so the
    // entry stops reaching the designer once the menu is destroyed.
    if (action)
        connect(a, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return a;
}

// The menu is a QObject child of the designer, so Qt deletes it together with the designer.
TPanelMenu::TPanelMenu(TObjectgenerator* designer) : QObject(designer), TComponent(designer), Generator(designer)
{
    TObjectgenerator* d = designer;
    // The popups are children of the designer widget and are deleted with it; the menu's
    // destructor does not free them.
    FilePopup = new QMenu(d);
    EditPopup = new QMenu(d);
    AddPopup = new QMenu(d);
    InfoPopup = new QMenu(d);
    // The four Build calls must run before SetShortcuts and UpdateEnabled, because those
    // dereference the entry pointers these calls fill in.
    BuildFileMenu();
    BuildEditMenu();
    BuildAddMenu();
    BuildInfoMenu();
    SetShortcuts();
    // Without a MenuBar strip, the captions are laid out on the designer itself.
    BuildCaptions(d->MenuBar ? static_cast<QWidget*>(d->MenuBar) : static_cast<QWidget*>(d));

    // The placement of a pending kind ends in the designer.
    TDynMultiPanel::CreatePendingObject() = [d](TDynMultiPanel* container, const TDrawRect& rect) {
        d->CreatePendingObject(container, rect);
    };

    // The menu starts with "Edit" and "Add object" unusable until a project exists. This call also
    // sets the first enabled state of every entry.
    EnableCaptions(false);
    UpdateRecentItems();
}

// "File": projects, saving, preview and printer, the recent files, locking and Exit.
void TPanelMenu::BuildFileMenu()
{
    TObjectgenerator* d = Generator;
    NewProjectItem = AddItem(FilePopup, Texts(308), [d] { d->NewProject(); });
    OpenItem = AddItem(FilePopup, Texts(106), [d] { d->OpenProject(); });
    LoadObjectItem = AddItem(FilePopup, Texts(310), [d] { d->LoadObjectFile(); });
    FilePopup->addSeparator();
    SaveItem = AddItem(FilePopup, Texts(176), [d] { d->SaveProjectFile(false); });
    SaveAsItem = AddItem(FilePopup, Texts(30), [d] { d->SaveProjectFile(true); });
    FilePopup->addSeparator();
    PreviewItem = AddItem(FilePopup, Texts(99), [this] { RunPreview(); });
    PrinterSetupItem = AddItem(FilePopup, Texts(313), [d] { d->PrinterSetup(); });
    FilePopup->addSeparator();
    // Six fixed slots are created hidden. Each one captures its index, and UpdateRecentItems later
    // fills in its caption and visibility.
    for (int i = 0; i < 6; ++i) {
        RecentItems[size_t(i)] = AddItem(FilePopup, QString(), [d, i] { d->OpenRecentFile(i); });
        RecentItems[size_t(i)]->setVisible(false);
    }
    FilePopup->addSeparator();
    // AllLocked is read when the entry fires, so each click toggles the lock of the whole project.
    LockItem = AddItem(FilePopup, Texts(276), [d] { d->LockAll(!AllLocked); });
    FilePopup->addSeparator();
    ExitItem = AddItem(FilePopup, Texts(314), [this] { Exit(); });
}

// "Edit": undo and redo, the clipboard, the project's options and the designer's own.
void TPanelMenu::BuildEditMenu()
{
    TObjectgenerator* d = Generator;
    UndoItem = AddItem(EditPopup, Texts(190), [d] { d->UndoStep(); });
    RedoItem = AddItem(EditPopup, Texts(580), [d] { d->RedoStep(); });
    NewPaintItem = AddItem(EditPopup, Texts(279), [d] { d->NewPaint(); });
    EditPopup->addSeparator();
    CutItem = AddItem(EditPopup, Texts(241), [d] { d->CutObject(); });
    CopyItem = AddItem(EditPopup, Texts(193), [d] { d->CopyObject(); });
    PasteItem = AddItem(EditPopup, Texts(36), [d] { d->PasteObject(); });
    DeleteItem = AddItem(EditPopup, Texts(37), [d] { d->DeleteObject(); });
    EditPopup->addSeparator();
    ProjectOptionsItem = AddItem(EditPopup, Texts(160) + QLatin1Char(' ') + Texts(281), [d] {
        // This guard covers a trigger through the shortcut or the context path while no project is
        // open.
        if (!d->Project)
            return;
        d->Project->Select();
        d->ShowPropertyRows(d->Project);
    });
    DeleteProjectItem = AddItem(EditPopup, Texts(282), [this, d] {
        d->DeleteProject();
        // If the project is still there (the deletion did not happen), the captions stay usable.
        // Only when no project remains do they become unusable.
        if (!d->Project)
            EnableCaptions(false);
    });
    EditPopup->addSeparator();
    OptionsItem = AddItem(EditPopup, Texts(283), [d] { d->Activate(); });
}

// "Add object": one entry per kind, the grids and pictures in their own submenus.
void TPanelMenu::BuildAddMenu()
{
    TObjectgenerator* d = Generator;
    NewFormItem = AddItem(AddPopup, Texts(284), [d] { d->CreateObject(TObjectgenerator::NewFormEntry, nullptr); });
    // Each placing entry is recorded under its kind so that UpdateEnabled can ask CanCreateKind
    // per entry. A kind added twice would keep only its last action in the map.
    auto kindItem = [this](QMenu* menu, const QString& caption, int kind) {
        QAction* a = AddItem(menu, caption, [this, kind] { ChooseKind(kind); });
        KindItems[kind] = a;
        return a;
    };
    kindItem(AddPopup, Texts(285), pkPanel);
    AddPopup->addSeparator();
    kindItem(AddPopup, Texts(286), pkEditfield);
    // The label sheet opens the catalogue of label sheets.
    LabelItem = AddItem(AddPopup, Texts(289), [d] { ShowLabelSheets(*d); });
    GraficMenu = AddPopup->addMenu(Texts(290));
    kindItem(GraficMenu, Texts(291), pkPicture);
    kindItem(GraficMenu, Texts(145), pkLine);
    kindItem(GraficMenu, Texts(142), pkRectangle);
    kindItem(GraficMenu, Texts(143), pkCircle);
    GridsMenu = AddPopup->addMenu(Texts(292));
    kindItem(GridsMenu, Texts(293), pkStandardGrid);
    kindItem(GridsMenu, Texts(294), pkEnhancedGrid);
    kindItem(AddPopup, Texts(137), pkPagecounter);
    AddPopup->addSeparator();
    // The SQL panel opens in its own window.
    SqlItem = AddItem(AddPopup, Texts(295), [d] { d->ShowSqlPanel(); });
    kindItem(AddPopup, Texts(296), pkNavigator);
    // Filled with the bound form's fields each time the popup opens.
    DatafieldInputMenu = AddPopup->addMenu(Texts(297));
    kindItem(AddPopup, Texts(378), pkChart);
    kindItem(AddPopup, Texts(15), pkDatafield);
    kindItem(AddPopup, Texts(299), pkDBPicture);
    kindItem(AddPopup, Texts(138), pkBarcode);
    kindItem(AddPopup, Texts(301), pkDBGrid);
    kindItem(AddPopup, Texts(302), pkDBReport);
    AddPopup->addSeparator();
}

// "Info": help, contact and the version.
void TPanelMenu::BuildInfoMenu()
{
    HelpItem = AddItem(InfoPopup, Texts(380), [this] { ShowHelp(false); });
    HelpIndexItem = AddItem(InfoPopup, Texts(384), [this] { ShowHelp(true); });
    ContactItem = AddItem(InfoPopup, Texts(382) + QStringLiteral(": ") + SupportMail, [] {
        // Opens the mail client on the support address through a mailto URL.
        TDialogs::Get().OpenUrl(QUrl(QStringLiteral("mailto:") + SupportMail));
    });
    InternetItem = AddItem(InfoPopup, QStringLiteral("Internet : ") + WebAddress, nullptr);
    // The release date is shown in the user's short date format.
    const QString date = DateTimeToDate(DesignerVersion.Date).toString(FormatSettings().ShortDateFormat);
    VersionItem = AddItem(InfoPopup,
                          Texts(316) + QStringLiteral("  ") + DesignerVersion.Name + QLatin1Char(' ')
                              + FloatToStr(DesignerVersion.Number) + QStringLiteral(" /  ") + date,
                          nullptr);
}

// Keyboard shortcuts: they work wherever the designer's window has the focus.
void TPanelMenu::SetShortcuts()
{
    TObjectgenerator* d = Generator;
    const std::pair<QAction*, QKeySequence> keys[] = {
        {NewProjectItem, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {OpenItem, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {SaveItem, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {SaveAsItem, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {CopyItem, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {CutItem, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {PasteItem, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {DeleteItem, QKeySequence(Qt::Key_Delete)},
        {UndoItem, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {RedoItem, QKeySequence(Qt::CTRL | Qt::Key_Y)},
    };
    for (const auto& [action, key] : keys) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // The entries also sit in the popups, which are hidden most of the time. Adding them to
        // the designer widget lets their shortcuts fire whenever the designer's window has the
        // focus.
        d->addAction(action);
    }
    // This replaces the single Redo key set in the loop, so both Ctrl+Y and Ctrl+Shift+Z redo.
    RedoItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Undo and Redo name the step they take back or do again, and are usable only when there is one.
    if (d->History)
        connect(d->History.get(), &TUndoHistory::Changed, this, [this] { UpdateEnabled(); });
}

// The captions in the menu strip: the first three at the left, "Info" at the right; each
// opens its popup, which refreshes its entries first.
void TPanelMenu::BuildCaptions(QWidget* strip)
{
    FileCaption = new TMenuCaption(Texts(116) + QLatin1Char(' '), strip, FilePopup, QPoint(0, 20));
    EditCaption = new TMenuCaption(Texts(189) + QLatin1Char(' '), strip, EditPopup, QPoint(-110, 20));
    AddCaption = new TMenuCaption(Texts(36) + QLatin1Char(' '), strip, AddPopup, QPoint(-40, 20));
    InfoCaption = new TMenuCaption(Texts(315), strip, InfoPopup, QPoint(-140, 20));
    InfoCaption->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(3, 0, 3, 0);
    row->setSpacing(6);
    row->addWidget(FileCaption);
    row->addWidget(EditCaption);
    row->addWidget(AddCaption);
    // The stretch pushes the "Info" caption to the right end of the strip.
    row->addStretch(1);
    row->addWidget(InfoCaption);

    // Opening "File" refreshes the recent files first, so entries whose files have vanished are
    // hidden.
    connect(FilePopup, &QMenu::aboutToShow, this, [this] {
        UpdateRecentItems();
        UpdateEnabled();
    });
    connect(EditPopup, &QMenu::aboutToShow, this, [this] { UpdateEnabled(); });
    // The field entries are rebuilt before UpdateEnabled, because UpdateEnabled enables them
    // through FieldItems.
    connect(AddPopup, &QMenu::aboutToShow, this, [this] {
        FillDatafieldInput();
        UpdateEnabled();
    });
}

TPanelMenu::~TPanelMenu()
{
    // The captions and popups belong to the designer's widgets and go with them.
    TDynMultiPanel::CreatePendingObject() = nullptr;
}

// ---- states ----

void TPanelMenu::UpdateEnabled()
{
    // Most entries need both a project (captions enabled) and an unlocked project.
    const bool usable = captionsEnabled_ && !AllLocked;
    if (EditCaption) {
        EditCaption->setEnabled(captionsEnabled_);
        // While locked, "Edit" and "Add object" are hidden rather than only disabled.
        EditCaption->setVisible(!AllLocked);
    }
    if (AddCaption) {
        AddCaption->setEnabled(captionsEnabled_);
        AddCaption->setVisible(!AllLocked);
    }
    for (QAction* a : {NewPaintItem, PasteItem, DeleteItem, ProjectOptionsItem, DeleteProjectItem})
        a->setEnabled(usable);
    const TUndoHistory* history = Generator->History.get();
    // The step names come from the history and may contain ampersands, so they pass through
    // PlainCaption. Without a history the plain Undo and Redo captions are used.
    UndoItem->setText(PlainCaption(history ? history->UndoText() : Texts(190)));
    RedoItem->setText(PlainCaption(history ? history->RedoText() : Texts(580)));
    UndoItem->setEnabled(usable && history && history->CanUndo());
    RedoItem->setEnabled(usable && history && history->CanRedo());
    CutItem->setEnabled(usable && canCopy_);
    CopyItem->setEnabled(usable && canCopy_);
    NewFormItem->setEnabled(usable);
    for (const auto& [kind, action] : KindItems)
        action->setEnabled(usable && TObjectgenerator::CanCreateKind(kind));
    for (const auto& [action, kind] : FieldItems)
        action->setEnabled(usable && TObjectgenerator::CanCreateKind(kind));
    LabelItem->setEnabled(usable);
    SqlItem->setEnabled(usable);
    // Preview depends only on whether a preview runner is installed, not on the lock. RunPreview
    // itself also checks for a project.
    PreviewItem->setEnabled(PreviewAvailable());
    LockItem->setText(Texts(AllLocked ? 275 : 276));
}

void TPanelMenu::EnableEditEntries(bool value)
{
    canCopy_ = value;
    UpdateEnabled();
}

void TPanelMenu::EnableCaptions(bool value)
{
    captionsEnabled_ = value;
    UpdateEnabled();
}

void TPanelMenu::UpdateLockState()
{
    UpdateEnabled();
}

// ---- "Datafield input" ----

void TPanelMenu::FillDatafieldInput()
{
    // QMenu::clear deletes the entries the menu owns. FieldItems is emptied with it so that it
    // holds no stale action pointers.
    DatafieldInputMenu->clear();
    FieldItems.clear();
    TDynDBForm* form = CurrentForm;
    TDataSet* data = form && form->DataSource ? form->DataSource->DataSet : nullptr;
    // If there is no form, no data source, no data set or no fields, the submenu holds one
    // disabled entry.
    if (!data || data->FieldCount() == 0) {
        // Nothing to offer until the form is bound to a data source.
        DatafieldInputMenu->addAction(Texts(274))->setEnabled(false);
        return;
    }
    for (int i = 0; i < data->FieldCount(); ++i) {
        const TField* field = data->Fields(i);
        // A memo field gets a memo, any other field an edit field.
        const int kind = field->DataType() == ftMemo ? pkDBMemo : pkDBEdit;
        const QString name = field->FieldName();
        QAction* item = AddItem(DatafieldInputMenu, PlainCaption(name), [this, kind, name] {
            ChooseKind(kind);
            // ChooseKind may refuse (locked, no project, or the kind not creatable), and it clears
            // PendingFieldName. For that reason the field name is stored only afterwards, and only
            // if this kind actually became pending.
            if (PendingKind == kind)
                PendingFieldName = name;
        });
        FieldItems.push_back({item, kind});
    }
}

// ---- recent files ----

void TPanelMenu::UpdateRecentItems()
{
    const TStringList& list = Generator->RecentFiles;
    for (int i = 0; i < 6; ++i) {
        const QString name = i < list.Count() ? list.Strings(i) : QString();
        QAction* item = RecentItems[size_t(i)];
        item->setText(PlainCaption(name));
        // An entry is shown only while its name is non-empty and the file exists on disk at this
        // moment.
        item->setVisible(!name.isEmpty() && QFileInfo(name).isFile());
    }
}

void TPanelMenu::AddRecentFile(const QString& fileName)
{
    // Only project files join the list; the comparison of the extension is exact.
    if (!fileName.endsWith(ExtProject, Qt::CaseSensitive))
        return;
    TStringList& list = Generator->RecentFiles;
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Strings(i);
    // Moves a name that is already listed to the front instead of listing it twice.
    names.removeAll(fileName);
    names.prepend(fileName);
    // For example, with six names a to f, adding a new name g gives seven. Only the first six are
    // written back, so f drops off. Adding c to the list a, b, c gives c, a, b followed by three
    // empty slots.
    while (names.size() < 6)
        names << QString();
    // The designer's list is padded to six entries, so SetString always has a slot to write.
    while (list.Count() < 6)
        list.Add(QString());
    for (int i = 0; i < 6; ++i)
        list.SetString(i, names[i]);
    UpdateRecentItems();
}

// ---- commands ----

void TPanelMenu::ChooseKind(int kind)
{
    if (!TObjectgenerator::CanCreateKind(kind) || !captionsEnabled_ || AllLocked)
        return;
    // A form takes at most one report table, and FormTakesReport refuses a second one.
    if (kind == pkDBReport && !TObjectgenerator::FormTakesReport())
        return;
    PendingKind = kind;
    PendingFieldName.clear();
    // The kind waits for placement, which ends in CreatePendingObject through the hook installed
    // by the constructor. The handles are hidden meanwhile.
    Generator->HideAllHandles();
}

bool TPanelMenu::PreviewAvailable()
{
    return static_cast<bool>(PreviewRunner());
}

std::function<void(TObjectgenerator*)>& TPanelMenu::PreviewRunner()
{
    // A function-local static shared by the whole program. It stays empty, and Preview stays
    // disabled, until the preview's unit assigns it.
    static std::function<void(TObjectgenerator*)> runner;
    return runner;
}

void TPanelMenu::RunPreview()
{
    if (!PreviewAvailable() || !Generator->Project)
        return;
    Generator->HideAllHandles();
    PreviewRunner()(Generator);
}

void TPanelMenu::Exit()
{
    TObjectgenerator* d = Generator;
    // If the user cancels the save question, the designer stays open and nothing is written.
    if (!d->AskSaveChanges())
        return;
    d->WriteConfig();
    d->HideAllHandles();
    d->hide();
    // The designer goes once the menu command has returned.
    d->deleteLater();
}

QString TPanelMenu::HelpFilePath()
{
    // The help page is looked up relative to the directory of the executable.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html");
}

void TPanelMenu::ShowHelp(bool index)
{
    const QString path = HelpFilePath();
    if (!QFileInfo(path).isFile()) {
        TDialogs::Get().MessageDlg(Texts(544).arg(path), TMsgDlgType::Warning,
                                   mbOK);
        return;
    }
    QUrl url = QUrl::fromLocalFile(path);
    // "Help index" opens the same page, jumping to its "index" anchor.
    if (index)
        url.setFragment(QStringLiteral("index"));
    // A second warning covers the case where the file exists but no viewer could open it.
    if (!TDialogs::Get().OpenUrl(url))
        TDialogs::Get().MessageDlg(Texts(545).arg(path),
                                   TMsgDlgType::Warning, mbOK);
}

void TPanelMenu::PopupContext(QPoint screen)
{
    if (!captionsEnabled_ || AllLocked)
        return;
    UpdateEnabled();
    // The Edit popup doubles as the object menu; opening it also triggers its aboutToShow refresh.
    EditPopup->popup(screen);
}

// ---- what the designer calls ----

TPanelMenu* CreatePanelMenu(TObjectgenerator* designer)
{
    // The menu's parent is the designer, which deletes it.
    return new TPanelMenu(designer);
}

void TObjectgenerator::MenuEnableObjectCommands(bool canCopy)
{
    // Does nothing while the designer has no menu.
    if (Menu)
        Menu->EnableEditEntries(canCopy);
}

void TObjectgenerator::MenuPopupContext(QPoint screen)
{
    if (Menu)
        Menu->PopupContext(screen);
}
