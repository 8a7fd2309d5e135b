/*
 * Holds the database forms of a design project, each on its own page of a tab widget, together
 * with the project's data sources and pictures. It writes and reads all of them through an
 * in-memory stream, which is made the shared stream for the length of the call. Constructing a
 * project makes it the current one and points the global project context at its picture and data
 * source lists. LoadProject reads the parts back in the order SaveProject wrote them; after any
 * failure the project is left empty with one new form. CheckFile loads a file into a throwaway
 * project with the designer detached, and afterwards puts back every global value the read can
 * change.
 */
#include "objects/DYNProject.h"
#include "data/CloneTable.h"
#include "data/HostData.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/DynDBForm.h"
#include "objects/ProjectContext.h"
#include "objects/RScrollBox.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/MemoryStream.h"
#include "platform/Screen.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "shell/Variable.h"
#include <QDir>
#include <QFileInfo>

namespace {
// The project that Current() reports. Each constructor sets it, the destructor clears it only
// while it still names that project, and CheckFile restores it.
TDYNProject* currentProject = nullptr;

// Makes a stream the shared stream for the length of a save or load.
class SharedStreamScope {
public:
    // Keeps the stream that was shared before and installs s. The destructor puts the previous
    // stream back, so it returns even when a read or write throws.
    explicit SharedStreamScope(TMemoryStream* s) : previous_(SharedStream) { SharedStream = s; }
    ~SharedStreamScope() { SharedStream = previous_; }

private:
    TMemoryStream* previous_;
};
} // namespace

TDYNProject* TDYNProject::Current()
{
    return currentProject;
}

TDYNProject::TDYNProject(TComponent* owner, QWidget* parent) : TDynPanel(owner, parent)
{
    KindInfo = KindByCode(kcProject);
    Name = Texts(160);
    PropertySet = PropertySets::Project();
    CollectPropertyRows();
    SetLocked(true);
    BorderWidth = 0;
    BorderPixels = PreviousBorderPixels = 0;
    Interaction = 0;
    BackColor = DesignerColor;
    ProjectWorkDir = WorkDir;
    Children->ListOwner = this;
    // With a parent, the tab widget is placed on that parent and sized to it; without one it
    // belongs to the project. It stays hidden until a form is shown or a load succeeds.
    PageControl = new QTabWidget(parent ? parent : this);
    PageControl->setTabPosition(QTabWidget::South);
    PageControl->hide();
    if (parent)
        PageControl->setGeometry(parent->rect());
    // Page switches that happen during a load are ignored; LoadProject calls PageChanged itself
    // once every form exists.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (!Loading)
            PageChanged();
    });
    // The newest project becomes current, and the shared context points at its lists, so code that
    // goes through the context reaches this project's pictures and data sources.
    currentProject = this;
    auto& ctx = ProjectContext();
    ctx.Pictures = &Pictures;
    ctx.DataSources = &DataSources;
    // Only the value at construction is copied; SaveProject and LoadProject copy it again because
    // it can change later.
    ctx.EmbedPictures = EmbedPictures;
    ctx.Active = true;
}

TDYNProject::~TDYNProject()
{
    ClearProject();
    // The context is reset only when this project is still current, because otherwise it points at
    // another project's lists.
    if (currentProject == this) {
        currentProject = nullptr;
        ProjectContext() = TProjectContext{};
    }
    // The tab widget may be a child of the parent widget rather than of the project, so it is
    // deleted explicitly.
    delete PageControl;
}

TDynDBForm* TDYNProject::Form(int i) const
{
    return dynamic_cast<TDynDBForm*>(Children->Items(i));
}

void TDYNProject::ClearProject()
{
    // References into this project are dropped before its forms are freed, so none of them is left
    // naming a freed form.
    if (CurrentForm && Children->Contains(CurrentForm))
        CurrentForm = nullptr;
    // Only the project's own child list survives as CurrentList; any other list belonged to a form
    // that is about to be freed.
    if (CurrentList && CurrentList != Children.get())
        CurrentList = nullptr;
    CurrentParent = nullptr;
    SelectedObject = PreviousObject = nullptr;
    // Children are freed from the last one backward. Forms go through DiscardForm so their tab
    // pages go with them; any other child is freed in the list.
    while (Children->Count() > 0) {
        if (TDynDBForm* form = Form(Children->Count() - 1))
            DiscardForm(form);
        else
            Children->FreeAt(Children->Count() - 1);
    }
    DataSources.Clear();
    Pictures.Clear();
}

