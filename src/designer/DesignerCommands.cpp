// The designer's object commands: creating objects from the "Add object" entries, choosing
// objects in the object lists, the private clipboard (copy, cut, paste, load object), delete,
// locking the whole project, undo and redo with what follows them, and moving and sizing the
// selected object with the keys. Every change goes through the undo history.
#include "content/DynBarcode.h"
#include "content/DynGraphik.h"
#include "content/Header.h"
#include "designer/Objectgenerator.h"
#include "designer/PanelMenu.h"
#include "designer/UndoHistory.h"
#include "data/CloneTable.h"
#include "grids/DynDBChart.h"
#include "grids/DynDBEdit.h"
#include "grids/DynDBImage.h"
#include "grids/DynDBMemo.h"
#include "grids/DynDBStrGrid.h"
#include "grids/DynEdit.h"
#include "grids/DynNavigator.h"
#include "grids/DynSTStrGrid.h"
#include "grids/DynStrGrid.h"
#include "grids/RowColPanel.h"
#include "objects/BilderListe.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/DynMultiPanel.h"
#include "objects/DynRichEdit.h"
#include "objects/MovePanel.h"
#include "objects/ObjectList.h"
#include "objects/RScrollBox.h"
#include "platform/Dialogs.h"
#include "report/DynDBSum.h"
#include "report/DynPrintTabelle.h"
#include "report/EtikettenTabelle.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QSignalBlocker>

namespace {
bool IsShapeKind(int kind)
{
    return kind == pkLine || kind == pkRectangle || kind == pkCircle;
}

// The object of a placing entry, made in the container; nil for an entry whose kind the program
// does not have.
TDynPanel* MakeKindObject(int kind, TComponent* owner, TDynMultiPanel* container)
{
    switch (kind) {
    case pkPanel:
        return new TDynRichEdit(owner, container);
    case pkEditfield:
        return new TDynEdit(owner, container);
    case pkPicture: {
        auto* picture = new TDynRichEdit(owner, container);
        picture->Name += Texts(291);
        picture->SetHint(picture->Name);
        return picture;
    }
    case pkLine:
        return new TDynGraphik(owner, container, gsLine);
    case pkRectangle:
        return new TDynGraphik(owner, container, gsRectangle);
    case pkCircle:
        return new TDynGraphik(owner, container, gsCircle);
    case pkDatafield: {
        auto* field = new TDynDBSum(owner, container, nullptr, sfDatafield);
        field->SetText(Texts(15));
        return field;
    }
    case pkPagecounter:
        return new TDynDBSum(owner, container, nullptr, sfPageCounter);
    case pkBarcode:
        return new TDynBarCode(owner, container);
    case pkEnhancedGrid:
        return new TDynStrGrid(owner, container, kcGrid, 9, 5);
    case pkStandardGrid:
        return new TDynSTStrGrid(owner, container);
    case pkNavigator:
        return new TDynNavigator(owner, container);
    case pkDBEdit:
        return new TDynDBEdit(owner, container);
    case pkDBMemo:
        return new TDynDBMemo(owner, container);
    case pkChart:
        return new TDynDBChart(owner, container);
    case pkDBPicture:
        return new TDynDBImage(owner, container);
    case pkDBGrid:
        return new TDynDBStrGrid(owner, container);
    case pkDBReport:
        return new TPrintTabelle(owner, container);
    default:
        return nullptr;
    }
}

// A data-bound object placed on a form with a data source starts bound to it, and an entry of
// "Datafield input" to the field it names, so that it shows data at once; the Datasource and
// Datafield rows change either afterwards.
void BindNewObject(TDynPanel* object, int kind, const QString& fieldName)
{
    switch (kind) {
    case pkDBEdit:
    case pkDBMemo:
    case pkDBPicture:
    case pkNavigator:
    case pkDBGrid:
        break;
    default:
        return;
    }
    TDynDBForm* form = CurrentForm;
    TCloneDataSource* source = form ? form->DataSource : nullptr;
    if (!source || !source->DataSet)
        return;
    TObjectgenerator::TakeDataRows(object);
    object->BindDataSource(source);
    object->CollectPropertyRows();
    if (!fieldName.isEmpty())
        if (TField* field = source->DataSet->FindField(fieldName))
            object->BindField(field);
}

// A cell of a grid: it lives and goes with its grid.
bool IsGridCell(const TDynPanel* object)
{
    const auto* cell = dynamic_cast<const TDynMultiPanel*>(object);
    return cell && cell->IsGridCell;
}

bool IsHeaderOrFooter(const TDynPanel* object)
{
    const Int32 code = object->KindInfo.Code;
    return code == kcHeader || code == kcFooter;
}

// Locks or unlocks every object inside a container, at every depth.
void LockChildren(TDynPanel* container, bool locked)
{
    for (int i = 0; i < container->Children->Count(); ++i) {
        TDynPanel* child = container->Children->Panel(i);
        if (!child)
            continue;
        child->SetpLock(locked);
        child->pLock = locked;
        LockChildren(child, locked);
    }
}

// Frees an object read from a file that is not kept: a form also leaves the project.
void DropLoaded(TDYNProject* project, TComponent* object)
{
    if (auto* form = dynamic_cast<TDynDBForm*>(object)) {
        if (project)
            project->Children->Unlink(form);
        QWidget* tab = form->Tab;
        delete form;
        delete tab;
        return;
    }
    delete object;
}
} // namespace

