#include "designer/Objectgenerator.h"
#include "designer/ConfigFile.h"
#include "objects/BImage.h"
#include "designer/PrinterSetupDialog.h"
#include "content/DynGraphik.h"
#include "designer/UndoHistory.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/MovePanel.h"
#include "objects/RScrollBox.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "shell/OstrevoReportGenerator.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSqlDatabase>
#include <QVBoxLayout>

namespace {
QWidget* parentWindow = nullptr;
bool databaseEnginePresent = false;
constexpr int AutosaveInterval = 200000;

// Commits the inline value editor with Enter.
class ValueEditKeys : public QObject {
public:
    explicit ValueEditKeys(TObjectgenerator* d) : QObject(d), designer_(d) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                designer_->CommitValue(designer_->ValueEdit->text());
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TObjectgenerator* designer_;
};

// The arrow keys pressed while an object of the page has the keyboard (a click gives it to the
// object) move (with Shift: size) the selected object. They are taken before the page's scroll
// area would scroll with them; keys typed into the designer's own fields stay theirs.
class ArrowKeys : public QObject {
public:
    explicit ArrowKeys(TObjectgenerator* d) : QObject(d), designer_(d) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* object = dynamic_cast<TDynPanel*>(o);
        if (!object || object == designer_ || object->IsDesignerObject() || !designer_->HostPanel
            || !designer_->HostPanel->isAncestorOf(object))
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
            return false;
        int dx = 0, dy = 0;
        switch (k->key()) {
        case Qt::Key_Left: dx = -1; break;
        case Qt::Key_Right: dx = 1; break;
        case Qt::Key_Up: dy = -1; break;
        case Qt::Key_Down: dy = 1; break;
        default: return false;
        }
        designer_->MoveByKeys(dx, dy, mods == Qt::ShiftModifier);
        return true;
    }

private:
    TObjectgenerator* designer_;
};
} // namespace

QWidget* DesignerParentWindow()
{
    return parentWindow;
}

bool DatabaseEngineInstalled()
{
    return databaseEnginePresent;
}

void InstallDesignerFactory()
{
    TOstrevoReportGenerator::SetDesignerFactory([](TOstrevoReportGenerator* host) { new TObjectgenerator(host); });
}

// ---- the strips ----

void TtopPanel::mousePressEvent(QMouseEvent* e)
{
    if (OnPress)
        OnPress(e);
    else
        TPanel::mousePressEvent(e);
}

void TtopPanel::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMove)
        OnMove(e);
    else
        TPanel::mouseMoveEvent(e);
}

void TtopPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnRelease)
        OnRelease(e);
    else
        TPanel::mouseReleaseEvent(e);
}

// ---- construction ----