void TDYNProject::Activate()
{
    SelectedObject = this;
}

TDynDBForm* TDYNProject::NewForm()
{
    // Each form gets a new page of its own, and the tab takes its text from the name the form
    // receives on construction.
    auto* tab = new TFormTab(PageControl);
    const int index = PageControl->addTab(tab, QString());
    auto* form = new TDynDBForm(this, tab);
    PageControl->setTabText(index, form->Name);
    Children->Add(form);
    form->OwnerList = Children.get();
    // The new form becomes the current parent, form and list, so objects created next go into it.
    CurrentParent = form;
    CurrentForm = form;
    CurrentList = form->Children.get();
    if (auto* d = Designer())
        d->RefreshDesigner();
    // While loading, the form stays hidden and unzoomed; LoadProject shows the pages and sets the
    // zoom once everything has been read.
    ZoomFactor = 1.0;
    if (!Loading) {
        form->SetZoom(ZoomItem100);
        PageControl->show();
        form->show();
    }
    return form;
}

namespace {
// What reading a project touches beyond the project itself.
struct TSharedReadingState {
    // Each initializer copies one global when the object is made, so a const instance made at the
    // start of CheckFile is a snapshot of everything a load can change. Restore writes each value
    // back.
    TDYNProject* Project = currentProject;
    TProjectContext Context = ProjectContext();
    TDesignerLink* Link = Designer();
    TObjectgenerator* DesignerRef = TheDesigner;
    TDynPanel* Selected = SelectedObject;
    TDynPanel* Previous = PreviousObject;
    TObjectList* List = CurrentList;
    TDynPanel* Parent = CurrentParent;
    TDynDBForm* Form = CurrentForm;
    double Zoom = ZoomFactor, Percent = ZoomPercent, LastPercent = LastZoomPercent;
    int Grid = GridStep;
    bool Snap = SnapToGrid, WasLoading = Loading, KeepLogical = KeepLogicalValues;
    double MmX = FormPixelsPerMmX, MmY = FormPixelsPerMmY;
    TVersion Version = FileVersion;
    int ScreenWidth = FileScreenWidth, ScreenHeight = FileScreenHeight;
    double ScaleX = ScreenScaleX, ScaleY = ScreenScaleY;
    TDrawRect Rubber = DrawRect;

    void Restore() const
    {
        currentProject = Project;
        ProjectContext() = Context;
        SetDesignerLink(Link);
        TheDesigner = DesignerRef;
        SelectedObject = Selected;
        PreviousObject = Previous;
        CurrentList = List;
        CurrentParent = Parent;
        CurrentForm = Form;
        ZoomFactor = Zoom;
        ZoomPercent = Percent;
        LastZoomPercent = LastPercent;
        GridStep = Grid;
        SnapToGrid = Snap;
        Loading = WasLoading;
        KeepLogicalValues = KeepLogical;
        FormPixelsPerMmX = MmX;
        FormPixelsPerMmY = MmY;
        FileVersion = Version;
        FileScreenWidth = ScreenWidth;
        FileScreenHeight = ScreenHeight;
        ScreenScaleX = ScaleX;
        ScreenScaleY = ScaleY;
        DrawRect = Rubber;
    }
};
} // namespace

