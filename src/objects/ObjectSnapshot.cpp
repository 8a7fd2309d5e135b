// Objects kept as the bytes of their record and put back from them (the undo history's store).
#include "objects/ObjectSnapshot.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "objects/RScrollBox.h"
#include "platform/MemoryStream.h"
#include "shell/Variable.h"
#include <QPointer>
#include <QTabBar>

namespace {

bool IsForm(const TDynPanel* o)
{
    return o && o->KindInfo.Code == kcDBForm;
}

bool IsHeaderOrFooter(const TDynPanel* o)
{
    return o->KindInfo.Code == kcHeader || o->KindInfo.Code == kcFooter;
}

// Kinds that are never made by the reader: a form's header and footer are read into the ones the
// form has.
bool ReadInPlace(const TDynPanel* o)
{
    if (IsForm(o))
        return true;
    const TKindEntry* entry = TKindRegistry::Get().Find(o->KindInfo.Code);
    return entry && entry->Creation == TCreationRule::ExistingAtPosition;
}

TDynDBForm* FormOf(TDynPanel* o)
{
    for (TDynPanel* p = o; p; p = p->ContainerObject())
        if (auto* form = dynamic_cast<TDynDBForm*>(p))
            return form;
    return nullptr;
}

// The shared state a record is written or read with: the project's own record (not an object
// file), pictures by their index in the list (so that no picture file is read again), and the
// designer's current form, container and list as they were before.
class TRecordScope {
public:
    TRecordScope()
        : stream_(SharedStream), objectFile_(ObjectFileMode), embed_(ProjectContext().EmbedPictures),
          loading_(Loading), zoom_(ZoomFactor), parent_(CurrentParent), form_(CurrentForm), list_(CurrentList)
    {
        ObjectFileMode = false;
        ProjectContext().EmbedPictures = true;
        // The current list is put back unless the object whose list it is has gone meanwhile.
        if (CurrentParent && CurrentList == CurrentParent->Children.get())
            listOwner_ = CurrentParent;
        else if (CurrentForm && CurrentList == CurrentForm->Children.get())
            listOwner_ = CurrentForm;
        ownerKnown_ = listOwner_ != nullptr;
    }
    ~TRecordScope()
    {
        SharedStream = stream_;
        ObjectFileMode = objectFile_;
        ProjectContext().EmbedPictures = embed_;
        Loading = loading_;
        ZoomFactor = zoom_;
        CurrentParent = parent_;
        CurrentForm = form_;
        CurrentList = ownerKnown_ && !listOwner_ ? nullptr : list_;
    }
    TRecordScope(const TRecordScope&) = delete;
    TRecordScope& operator=(const TRecordScope&) = delete;

private:
    TMemoryStream* stream_;
    bool objectFile_, embed_, loading_, ownerKnown_ = false;
    double zoom_;
    QPointer<TDynPanel> parent_;
    QPointer<TDynDBForm> form_;
    TObjectList* list_;
    QPointer<TDynPanel> listOwner_;
};

// While a snapshot is read, the project's picture list is the one the snapshot's indexes refer
// to: each of its entries found again in the project's list (by identity, else by file name) or,
// when it has gone, made again from the copy. Entries made again and not used go afterwards.
class TSnapshotPictures {
public:
    explicit TSnapshotPictures(const std::vector<TSnapshotPicture>& table) : real_(ProjectContext().Pictures)
    {
        if (!real_)
            return;
        for (const TSnapshotPicture& p : table)
            reading_.AppendUnchecked(Resolve(p));
        ProjectContext().Pictures = &reading_;
    }
    ~TSnapshotPictures()
    {
        reading_.UnlinkAll();
        if (!real_)
            return;
        ProjectContext().Pictures = real_;
        for (TBKImage* e : made_)
            if (real_->Contains(e) && e->UseCount == 0)
                real_->ReleaseUse(e);
        real_->Renumber();
    }
    TSnapshotPictures(const TSnapshotPictures&) = delete;
    TSnapshotPictures& operator=(const TSnapshotPictures&) = delete;

private:
    TBKImage* Resolve(const TSnapshotPicture& p)
    {
        if (const int i = real_->IndexOf(p.Entry); i >= 0 && real_->Entry(i)->FileName == p.FileName)
            return real_->Entry(i);
        if (!p.FileName.isEmpty())
            if (TBKImage* e = real_->FindPicture(p.FileName))
                return e;
        auto* e = new TBKImage;
        e->FileName = p.FileName;
        e->ShortName = p.ShortName;
        e->GraphicKind = p.Kind;
        e->Bitmap = p.Bitmap;
        e->RawData = p.RawData;
        real_->Add(e);
        made_.push_back(e);
        return e;
    }