TObjectgenerator::TObjectgenerator(TOstrevoReportGenerator* host) : TDynPanel(host, host), HostPanel(host)
{
    // The version every file is written with.
    DesignerVersion = {QStringLiteral("beta"), 0.1, DateToDateTime(QDate(2002, 9, 20))};
    DesignerCreatedText = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    TheDesigner = this;
    SetDesignerLink(this);
    host->DesignerWidget = this;
    const QString programDir = WorkDir; // the directory of the program file, set at start
    // The designer draws no surface of its own.
    Background->hide();
    parentWindow = host;
    KindInfo = TKindInfo{};
    LanguageIndex = 2;
    // Start values of the settings the configuration may change.
    ProjectDir = WorkDir;
    ConfigFileName = QStringLiteral("Kivo.cnf");
    RulersVisible = false;
    HelpLinesVisible = false;
    ZoomFactor = 1.0;
    // The first half of the configuration: language, autosave, rulers, help lines.
    bool configGood = false;
    ReadConfigFirstHalf(configGood);
    // The text table in English.
    LanguageIndex = 1;
    FillTextDefaults();
    LanguageNames[0] = QStringLiteral("English");
    Name = Texts(248);
    SetUpLook();
    // The database engine is there when Qt SQL offers the SQLite driver.
    databaseEnginePresent = QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
    // The eight selection handles, on the host.
    for (int i = 0; i < 8; ++i)
        Handles[size_t(i)] = new TMovePanel(this, host, i);
    // The top strip, the property sheets and the bottom strip, one above the other.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    BuildTopStrip(*layout);
    // The undo history, which the menu's Undo and Redo show, and the window title's mark
    // of changes not saved.
    History = std::make_unique<TUndoHistory>(this);
    Modified.OnSet = [this](bool value) {
        if (History)
            History->ModifiedSet(value);
        RefreshWindowTitle();
    };
    qApp->installEventFilter(new ArrowKeys(this));
    // Six empty recent files and the menu.
    for (int i = 0; i < 6; ++i)
        RecentFiles.Add(QString());
    Menu = CreatePanelMenu(this);
    BuildPropertySheets(*layout);
    BuildBottomStrip(*layout);
    DialogFont.Charset = 1;
    DialogFont.Color = clWindowText;
    DialogFont.SetHeight(-11);
    DialogFont.Name = QStringLiteral("Arial");
    // The property rows and their editor.
    BuildPropertyRows();
    ValueEdit = new QLineEdit(this);
    ValueEdit->hide();
    ValueEdit->installEventFilter(new ValueEditKeys(this));
    SelectedObject = nullptr;
    TakePrinterMetrics();
    CollectPropertyRows();
    SetLocked(false);
    RowsShown = true;
    // The second half of the configuration: recent files and the designer's own record.
    if (configGood)
        ReadConfigSecondHalf();
    if (AutosaveOn)
        SetAutosave(true);
    // The work directory is always the program's own.
    WorkDir = programDir;
    BackupFileName = WorkDir + QStringLiteral("tmpBackUp.~~KVR");
    CurrentFileName = RemoveChar('&', RecentFiles.Strings(0));
    // The forms lay themselves out in what the host offers.
    TDynForm::HostAreaProvider() = [this]() -> QSize {
        if (!HostPanel)
            return {800, 600};
        return isVisible() || !isHidden() ? HostPanel->size() : QSize(HostPanel->width(), HostPanel->height() - 30);
    };
    NewProject();
    // Rulers and help lines come back once the project exists, so that they have a form to sit on.
    if (RulersVisible) {
        RulersVisible = false;
        SetRulers(true, false);
    }
    if (HelpLinesVisible) {
        HelpLinesVisible = false;
        SetHelpLines(true);
    }
    // A fresh start has nothing to save; the project follows the host's size.
    Modified = false;
    HostPanel->OnResize = [this] { HostResized(); };
    HostPanel->CanClose = [this] { return AskSaveChanges(); };
    raise();
}

// The designer's colours, bevels, the rows it offers for itself, and the font whose height sets
// the metrics of the property rows.
void TObjectgenerator::SetUpLook()
{
    // Appearance and what the designer itself lets the user do.
    show();
    TPanel::SetColor(DesignerColor);
    BackColor = DesignerColor;
    BorderStyle = TBorderStyle::bsNone;
    BevelInner = TBevelCut::bvLowered;
    BevelOuter = TBevelCut::bvRaised;
    BevelWidth = 2;
    PropertySet = PropertySets::Designer();
    Interaction = ibMoveX | ibMoveY | ibSizeHeight;
    // Font and the metrics of the property rows taken from it.
    TFont f;
    f.Charset = 1;
    f.Name = QStringLiteral("Arial");
    f.Color = clBlack;
    f.SetSize(8);
    SetFont(f);
    TotalWidth = 188;
    ValueWidth = 94;
    LineHeight = 6 - Font().Height();
    SetBounds(5, 10, TotalWidth + 4, 380);
    NormalHeight = 380;
}