// ---- creation ----

bool TObjectgenerator::CanCreateKind(int kind)
{
    switch (kind) {
    case NewFormEntry:
    case pkPanel:
    case pkEditfield:
    case pkPicture:
    case pkLine:
    case pkRectangle:
    case pkCircle:
    case pkDatafield:
    case pkPagecounter:
    case pkBarcode:
    case pkEnhancedGrid:
    case pkStandardGrid:
    case pkNavigator:
    case pkDBEdit:
    case pkDBMemo:
    case pkChart:
    case pkDBPicture:
    case pkDBGrid:
    case pkDBReport:
        return true;
    default:
        return false;
    }
}

bool TObjectgenerator::FormTakesReport()
{
    if (!CurrentForm || !CurrentForm->ReportTable)
        return true;
    TDialogs::Get().MessageDlg(Texts(211), TMsgDlgType::Warning, mbOK);
    return false;
}

void TObjectgenerator::CreatePendingObject(TDynMultiPanel* target, const TDrawRect& rect)
{
    const int kind = PendingKind;
    PendingKind = NoPendingKind;
    if (!target || kind == NoPendingKind)
        return;
    DrawRect = rect;
    CreateObject(kind, target);
}

void TObjectgenerator::CreateObject(int kind, TDynMultiPanel* container)
{
    if (!Project || !CanCreateKind(kind) || AllLocked)
        return;
    if (kind != NewFormEntry && !container)
        return;
    if (kind == pkDBReport && !FormTakesReport())
        return;
    // On a label form new objects go inside the label.
    if (kind != NewFormEntry && container == CurrentForm && FormHoldsLabel(CurrentForm))
        return;
    Creating = true;
    HideAllHandles();
    const QString action = Texts(243); // "Insert"
    if (kind == NewFormEntry) {
        History->Insert(nullptr, action, [this]() -> TDynPanel* {
            Modified = true;
            TDynDBForm* form = Project->NewForm();
            // The new page comes to front; its form becomes the form in design.
            Project->PageControl->setCurrentWidget(form->Tab);
            form->Select();
            FillObjectCombo();
            return form;
        });
    } else {
        const QString fieldName = Menu ? Menu->PendingFieldName : QString();
        if (Menu)
            Menu->PendingFieldName.clear();
        History->Insert(container, action, [this, kind, container, fieldName]() -> TDynPanel* {
            Modified = true;
            TObjectList* list = container->Children.get();
            CurrentParent = container;
            CurrentList = list;
            const int before = list->Count();
            TComponent* owner = CurrentForm ? static_cast<TComponent*>(CurrentForm) : static_cast<TComponent*>(container);
            TDynPanel* object = MakeKindObject(kind, owner, container);
            if (!object)
                return nullptr;
            if (IsShapeKind(kind))
                list->InsertGraphic(object);
            else
                list->Add(object);
            if (list->Count() == before) {
                delete object;
                return nullptr;
            }
            object->OwnerList = list;
            BindNewObject(object, kind, fieldName);
            object->ApplyZoom(ZoomFactor);
            object->UpdateLayout();
            if (!IsShapeKind(kind) && !IsHeaderOrFooter(object))
                object->show();
            object->SnapshotFlags();
            // A field placed in a cell of a report table shows the cell's data.
            if (kind == pkDatafield || kind == pkBarcode)
                if (TPrintTabelle* table = TPrintTabelle::Around(container))
                    table->AdoptField(static_cast<TDynDBSum*>(object), container);
            FillObjectCombo();
            return object;
        });
    }
    Creating = false;
    PlaceHandles();
    for (TMovePanel* h : Handles)
        if (h && h->isVisible())
            h->raise();
}