    TBilderList* real_;
    TBilderList reading_;
    std::vector<TBKImage*> made_;
};

// A report table that goes is no longer its form's.
void ForgetReportTable(TDynPanel* object)
{
    TDynDBForm* form = FormOf(object);
    if (!form || !form->ReportTable)
        return;
    for (TDynPanel* p = form->ReportTable; p; p = p->ContainerObject())
        if (p == object) {
            form->ReportTable = nullptr;
            form->ReportMode = false;
            return;
        }
}

// Frees the objects of a container before it is read again in place; parts the reader loads in
// place (header and footer) stay and lose their own objects.
void FreePlacedChildren(TDynPanel* container)
{
    for (int i = container->Children->Count() - 1; i >= 0; --i) {
        TDynPanel* child = container->Children->Panel(i);
        if (!child)
            continue;
        if (ReadInPlace(child)) {
            FreePlacedChildren(child);
            continue;
        }
        ForgetReportTable(child);
        container->Children->FreeAt(i);
    }
}

// Puts the widget of an object read anew where its place in the list says: under the widget of
// the next object of the list.
void RestackInList(TObjectList& list, int index, TDynPanel* object)
{
    for (int i = index + 1; i < list.Count(); ++i)
        if (TDynPanel* next = list.Panel(i); next && next->parentWidget() == object->parentWidget()) {
            object->stackUnder(next);
            return;
        }
}

// Lays out and shows a container's object read anew, as a pasted one.
void ShowRead(TDynPanel* container, TDynPanel* object)
{
    object->ApplyZoom(ZoomFactor);
    object->UpdateLayout();
    TDynPanel::UpdateChildren(object);
    TDynPanel::ShowChildren(object, true);
    if (object->KindInfo.Code == kcGraphik) {
        // A shape paints onto its container.
        container->UpdateLayout();
    } else if (IsHeaderOrFooter(object)) {
        if (container->HasHeaderFooterOn(object->KindInfo.Code)) {
            object->show();
            object->BringToFront();
        }
    } else if (object->StoredVisible) {
        object->show();
    }
}

// Reads the snapshot into a new object at index of the container's list (container nil: a form
// of the project).
TDynPanel* ReadNew(TDYNProject* project, TDynPanel* container, int index, const TObjectSnapshot& snapshot)
{
    TObjectList* list = container ? container->Children.get() : project->Children.get();
    if (index < 0 || index > list->Count())
        throw EStreamError("no place " + std::to_string(index) + " in a list of " + std::to_string(list->Count()));
    TDynPanel* object = nullptr;
    {
        TRecordScope scope;
        TSnapshotPictures pictures(snapshot.Pictures);
        Loading = true;
        CurrentParent = container;
        CurrentForm = container ? FormOf(container) : nullptr;
        CurrentList = list;
        const int formsBefore = project->Children->Count();
        TMemoryStream stream(snapshot.Record);
        TObjectList reader;
        TComponent* read = nullptr;
        try {
            read = reader.ReadEntry(stream);
        } catch (...) {
            // A form the reader made and freed again leaves its place and page behind.
            if (!container && project->Children->Count() > formsBefore) {
                project->Children->Unlink(project->Children->Items(formsBefore));
                delete project->PageControl->widget(project->PageControl->count() - 1);
            }
            throw;
        }
        object = dynamic_cast<TDynPanel*>(read);
        if (!object || IsForm(object) != (container == nullptr)) {
            delete read;
            throw EStreamError("the record does not hold an object for this place");
        }
        if (container) {
            list->InsertAt(index, object);
        } else {
            // The reader made the form on a new last page; it goes to its place.
            auto* form = static_cast<TDynDBForm*>(object);
            list->Unlink(form);
            list->InsertAt(index, form);
            project->PageControl->tabBar()->moveTab(project->PageControl->indexOf(form->Tab), index);
        }
        object->OwnerList = list;
    }
    if (container) {
        RestackInList(*list, index, object);
        ShowRead(container, object);
    } else {
        // The form's page is laid out when it comes to front.
        static_cast<TDynDBForm*>(object)->SetObjectName(object->Name);
    }
    return object;
}

// Reads the snapshot into the object itself (a form, header or footer).
void ReadAgain(TDynPanel* object, const TObjectSnapshot& snapshot)
{
    TMemoryStream stream(snapshot.Record);
    TKindInfo kind;
    if (!TKindInfo::FromBytes(stream.ReadBytes(TKindInfo::Size), kind) || kind.Code != object->KindInfo.Code)
        throw EStreamError("the record is not one of " + object->Name.toStdString());
    const TKindEntry* entry = TKindRegistry::Get().Find(kind.Code);
    if (!entry || !entry->Load)
        throw EStreamError("objects of kind " + std::to_string(kind.Code) + " cannot be read");
    TPictureHold hold;
    hold.Take();
    FreePlacedChildren(object);
    {
        TRecordScope scope;
        TSnapshotPictures pictures(snapshot.Pictures);
        Loading = true;
        SharedStream = &stream;
        auto* form = dynamic_cast<TDynDBForm*>(object);
        CurrentForm = form ? form : FormOf(object);
        CurrentParent = form ? form : object->ContainerObject();
        CurrentList = CurrentParent ? CurrentParent->Children.get() : nullptr;
        std::any leading;
        if (entry->ReadLeading)
            leading = entry->ReadLeading(stream);
        entry->Load(object, leading);
    }
    if (auto* form = dynamic_cast<TDynDBForm*>(object)) {
        form->CompletePendingLayout();
        form->Repaint();
    } else if (TDynPanel* container = object->ContainerObject()) {
        ShowRead(container, object);
    }
}

} // namespace