// The top strip: the menu bar and the object list; pressing either and dragging moves the
// designer over the host.
void TObjectgenerator::BuildTopStrip(QVBoxLayout& layout)
{
    OuterTopPanel = new TtopPanel(this, this);
    OuterTopPanel->SetColor(DesignerColor);
    OuterTopPanel->BevelOuter = TBevelCut::bvNone;
    OuterTopPanel->setFixedHeight(2 * LineHeight + 12);
    auto* topLayout = new QVBoxLayout(OuterTopPanel);
    topLayout->setContentsMargins(1, 1, 1, 1);
    topLayout->setSpacing(0);
    MenuBar = new TtopPanel(this, OuterTopPanel);
    MenuBar->SetColor(DesignerColor);
    MenuBar->BevelOuter = TBevelCut::bvLowered;
    MenuBar->setFixedHeight(LineHeight + 6);
    topLayout->addWidget(MenuBar);
    ObjectCombo = new QComboBox(OuterTopPanel);
    ObjectCombo->setFixedHeight(LineHeight + 4);
    topLayout->addWidget(ObjectCombo);
    connect(ObjectCombo, qOverload<int>(&QComboBox::activated), this, [this](int i) { ChooseObject(i); });
    layout.addWidget(OuterTopPanel);
    for (TtopPanel* strip : {OuterTopPanel, MenuBar}) {
        strip->OnPress = [this](QMouseEvent* e) {
            const QPoint p = mapFromGlobal(e->globalPosition().toPoint());
            TDynPanel::MouseDownLeft(p.x(), p.y(), e->globalPosition().toPoint());
            if (Moving)
                HideAllHandles();
        };
        strip->OnMove = [this](QMouseEvent* e) {
            const QPoint p = mapFromGlobal(e->globalPosition().toPoint());
            if (Moving)
                MoveTo(p.x(), p.y());
        };
        strip->OnRelease = [this](QMouseEvent*) {
            if (Moving) {
                Moving = false;
                StoreLogicalBounds();
                if (SelectedObject && SelectedObject != this)
                    PlaceHandles();
            }
        };
    }
}

// The three property sheets, in which the rows are shown.
void TObjectgenerator::BuildPropertySheets(QVBoxLayout& layout)
{
    PropertyPages = new QTabWidget(this);
    for (const QString& caption : {QStringLiteral("1"), QStringLiteral("2"), Texts(250)}) {
        auto* sheet = new QWidget(PropertyPages);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        PropertyPages->addTab(sheet, caption);
    }
    PropertyPages->setCurrentIndex(0);
    layout.addWidget(PropertyPages, 1);
}

// The bottom strip with the toolbar.
void TObjectgenerator::BuildBottomStrip(QVBoxLayout& layout)
{
    BottomPanel = new TPanel(this, this);
    BottomPanel->setFixedHeight(30);
    BottomPanel->BevelOuter = TBevelCut::bvNone;
    BottomPanel->SetColor(DesignerColor);
    layout.addWidget(BottomPanel);
    ToolBar = CreateGeneratorToolBar(this, BottomPanel);
}

TObjectgenerator::~TObjectgenerator()
{
    HostPanel->OnResize = nullptr;
    HostPanel->CanClose = nullptr;
    Modified.OnSet = nullptr;
    SetHelpLines(false);
    if (RulersVisible) {
        SetRulers(false, false);
        RulersVisible = true; // the setting survives in the configuration
    }
    History.reset();
    delete Project;
    Project = nullptr;
    WriteConfig();
    AutosaveTimer.reset();
    for (TMovePanel*& h : Handles) {
        delete h;
        h = nullptr;
    }
    PropertyRows.Clear();
    DestroyPropertyRows();
    GlobalPropertyRows().clear();
    TDynForm::HostAreaProvider() = nullptr;
    if (Designer() == this)
        SetDesignerLink(nullptr);
    if (TheDesigner == this)
        TheDesigner = nullptr;
}

// ---- configuration file ----

QString TObjectgenerator::ConfigPath() const
{
    return WorkDir + ConfigFileName;
}

void TObjectgenerator::ReadConfigFirstHalf(bool& good)
{
    good = false;
    ConfigFileRead = ConfigPath();
    if (!QFileInfo(ConfigFileRead).isFile())
        return;
    TMemoryStream s;
    TConfigHead head;
    try {
        s.LoadFromFile(ConfigFileRead);
    } catch (const EStreamError&) {
        return; // unreadable configuration is ignored
    }
    if (!ReadConfigHead(s, head))
        return;
    LanguageIndex = head.Language;
    AutosaveOn = head.Autosave;
    ReservedByte = head.Reserved;
    RulersVisible = head.Rulers;
    HelpLinesVisible = head.HelpLines;
    WorkDir = head.WorkDir;
    ConfigPosition = head.TailPosition;
    good = true;
}