bool TDYNProject::CheckFile(const QString& fileName)
{
    // The snapshot is taken before the designer is detached, so Restore reconnects it.
    const TSharedReadingState state;
    bool read = false;
    QStringList shown;
    {
        // Without the designer: nothing of the project aside reaches its handles, rows or rulers.
        SetDesignerLink(nullptr);
        TheDesigner = nullptr;
        // Gathers the dialog texts raised during the trial read; they are read only after the
        // aside project is gone.
        const TCollectedDialogs collected;
        // The aside project's tab widget is parented to this local widget. The inner block
        // destroys the project first, and its destructor clears currentProject and the context,
        // which is why Restore comes after it.
        QWidget host;
        {
            TDYNProject aside(nullptr, &host);
            read = aside.LoadProject(fileName);
        }
        shown = collected.Texts();
    }
    state.Restore();
    // A failed read ends in the reader's message; what it said before (a query that could not
    // be opened) comes again when the file is opened for good.
    if (!read && !shown.isEmpty())
        TDialogs::Get().MessageDlg(shown.last(), TMsgDlgType::Error, mbOK);
    return read;
}

void TDYNProject::DiscardForm(TDynDBForm* form)
{
    if (!form)
        return;
    // The current parent and list are dropped if they belong to this form, before it is freed.
    if (CurrentParent == form)
        CurrentParent = nullptr;
    if (CurrentList == form->Children.get())
        CurrentList = nullptr;
    // The page pointer is read first because the form is gone once it is freed; the page is
    // deleted after the form.
    QWidget* tab = form->Tab;
    const int index = Children->IndexOf(form);
    // A form that is not in this project's list is deleted directly.
    if (index >= 0)
        Children->FreeAt(index);
    else
        delete form;
    delete tab;
}

void TDYNProject::PageChanged()
{
    TDynDBForm* form = nullptr;
    QWidget* page = PageControl->currentWidget();
    // Looks for the form whose page is the current one, and falls back to the first form when no
    // page matches. Nothing happens when there are no forms.
    for (int i = 0; i < FormCount() && !form; ++i)
        if (Form(i) && Form(i)->Tab == page)
            form = Form(i);
    if (!form && FormCount() > 0)
        form = Form(0);
    if (!form)
        return;
    form->Select();
    form->Activate();
    form->SetZoom(ZoomItem100); // with rulers shown they move onto this form's page
}

void TDYNProject::UpdateActiveForm()
{
    // Only the current form recomputes its area and scroll box.
    if (TDynDBForm* form = CurrentForm) {
        form->ComputeAvailableArea();
        form->PlaceScrollBox();
    }
}

void TDYNProject::CollectHostDataSources()
{
    // Each host data source that has a dataset is wrapped at most once. Only tables and queries
    // get a wrapper; sources of any other kind are skipped.
    for (TDataSource* source : HostDataSources()) {
        TDataSet* ds = source ? source->DataSet() : nullptr;
        if (!ds)
            continue;
        // A data source the project wraps already is not wrapped twice.
        bool wrapped = false;
        for (TComponent* item : DataSources.All())
            if (auto* w = dynamic_cast<TCloneDataSource*>(item); w && w->DataSource == source)
                wrapped = true;
        if (wrapped)
            continue;
        if (!ds->Active())
            ds->Open(); // a data source that cannot be opened is skipped
        if (!ds->Active())
            continue;
        TCloneDataSource* wrapper = nullptr;
        if (dynamic_cast<TTable*>(ds))
            wrapper = TCloneDataSource::WrapTable(this, source);
        else if (dynamic_cast<TQuery*>(ds))
            wrapper = TCloneDataSource::WrapQuery(this, source);
        if (!wrapper)
            continue;
        // The dataset is refreshed before its wrapper joins the project's list.
        ds->Refresh();
        DataSources.Add(wrapper);
    }
}