bool HoldsPlacedObjects(const TDynPanel* container)
{
    switch (container->KindInfo.Code) {
    case kcDBForm:
    case kcHeader:
    case kcFooter:
    case kcRichEdit:
    case kcMultiPanel:
        return true;
    default:
        return false;
    }
}

bool PathOf(const TDynPanel* object, TObjectPath& path)
{
    TObjectPath reversed;
    for (const TDynPanel* p = object; p;) {
        if (IsForm(p)) {
            const auto* form = static_cast<const TDynDBForm*>(p);
            const int i = form->Project ? form->Project->Children->IndexOf(form) : -1;
            if (i < 0)
                return false;
            reversed.push_back(i);
            path.assign(reversed.rbegin(), reversed.rend());
            return true;
        }
        const TDynPanel* container = p->ContainerObject();
        if (!container || !HoldsPlacedObjects(container))
            return false;
        const int i = container->Children->IndexOf(p);
        if (i < 0)
            return false;
        reversed.push_back(i);
        p = container;
    }
    return false;
}

TDynPanel* ObjectAt(TDYNProject* project, const TObjectPath& path)
{
    if (!project || path.empty())
        return nullptr;
    TDynPanel* object = nullptr;
    const TObjectList* list = project->Children.get();
    for (const int i : path) {
        if (!list || i < 0 || i >= list->Count())
            return nullptr;
        object = list->Panel(i);
        if (!object)
            return nullptr;
        list = object->Children.get();
    }
    return object;
}