void TObjectgenerator::ReadConfigSecondHalf()
{
    if (!QFileInfo(ConfigFileRead).isFile())
        return;
    TMemoryStream s;
    QStringList recent;
    TConfigHead head;
    try {
        s.LoadFromFile(ConfigFileRead);
    } catch (const EStreamError&) {
        return;
    }
    if (!ReadConfigHead(s, head) || head.TailPosition != ConfigPosition)
        return;
    {
        // The record goes into a scratch object first, so a broken record changes nothing.
        TDynPanel scratch(nullptr, nullptr);
        if (!ReadConfigTail(s, head, recent, scratch))
            return;
    }
    ReadConfigTail(s, head, recent, *this);
    const QPoint storedPlace(pleft, ptop);
    for (int i = 0; i < 6; ++i)
        RecentFiles.SetString(i, recent[i]);
    TFont f;
    f.Charset = 1;
    f.Name = QStringLiteral("Arial");
    f.Color = clBlack;
    f.SetSize(8);
    SetFont(f);
    ZoomFactor = 1.0;
    DesignerColor = BackColor;
    SetColor(DesignerColor);
    // The designer comes back where it was left, as long as that place is on the screen.
    const int left = std::clamp(storedPlace.x(), 0, std::max(0, TScreen::Width() - 40));
    const int top = std::clamp(storedPlace.y(), 0, std::max(0, TScreen::Height() - 40));
    SetBounds(left, top, TotalWidth + 10, NormalHeight);
    show();
    raise();
}

void TObjectgenerator::WriteConfig()
{
    if (WorkDir.isEmpty() || ConfigFileName.isEmpty())
        return;
    TConfigHead head;
    head.Language = LanguageIndex;
    head.Autosave = AutosaveOn;
    head.Reserved = ReservedByte;
    head.Rulers = RulersVisible;
    head.HelpLines = HelpLinesVisible;
    head.WorkDir = WorkDir;
    QStringList recent;
    for (int i = 0; i < 6; ++i)
        recent << (i < RecentFiles.Count() ? RecentFiles.Strings(i) : QString());
    BackColor = DesignerColor;
    // The designer's place is kept in screen pixels, whatever the form's zoom.
    const double zoom = ZoomFactor;
    ZoomFactor = 1.0;
    StoreLogicalBounds();
    ZoomFactor = zoom;
    TMemoryStream s(ConfigBytes(head, recent, *this));
    try {
        // The file goes back where it was read at start (the program's directory), whatever work
        // directory the project names meanwhile: the next start reads it from there.
        s.SaveToFile(ConfigFileRead.isEmpty() ? ConfigPath() : ConfigFileRead);
    } catch (const EStreamError&) {
        // a configuration that cannot be written is not reported
    }
}

// ---- layout ----

void TObjectgenerator::ComputeLayoutMetrics()
{
    const QFontMetrics fm(Font().ToQFont());
    TotalWidth = static_cast<int>(std::lround(2.0 * fm.horizontalAdvance(QStringLiteral("--Randbreite_____"))));
    ValueWidth = static_cast<int>(std::lround(0.55 * TotalWidth));
    LineHeight = fm.height() + 6;
    const int fontHeight = std::abs(Font().Height());
    SetWidth(5 * fontHeight + RowsHeight + 30 < Height() ? TotalWidth + 20 : TotalWidth + 40);
    if (OuterTopPanel)
        OuterTopPanel->setFixedHeight(2 * LineHeight + 12);
    if (MenuBar)
        MenuBar->setFixedHeight(LineHeight + 6);
    if (Project)
        Project->UpdateActiveForm();
}

void TObjectgenerator::SetObjectFont(const TFont& font)
{
    TDynPanel::SetObjectFont(font);
    ComputeLayoutMetrics();
}