// ---- the object lists ----

void TObjectgenerator::FillObjectCombo()
{
    const QSignalBlocker block(ObjectCombo);
    ObjectCombo->clear();
    ComboObjects.clear();
    ListedForm = CurrentForm;
    if (!Project)
        return;
    auto add = [this](TDynPanel* object) {
        ObjectCombo->addItem(object->Name);
        ComboObjects.emplace_back(object);
    };
    std::function<void(TDynPanel*)> walk = [&](TDynPanel* container) {
        for (int i = 0; i < container->Children->Count(); ++i) {
            TDynPanel* child = container->Children->Panel(i);
            if (!child)
                continue;
            add(child);
            const Int32 code = child->KindInfo.Code;
            if (code != kcProject && code != kcRowColPanel)
                walk(child);
        }
    };
    add(Project);
    if (CurrentForm) {
        add(CurrentForm);
        walk(CurrentForm);
    }
    int selected = -1;
    for (size_t i = 0; i < ComboObjects.size(); ++i)
        if (ComboObjects[i] == SelectedObject)
            selected = static_cast<int>(i);
    ObjectCombo->setCurrentIndex(selected);
}

namespace {
// Whether a choice in the object lists is ignored: a stored-text grid is selected and its data
// sheet is shown.
bool ChoiceBlocked(const TObjectgenerator& d)
{
    return SelectedObject && SelectedObject->KindInfo.Code == kcSTTabelle && d.PropertyPages
           && d.PropertyPages->currentIndex() == 2;
}

// Makes a chosen object visible where it lives.
void Reveal(TObjectgenerator& d, TDynPanel* object)
{
    if (auto* form = dynamic_cast<TDynDBForm*>(object)) {
        if (d.Project && form->Tab)
            d.Project->PageControl->setCurrentWidget(form->Tab);
        return;
    }
    if (object == d.Project)
        return;
    // A header or footer shows only while it is switched on.
    if (IsHeaderOrFooter(object)) {
        if (TDynPanel* host = object->ContainerObject(); host && host->HasHeaderFooterOn(object->KindInfo.Code))
            object->show();
        return;
    }
    object->ShowUnlessHidden();
}
} // namespace

void TObjectgenerator::ChooseObject(int index)
{
    if (ChoiceBlocked(*this) || index < 0 || index >= static_cast<int>(ComboObjects.size()))
        return;
    TDynPanel* object = ComboObjects[size_t(index)];
    if (!object) {
        FillObjectCombo();
        return;
    }
    Reveal(*this, object);
    object->Select();
    ShowPropertyRows(object);
}

// ---- clipboard ----

void TObjectgenerator::CopyObject()
{
    TDynPanel* object = SelectedObject;
    if (!object || object == this || !object->KindInfo.CanCopy)
        return;
    Clipboard.Clear();
    try {
        TObjectList writer;
        writer.WriteEntry(Clipboard, object);
    } catch (const std::exception&) {
        Clipboard.Clear();
    }
}