TDynPanel* ChangeTargetOf(TDynPanel* object)
{
    TObjectPath path;
    for (TDynPanel* p = object; p; p = p->ContainerObject()) {
        if (PathOf(p, path))
            return p;
        if (IsForm(p))
            return nullptr;
    }
    return nullptr;
}

bool Covers(const TDynPanel* target, const TDynPanel* object)
{
    for (const TDynPanel* p = object; p; p = p->ContainerObject())
        if (p == target)
            return true;
    return false;
}

TObjectSnapshot TakeSnapshot(TDynPanel* object)
{
    TObjectSnapshot s;
    if (const TBilderList* list = ProjectContext().Pictures)
        for (int i = 0; i < list->Count(); ++i) {
            const TBKImage* e = list->Entry(i);
            s.Pictures.push_back({e, e->FileName, e->ShortName, e->GraphicKind, e->Bitmap, e->RawData});
        }
    TMemoryStream stream;
    {
        TRecordScope scope;
        TObjectList writer;
        writer.WriteEntry(stream, object);
    }
    s.Record = stream.Data();
    return s;
}

TDynPanel* ReplaceAt(TDYNProject* project, const TObjectPath& path, const TObjectSnapshot& snapshot)
{
    TDynPanel* object = ObjectAt(project, path);
    if (!object)
        throw EStreamError("no object at the place to put back");
    if (ReadInPlace(object)) {
        ReadAgain(object, snapshot);
        return object;
    }
    // The pictures the object uses keep their places in the list while it is made anew.
    TPictureHold hold;
    hold.Take();
    RemoveAt(project, path);
    return InsertAt(project, path, snapshot);
}

TDynPanel* InsertAt(TDYNProject* project, const TObjectPath& path, const TObjectSnapshot& snapshot)
{
    if (!project || path.empty())
        throw EStreamError("no place to put the object");
    if (path.size() == 1)
        return ReadNew(project, nullptr, path[0], snapshot);
    TDynPanel* container = ObjectAt(project, TObjectPath(path.begin(), path.end() - 1));
    if (!container || !HoldsPlacedObjects(container))
        throw EStreamError("no container at the place to put the object");
    return ReadNew(project, container, path.back(), snapshot);
}

TDynPanel* RemoveAt(TDYNProject* project, const TObjectPath& path)
{
    TDynPanel* object = ObjectAt(project, path);
    if (!object || ReadInPlace(object) != IsForm(object))
        throw EStreamError("no object to remove at the place");
    if (auto* form = dynamic_cast<TDynDBForm*>(object)) {
        QTabWidget* pages = project->PageControl;
        const bool wasLoading = Loading;
        Loading = true; // the pages select nothing while one goes
        if (pages->currentWidget() == form->Tab && pages->count() > 1)
            pages->setCurrentIndex(pages->indexOf(form->Tab) == 0 ? 1 : 0);
        QWidget* tab = form->Tab;
        project->Children->Unlink(form);
        delete form;
        delete tab;
        Loading = wasLoading;
        return nullptr;
    }
    TDynPanel* container = object->ContainerObject();
    const bool shape = object->KindInfo.Code == kcGraphik;
    ForgetReportTable(object);
    container->Children->FreeAt(path.back());
    if (shape)
        container->UpdateLayout();
    return container;
}

void TPictureHold::Take()
{
    TBilderList* list = ProjectContext().Pictures;
    for (int i = 0; list && i < list->Count(); ++i)
        if (TBKImage* e = list->Entry(i); e->UseCount > 0) {
            ++e->UseCount;
            held_.push_back(e);
        }
}

void TPictureHold::Release()
{
    std::vector<TBKImage*> held;
    held.swap(held_);
    TBilderList* list = ProjectContext().Pictures;
    for (TBKImage* e : held)
        if (list && list->Contains(e))
            list->ReleaseUse(e);
}