void TObjectgenerator::SetColor(TColor color)
{
    if (color == NoColorChange)
        return;
    BackColor = color;
    DesignerColor = color;
    TPanel::SetColor(color);
    if (HostPanel)
        HostPanel->SetColor(color);
    for (TPanel* p : {static_cast<TPanel*>(OuterTopPanel), static_cast<TPanel*>(MenuBar), BottomPanel})
        if (p)
            p->SetColor(color);
    if (Project)
        Project->BackColor = color;
    Modified = true;
}

void TObjectgenerator::Activate()
{
    SelectedObject = this;
    ShowPropertyRows(this);
}

void TObjectgenerator::HostResized()
{
    if (Project) {
        Project->PageControl->setGeometry(HostPanel->rect());
        Project->UpdateActiveForm();
    }
    if (SelectedObject && SelectedObject != this)
        PlaceHandles();
}

// ---- moving and sizing the designer ----

void TObjectgenerator::MouseDownLeft(int x, int y, QPoint screen)
{
    unsetCursor();
    if (Locked())
        return;
    if (HitResizeEdge(x, y)) {
        sizing_ = true;
        Resizing = true;
        dragStart_ = screen;
        StartHeight = Height();
    } else {
        dragging_ = true;
        Moving = true;
        dragStart_ = QPoint(x, y);
        HideAllHandles();
    }
}

void TObjectgenerator::MouseMoved(int x, int y, QPoint screen, Qt::MouseButtons)
{
    if (sizing_) {
        SetHeight(qMax(60, StartHeight + screen.y() - dragStart_.y()));
    } else if (dragging_) {
        move(Left() + x - dragStart_.x(), Top() + y - dragStart_.y());
    } else {
        UpdateHoverCursor(x, y);
    }
}

void TObjectgenerator::MouseUpLeft(int, int, QPoint)
{
    if (sizing_) {
        setCursor(SavedCursor);
        SetWidth(5 * LineHeight + RowsHeight < Height() ? TotalWidth + 20 : TotalWidth + 40);
    }
    if (dragging_ && SelectedObject && SelectedObject != this)
        PlaceHandles();
    dragging_ = sizing_ = false;
    Moving = Resizing = false;
    StoreLogicalBounds();
}

void TObjectgenerator::TogglePropertyPages(QObject* caller)
{
    if (caller != this) {
        LockAll(!AllLocked);
        return;
    }
    HideAllHandles();
    if (!PagesHidden) {
        SetHeight(Height() - PropertyPages->height());
        PropertyPages->hide();
        PagesHidden = true;
    } else {
        SetHeight(NormalHeight);
        PropertyPages->show();
        PropertyPages->raise();
        PagesHidden = false;
    }
    ToolBarPagesShown(!PagesHidden);
}

void TObjectgenerator::PrinterSetup()
{
    // Nobody should expect a printout: the notice says first what the setup is for.
    if (TDialogs::Get().MessageDlg(Texts(560), TMsgDlgType::Information, mbOKCancel) != mrOk)
        return;
    TPrinterSetupDialog dialog(this);
    if (TDialogs::Get().ExecModal(dialog) != QDialog::Accepted)
        return;
    dialog.Apply();
    {
        // The no-printer warning would only repeat what the dialog offered.
        const TCollectedDialogs quiet;
        TakePrinterMetrics();
    }
    NewProject();
}

void TObjectgenerator::SetAutosave(bool on)
{
    AutosaveOn = on;
    if (on) {
        if (!AutosaveTimer) {
            AutosaveTimer = std::make_unique<QTimer>();
            AutosaveTimer->setInterval(AutosaveInterval);
            QObject::connect(AutosaveTimer.get(), &QTimer::timeout, this, [this] { Autosave(); });
            AutosaveTimer->start();
        }
    } else {
        AutosaveTimer.reset();
    }
}

// ---- handles ----

void TObjectgenerator::HideAllHandles()
{
    for (TMovePanel* h : Handles)
        if (h)
            h->hide();
}