void TObjectgenerator::CutObject()
{
    TDynPanel* object = SelectedObject;
    if (!object || object == this || !object->KindInfo.CanCopy || IsGridCell(object))
        return;
    HideAllHandles();
    CopyObject();
    if (Clipboard.Size() > 0)
        RemoveSelected(Texts(241)); // "Cut"
}

namespace {
TDynPanel* PasteRead(TObjectgenerator& d, TDYNProject* project, TDynMultiPanel* container, const QString& fileName);

// Paste from the clipboard (fileName empty) or Load object from a file: the object joins the
// container the selection lies in, at a quarter of its width and height.
void PasteInto(TObjectgenerator& d, const QString& fileName)
{
    TDYNProject* project = d.Project;
    if (!project)
        return;
    TDynPanel* from = SelectedObject;
    if (!from || from == project || from == &d)
        from = CurrentForm;
    while (from && from->KindInfo.Code != kcDBForm && from->KindInfo.Code != kcRichEdit)
        from = from->ContainerObject();
    if (!from)
        from = CurrentForm;
    auto* container = dynamic_cast<TDynMultiPanel*>(from);
    if (!container)
        return;
    d.History->Insert(container, Texts(fileName.isEmpty() ? 194 : 310), // "Paste", "Load object"
                      [&d, project, container, &fileName] { return PasteRead(d, project, container, fileName); });
    d.FillObjectCombo();
    d.PlaceHandles();
}

// Reads the clipboard or the file into the container; the object kept, or nil.
TDynPanel* PasteRead(TObjectgenerator& d, TDYNProject* project, TDynMultiPanel* container, const QString& fileName)
{
    TDynDBForm* const form = CurrentForm;
    TDynPanel* const reportBefore = form ? form->ReportTable : nullptr;
    const bool dataPagesBefore = form && form->DataPages;
    TDynPanel* const parentBefore = CurrentParent;
    TObjectList* const listBefore = CurrentList;
    d.HideAllHandles();
    Loading = true;
    if (form)
        form->hide();
    CurrentParent = container;
    CurrentList = container->Children.get();

    TObjectList loaded;
    bool read = true;
    if (fileName.isEmpty()) {
        try {
            d.Clipboard.SetPosition(0);
            if (TComponent* object = loaded.ReadEntry(d.Clipboard))
                loaded.AppendUnchecked(object);
        } catch (const std::exception&) {
            read = false;
        }
        if (!read)
            d.Clipboard.Clear();
    } else {
        read = loaded.LoadFromFile(fileName);
    }

    auto* object = loaded.Count() > 0 ? loaded.Panel(0) : nullptr;
    for (int i = loaded.Count() - 1; i >= 1; --i)
        DropLoaded(project, loaded.Items(i));
    loaded.UnlinkAll();

    bool kept = read && object;
    if (kept && !fileName.isEmpty())
        object->Title = fileName;
    auto* pastedForm = dynamic_cast<TDynDBForm*>(object);
    if (kept && pastedForm) {
        pastedForm->OwnerList = project->Children.get();
        CurrentForm = pastedForm;
    } else if (kept) {
        // A database label lies on a form of its own with nothing but header and footer; a
        // label form takes other objects only inside its label.
        const bool label = object->KindInfo.Code == kcDBEtikett;
        const bool onLabelForm = form && container == form && FormHoldsLabel(form);
        if (label ? !(form && container == form && FormTakesLabelSheet(form)) : onLabelForm) {
            TDialogs::Get().MessageDlg(Texts(211), TMsgDlgType::Warning, mbOK);
            kept = false;
            // Reading the label marked the form as a label form.
            if (form)
                form->DataPages = dataPagesBefore;
        } else if (reportBefore && form->ReportTable != reportBefore) {
            // A form holds one report table (also one inside a pasted container): the one it has
            // stays its report.
            form->ReportTable = reportBefore;
            form->ReportMode = true;
            TDialogs::Get().MessageDlg(Texts(211), TMsgDlgType::Warning, mbOK);
            kept = false;
        } else {
            container->Children->Add(object);
            object->OwnerList = container->Children.get();
            object->pleft = RoundHalfEven(container->pwidth / 4.0);
            object->ptop = RoundHalfEven(container->pheight / 4.0);
            object->ApplyZoom(ZoomFactor);
        }
    }
    if (!kept && object) {
        DropLoaded(project, object);
        object = nullptr;
        pastedForm = nullptr;
    }
    Loading = false;
    if (!object) {
        CurrentParent = parentBefore;
        CurrentList = listBefore;
        CurrentForm = form;
        if (form)
            form->show();
        return nullptr;
    }

    object->RebuildName();
    object->SetHint(object->Name);
    Modified = true;
    if (pastedForm) {
        pastedForm->SetObjectName(pastedForm->Name);
        if (form)
            form->show();
        // Its page comes to front; the project lays the form out and selects it.
        project->PageControl->setCurrentWidget(pastedForm->Tab);
        project->PageControl->show();
        pastedForm->CompletePendingLayout();
        pastedForm->Select();
        pastedForm->UpdateLayout();
    } else {
        if (form)
            form->show();
        object->UpdateLayout();
        TDynPanel::UpdateChildren(object);
        TDynPanel::ShowChildren(object, true);
        const Int32 code = object->KindInfo.Code;
        if (code != kcGraphik && !IsHeaderOrFooter(object) && object->StoredVisible)
            object->show();
        object->Select();
        if (CurrentForm)
            CurrentForm->UpdateLayout();
    }
    return object;
}
} // namespace