bool TDYNProject::SaveProject(const QString& fileName)
{
    const QString dir = QFileInfo(fileName).absolutePath();
    // The directory is checked before anything is written; the message is text 156, then the
    // directory, then text 157.
    if (!DirectoryExists(dir)) {
        TDialogs::Get().MessageDlg(Texts(156) + dir + Texts(157), TMsgDlgType::Error, mbOK);
        return false;
    }
    TMemoryStream stream;
    // Pictures, data sources and forms write through the shared stream. The stream lives in
    // memory, so nothing reaches the file before SaveToFile.
    SharedStreamScope scope(&stream);
    // Pictures are saved according to the project's current embedding setting.
    ProjectContext().EmbedPictures = EmbedPictures;
    try {
        // The file layout is: version number, date, screen height, screen width, created text,
        // work directory, lock byte, title, embed byte, pictures, data sources, forms.
        // ReadFileHeading yields the first four; LoadProject reads the rest in this order.
        stream.WriteDouble(DesignerVersion.Number);
        stream.WriteDouble(DesignerVersion.Date);
        stream.WriteInt32(TScreen::Height());
        stream.WriteInt32(TScreen::Width());
        WriteText(stream, CreatedText);
        WriteText(stream, ProjectWorkDir);
        // The title becomes the file name cut at its first NUL, so "a.dyn\0x" gives "a.dyn"; with
        // no NUL it is the whole name.
        Title = fileName.left(fileName.indexOf(QChar(0)) >= 0 ? fileName.indexOf(QChar(0)) : fileName.size());
        stream.WriteByte(AllLocked ? 1 : 0);
        WriteText(stream, Title);
        stream.WriteByte(EmbedPictures ? 1 : 0);
        Pictures.SaveToStream(stream);
        DataSources.SaveToStream(stream);
        Children->SaveToStream(stream);
        // The previous good file is replaced only once the new one is written whole.
        stream.SaveToFile(fileName);
    } catch (const EStreamError& e) {
        // A failed write of the backup file is silent, but it still returns false.
        if (fileName != BackupFileName)
            TDialogs::Get().MessageDlg(Texts(700).arg(fileName, QString::fromStdString(e.what())),
                                       TMsgDlgType::Error, mbOK);
        return false;
    }
    return true;
}

bool TDYNProject::LoadProject(const QString& fileName)
{
    TMemoryStream stream;
    SharedStreamScope scope(&stream);
    // Loading is put back to its previous value on every exit, including through refuse.
    const bool wasLoading = Loading;
    // The work directory the file names is kept (a save writes it again), but only from a file
    // that could be read.
    const QString workDir = ProjectWorkDir;
    // Nothing half-built stays: the project is empty with one new form.
    auto refuse = [&](auto showMessage) {
        Loading = wasLoading;
        ProjectWorkDir = workDir;
        ClearProject();
        NewForm();
        showMessage();
        return false;
    };
    try {
        stream.LoadFromFile(fileName);
    } catch (const EStreamError&) {
        // Message 569 when the file exists but cannot be read, 573 when it is missing.
        return refuse([&] { ShowFileMessage(QFileInfo::exists(fileName) ? 569 : 573, fileName); });
    }
    TFileHeading heading;
    if (!ReadFileHeading(stream, heading) || !heading.Plausible())
        return refuse([&] { ShowFileMessage(567, fileName); });
    // These values are stored before the Readable check, so they hold the file's values even when
    // the file is refused as newer.
    FileVersion.Number = heading.Number;
    FileVersion.Date = heading.Date;
    FileScreenHeight = heading.ScreenHeight;
    FileScreenWidth = heading.ScreenWidth;
    if (!heading.Readable())
        return refuse([&] { ShowNewerVersion(heading, fileName); });
    // While Loading is set, NewForm neither shows nor zooms its form, and page switches are
    // ignored.
    Loading = true;
    bool ok = false;
    try {
        CreatedText = ReadText(stream);
        ProjectWorkDir = ReadText(stream);
        CurrentForm = nullptr;
        pLock = stream.ReadByte() != 0;
        Title = ReadText(stream);
        EmbedPictures = stream.ReadByte() != 0;
        ProjectContext().EmbedPictures = EmbedPictures;
        Pictures.LoadFromStream(stream);
        DataSources.LoadFromStream(stream);
        Children->LoadFromStream(stream);
        ok = true;
    } catch (const std::exception&) {
        ok = false;
    }
    Loading = wasLoading;
    if (!ok)
        return refuse([&] { ShowFileMessage(569, fileName); });
    // The first page is selected and PageChanged is called directly, because page switches were
    // ignored during the load and setCurrentIndex(0) may not signal a change.
    PageControl->show();
    if (FormCount() > 0) {
        PageControl->setCurrentIndex(0);
        PageChanged();
    }
    if (CurrentForm)
        CurrentForm->SetZoom(ZoomItem100);
    return true;
}