void TObjectgenerator::PlaceHandles()
{
    auto* object = dynamic_cast<TDYNSimpelPanel*>(SelectedObject);
    HideAllHandles();
    if (!object || object == this || PendingKind != NoPendingKind || AllLocked)
        return;
    if (object->Locked() && object->KindInfo.Code != kcDBForm)
        return;
    if (!object->ShowHandles)
        return;
    // The object's place in the designer's parent.
    QWidget* base = DesignerParentWindow();
    if (!base)
        return;
    QWidget* anchor = object->KindInfo.Code == kcGraphik ? object->parentWidget() : object;
    if (!anchor)
        return;
    const QPoint origin = anchor->mapTo(base->window(), QPoint(0, 0)) - base->mapTo(base->window(), QPoint(0, 0));
    int x = origin.x() - 4, y = origin.y() - 4;
    int w = object->Width(), h = object->Height();
    if (object->KindInfo.Code == kcGraphik) {
        x += object->Left();
        y += object->Top();
    }
    const int hw = Handles[0]->width();
    if (auto* line = dynamic_cast<TDynGraphik*>(object); line && line->Shape == gsLine) {
        // A line shows two handles, centred on its end points, whichever way it was drawn.
        TPoint start, end;
        line->SurfaceGeometry(start, end);
        const QPoint corner = origin - QPoint(hw / 2, hw / 2);
        const std::array<std::pair<TMovePanel*, TPoint>, 2> ends = {{{Handles[1], start}, {Handles[3], end}}};
        for (const auto& [handle, at] : ends) {
            handle->move(corner + QPoint(at.X, at.Y));
            handle->show();
            handle->raise();
        }
        return;
    }
    const QPoint p1(x + 1, y + 1);
    const QPoint p0(p1.x() + w + hw - 4, y + 1);
    const QPoint p2(p1.x(), y + h + hw - 4);
    const QPoint p3(p0.x(), p2.y());
    const QPoint p4((p1.x() + p0.x()) / 2, p1.y());
    const QPoint p7((p2.x() + p3.x()) / 2, p2.y());
    const QPoint p6(p1.x(), (p1.y() + p2.y()) / 2);
    const QPoint p5(p0.x(), (p0.y() + p3.y()) / 2);
    const std::array<QPoint, 8> at = {p0, p1, p2, p3, p4, p5, p6, p7};
    for (int i = 0; i < 8; ++i) {
        Handles[size_t(i)]->move(at[size_t(i)]);
        Handles[size_t(i)]->show();
        Handles[size_t(i)]->raise();
    }
}

// ---- what objects ask of the designer ----

void TObjectgenerator::ShowHandles(TDYNSimpelPanel* object)
{
    if (object && object == SelectedObject)
        PlaceHandles();
}

void TObjectgenerator::HideHandles()
{
    HideAllHandles();
}

void TObjectgenerator::ReportPosition(int left, int top, int width, int height)
{
    if (RulersVisible)
        RulersFollow(left, top, width, height);
}

void TObjectgenerator::RefreshDesigner()
{
    if (SelectedObject && SelectedObject != this)
        PlaceHandles();
    RefreshValues();
}

void TObjectgenerator::ShowPropertyRows(TDynPanel*)
{
    // Another form came to front (its tab was clicked): the object list shows its objects.
    if (Project && !Loading && ListedForm != CurrentForm)
        FillObjectCombo();
    ShowRows();
}

void TObjectgenerator::HidePropertyPage()
{
    if (!KeepPage && CurrentGrid)
        CloseDropDown();
}

void TObjectgenerator::EnableObjectMenu(bool canCopy)
{
    MenuEnableObjectCommands(canCopy);
}

void TObjectgenerator::SetFormMoving(bool moving)
{
    FormMoving = moving;
}

void TObjectgenerator::PopupContextMenu(QPoint screenPos)
{
    ContextMenuPos = screenPos;
    MenuPopupContext(screenPos);
}

void TObjectgenerator::ObjectDestroyed(TDynPanel* object)
{
    if (object == SelectedObject)
        HideAllHandles();
    if (History)
        History->Forget(object);
}

void TObjectgenerator::RefillPictureChooser()
{
    if (OpenDropDown)
        CloseDropDown();
}

void TObjectgenerator::SaveObject(TDynPanel* object, bool askName)
{
    // The object rows "Save" and "Save as": the file commands with the object as target.
    SaveTarget(object, askName);
}