void TObjectgenerator::PasteObject()
{
    if (Clipboard.Size() == 0 || AllLocked) {
        Clipboard.Clear();
        return;
    }
    PasteInto(*this, QString());
}

// ---- delete ----

void TObjectgenerator::DeleteObject()
{
    RemoveSelected(Texts(37)); // "delete"
}

void TObjectgenerator::RemoveSelected(const QString& action)
{
    TDynPanel* object = SelectedObject;
    if (!Project || !object || object == this || object == Project || AllLocked)
        return;
    if (IsHeaderOrFooter(object) || IsGridCell(object))
        return;
    // A column or row of a grid is deleted from its grid.
    if (auto* line = dynamic_cast<TRoWColPanel*>(object)) {
        HideAllHandles();
        line->DeleteLine();
        Modified = true;
        FillObjectCombo();
        return;
    }
    if (TDynPanel* c = object->ContainerObject()) {
        const Int32 code = c->KindInfo.Code;
        if (code == kcPrintZeile || code == kcDBEtikett)
            return;
    }
    HideAllHandles();
    auto* form = dynamic_cast<TDynDBForm*>(object);
    if (form && Project->FormCount() <= 1) {
        // The only form goes with its project.
        DeleteProject();
        if (!Project) {
            Modified = false;
            if (Menu)
                Menu->EnableCaptions(false);
        }
        return;
    }
    // The object is freed: the undo history keeps its record and brings it back from there.
    History->Remove(object, action, [this, object, form] {
        Modified = true;
        if (form) {
            QTabWidget* pages = Project->PageControl;
            // Another page comes to front first; the project shows its form.
            pages->setCurrentIndex(pages->indexOf(form->Tab) == 0 ? 1 : 0);
            Loading = true;
            Project->Children->Unlink(form);
            QWidget* tab = form->Tab;
            if (CurrentForm == form)
                CurrentForm = nullptr;
            tab->hide();
            delete form;
            delete tab;
            Loading = false;
            Project->PageChanged();
            SelectedObject = nullptr;
            return;
        }
        if (CurrentForm && CurrentForm->ReportTable == object) {
            CurrentForm->ReportTable = nullptr;
            CurrentForm->ReportMode = false;
        }
        TDynPanel* container = object->ContainerObject();
        if (TObjectList* list = object->OwnerList)
            list->Unlink(object);
        const bool shape = object->KindInfo.Code == kcGraphik;
        delete object;
        if (shape && container)
            container->UpdateLayout();
        if (CurrentForm)
            CurrentForm->Select();
        else
            SelectedObject = nullptr;
    });
    HideAllHandles();
    FillObjectCombo();
    if (Menu)
        Menu->EnableCaptions(true);
}

// ---- the whole project ----

void TObjectgenerator::LockAll(bool locked)
{
    if (locked == AllLocked)
        return;
    AllLocked = locked;
    Modified = true;
    if (Project) {
        Project->pLock = locked;
        for (int i = 0; i < Project->FormCount(); ++i)
            if (TDynDBForm* form = Project->Form(i))
                LockChildren(form, locked);
    }
    if (locked)
        PendingKind = NoPendingKind;
    if (Menu)
        Menu->UpdateLockState();
    if (locked != PagesHidden)
        TogglePropertyPages(this);
    if (locked) {
        HideAllHandles();
        return;
    }
    // The selection may have changed while the rows were off: the rows and the object list
    // follow the object selected now.
    PreviousObject = nullptr;
    FillObjectCombo();
    ShowRows();
    PlaceHandles();
}

void TObjectgenerator::NewPaint()
{
    if (!CurrentForm)
        return;
    CurrentForm->UpdateLayout();
    TDynPanel::UpdateChildren(CurrentForm);
    CurrentForm->Repaint();
    FillObjectCombo();
}

void TObjectgenerator::PasteFromFile(const QString& fileName)
{
    if (AllLocked || fileName.isEmpty())
        return;
    PasteInto(*this, fileName);
}

// ---- undo and redo ----

void TObjectgenerator::ChangeBegins(TDynPanel* object, const QString& action)
{
    if (History)
        History->Begin(object, action);
}

void TObjectgenerator::ChangeEnds()
{
    if (History)
        History->End();
}

void TObjectgenerator::UndoStep()
{
    History->Undo();
}

void TObjectgenerator::RedoStep()
{
    History->Redo();
}

void TObjectgenerator::AfterHistoryStep(TDynPanel* focus)
{
    if (!Project)
        return;
    TDynPanel* show = focus ? focus : static_cast<TDynPanel*>(CurrentForm);
    if (!show && Project->FormCount() > 0)
        show = Project->Form(0);
    // The form the object lies on comes to front, as when its page is chosen.
    TDynDBForm* form = nullptr;
    for (TDynPanel* p = show; p && !form; p = p->ContainerObject())
        form = dynamic_cast<TDynDBForm*>(p);
    if (form && Project->PageControl->currentWidget() != form->Tab)
        Project->PageControl->setCurrentWidget(form->Tab);
    else if (form && (CurrentForm != form || form->NeedsLayout))
        Project->PageChanged();
    // The rows are built anew for the object selected now.
    SelectedObject = nullptr;
    PreviousObject = nullptr;
    if (show)
        show->Select();
    FillObjectCombo();
    ShowRows();
    PlaceHandles();
    RefreshValues();
}

void TObjectgenerator::MoveByKeys(int dx, int dy, bool resize)
{
    TDynPanel* o = SelectedObject;
    if (!Project || !o || o == this || o == Project || AllLocked || o->Locked() || o->KindInfo.Code == kcDBForm)
        return;
    // What the object lets the mouse do, the keys do.
    if (!(o->Interaction & (resize ? ibSizeWidth : ibMoveX)))
        dx = 0;
    if (!(o->Interaction & (resize ? ibSizeHeight : ibMoveY)))
        dy = 0;
    if (dx == 0 && dy == 0)
        return;
    History->Begin(o, Texts(resize ? 582 : 581), true); // "Resize", "Move"
    if (resize) {
        if (dx != 0)
            o->Setpwidth(o->pwidth + dx);
        if (dy != 0)
            o->Setpheight(o->pheight + dy);
    } else {
        if (dx != 0)
            o->Setpleft(o->pleft + dx);
        if (dy != 0)
            o->Setptop(o->ptop + dy);
    }
    Modified = true;
    History->End();
    PlaceHandles();
    RefreshValues();
}
