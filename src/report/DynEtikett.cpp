/*
 * Implements the label that a label form repeats over each printed page, and the two grey handles
 * beside it that set its horizontal and vertical gaps. Dragging a handle turns its pixel distance
 * from the label into a logical gap; SetGaps stores that gap on the label and places both handles
 * again. For output, TakeRunStart fixes the step and the start from the label's logical size and
 * gaps. OnePage then places copies row by row, using one record of the data source per copy, and
 * ReturnToStart puts the label back where the design had it. CountPages, PrintPage and PrintAll
 * all rewind the shared data source and walk it page by page through OnePage.
 */
#include "report/DynEtikett.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/DynDBForm.h"
#include "objects/KindRegistry.h"
#include "objects/PageOutput.h"
#include "objects/PropertySet.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "report/DynDBSum.h"
#include "report/EtikettenTabelle.h"
#include "shell/Variable.h"
#include <algorithm>
#include <cmath>

namespace {
TPropertySet LabelRows()
{
    return MakePropertySet({5, 6, 7, 8, 9, 30, 33, 34, 44, 70, 71, 72, 73, 74, 88, 90});
}

// Each handle shows only one property row: GapRowHorz for the right handle, GapRowVert for the
// lower one.
constexpr int GapRowHorz = 7, GapRowVert = 8;
// A label can be moved and sized in both directions; a handle only moves along its own axis.
constexpr quint8 LabelInteraction = ibMoveX | ibMoveY | ibSizeWidth | ibSizeHeight | ibReport;
} // namespace

// ---- the gap handles ----

THilfsEtikett::THilfsEtikett(TDynEtikett* label, QWidget* parent, bool horizontal)
    : TDynPanel(nullptr, parent), Label(label), Horizontal(horizontal)
{
    // The handle takes its kind from its direction and is made without an owner; the label's
    // destructor deletes it.
    KindInfo = KindByCode(horizontal ? kcDBHilfsEtikettHorz : kcDBHilfsEtikettVert);
    Name = KindInfo.Name;
    // Only movement along the gap's axis: the right handle moves in x, the lower one in y.
    Interaction = horizontal ? ibMoveX : ibMoveY;
    PropertySet = MakePropertySet({horizontal ? GapRowHorz : GapRowVert});
    CollectPropertyRows();
    // No border, so the silver block has exactly the label's size once PlaceHandles sets its
    // bounds.
    BorderWidth = BorderPixels = PreviousBorderPixels = 0;
    BackColor = clSilver;
    TPanel::SetColor(clSilver);
    SetCaption(QString());
}

void THilfsEtikett::MouseDownLeft(int x, int y, QPoint)
{
    // A locked label keeps its gaps.
    SetpLock(Label && Label->Locked());
    // The lock is copied from the label on every press, so a handle follows the label's lock as it
    // stands at that moment.
    if (Locked())
        return;
    BeginDragMove(x, y);
    // The label's rows show both gaps; a handle is no object of the project to select.
    if (Label)
        Label->SelectOnClick();
}

void THilfsEtikett::MouseMoved(int x, int y, QPoint, Qt::MouseButtons)
{
    // Only a drag that MouseDownLeft started on an unlocked handle moves it.
    if (!Moving || Locked())
        return;
    // The drag changes the label's gap: one step of the undo history, kept with the label.
    if (!changing_ && (x != DragStartX || y != DragStartY) && Label) {
        // The undo step is opened once, on the first movement away from the drag's start, and only
        // when a designer exists; changing_ then makes MouseUpLeft close exactly that one step. A
        // click without movement opens none.
        if (auto* d = Designer()) {
            changing_ = true;
            d->ChangeBegins(Label, Texts(581)); // "Move"
        }
    }
    DragMoveTo(x, y);
}

void THilfsEtikett::MouseUpLeft(int, int, QPoint)
{
    // Whether the handle really moved is judged before EndDragMove ends the drag.
    const bool moved = Moving && (Left() != StartLeft || Top() != StartTop);
    if (Moving)
        EndDragMove();
    Moving = Resizing = false;
    if (moved)
        Modified = true;
    // Closes the undo step that MouseMoved opened, if it opened one.
    if (changing_) {
        changing_ = false;
        if (auto* d = Designer())
            d->ChangeEnds();
    }
}

void THilfsEtikett::MoveTo(int x, int y)
{
    // Every move recomputes the gap from the handle's distance to the label's far edge. For
    // example, label Left 20, Width 100 and handle Left 140 give a PixelGap of 20, and at zoom 2.0
    // a logical Gap of 10. A zero or negative zoom counts as 1.0.
    TDynPanel::MoveTo(x, y);
    if (!Label)
        return;
    const double zoom = ZoomFactor > 0 ? ZoomFactor : 1.0;
    PixelGap = Horizontal ? Left() - Label->Left() - Label->Width() : Top() - Label->Top() - Label->Height();
    Gap = RoundHalfEven(PixelGap / zoom);
    if (auto* d = Designer())
        d->RefreshDesigner();
}

void THilfsEtikett::EndDragMove()
{
    TDynPanel::EndDragMove();
    if (!Label)
        return;
    // The dropped handle's gap goes to the label for its own axis only; the other gap is kept.
    // SetGaps then places both handles from the rounded logical gap, so the handle snaps to where
    // that gap prints.
    if (Horizontal)
        Label->SetGaps(Gap, Label->GapY);
    else
        Label->SetGaps(Label->GapX, Gap);
    Label->LeftChanged = TakeChangedFlags();
    if (auto* d = Designer())
        d->RefreshDesigner();
}

// ---- the label ----

TDynEtikett::TDynEtikett(TComponent* owner, QWidget* parent) : TDynRichEdit(owner, parent)
{
    KindInfo = KindByCode(kcDBEtikett);
    RebuildName();
    SetHint(Name);
    Interaction = LabelInteraction;
    // The rows "Save" and "Save as" are there for a label read from a file too: the catalogue
    // is reached through the designer whenever a row is added.
    PropertySet = LabelRows();
    CollectPropertyRows();
    // Handles are made only when there is a parent widget to show them on; every later use checks
    // them for null.
    if (parent) {
        HandleRight = new THilfsEtikett(this, parent, true);
        HandleBelow = new THilfsEtikett(this, parent, false);
    }
    // A new label on a form that already has a data source is bound to it at once; while loading,
    // no binding is done here.
    if (!Loading)
        if (TDynDBForm* form = Form(); form && form->DataSource)
            BindDataSource(form->DataSource);
}

TDynEtikett::~TDynEtikett()
{
    // QPointer yields null for a handle that is already destroyed, and deleting null does nothing.
    delete HandleRight.data();
    delete HandleBelow.data();
}

TDynDBForm* TDynEtikett::Form() const
{
    // Null when the label's container is not a database form.
    return dynamic_cast<TDynDBForm*>(ContainerObject());
}

TDynEtikett* TDynEtikett::PlaceOnForm(TDynDBForm* form, const TSheetGeometry& sheet)
{
    if (!form)
        return nullptr;
    // The margins of the sheet's usable area, in printer dots like the printer's own.
    const double dotsX = PrinterDpiX / double(TScreen::PixelsPerInch());
    const double dotsY = PrinterDpiY / double(TScreen::PixelsPerInch());
    TRect m = PrintMargins;
    // Each margin is at least the printer's own.
    m.Left = std::max<Int32>(PrintMargins.Left, RoundHalfEven(sheet.Left * dotsX));
    m.Top = std::max<Int32>(PrintMargins.Top, RoundHalfEven(sheet.Top * dotsY));
    if (sheet.Horizontal)
        m.Right = std::max<Int32>(PrintMargins.Right, PageWidthDots - m.Left - RoundHalfEven(*sheet.Horizontal * dotsX));
    if (sheet.Vertical)
        m.Bottom = std::max<Int32>(PrintMargins.Bottom, PageHeightDots - m.Top - RoundHalfEven(*sheet.Vertical * dotsY));
    form->SetPageGeometry(m);

    // The form is both owner and parent, so the constructor also makes both handles; the label is
    // then added to the form's children here.
    auto* label = new TDynEtikett(form, form);
    form->Children->Add(label);
    label->OwnerList = form->Children.get();
    // The label stands at the content frame's top left, with the sheet's logical size. ApplyZoom
    // then derives the pixel gaps and places the handles.
    const TRect area = form->ContentFrame->LogicalRect();
    label->pleft = area.Left;
    label->ptop = area.Top;
    label->pwidth = sheet.Width;
    label->pheight = sheet.Height;
    label->GapX = sheet.GapX;
    label->GapY = sheet.GapY;
    label->ApplyZoom(ZoomFactor);
    label->LeftChanged = true;
    label->UpdateLayout();
    form->DataPages = true;
    return label;
}

void TDynEtikett::SetGaps(Int32 gapX, Int32 gapY)
{
    // Stores the logical gaps and derives the pixel gaps: GapX 15 at zoom 1.5 gives 22.5, which
    // rounds half to even to 22.
    GapX = gapX;
    GapY = gapY;
    PixelGapX = RoundHalfEven(GapX * ZoomFactor);
    PixelGapY = RoundHalfEven(GapY * ZoomFactor);
    PlaceHandles();
}

void TDynEtikett::SetExtraA(Int32 value)
{
    // Each of these two setters changes one gap and keeps the other.
    SetGaps(value, GapY);
}

void TDynEtikett::SetExtraB(Int32 value)
{
    SetGaps(GapX, value);
}

void TDynEtikett::PlaceHandles()
{
    // The right handle stands the pixel gap beyond the label's right edge, and the lower one the
    // gap below its bottom edge; each has the label's own size.
    if (HandleRight) {
        HandleRight->Gap = GapX;
        HandleRight->PixelGap = PixelGapX;
        HandleRight->SetBounds(PixelGapX + Width() + Left(), Top(), Width(), Height());
    }
    if (HandleBelow) {
        HandleBelow->Gap = GapY;
        HandleBelow->PixelGap = PixelGapY;
        HandleBelow->SetBounds(Left(), PixelGapY + Height() + Top(), Width(), Height());
    }
    for (THilfsEtikett* h : {HandleRight.data(), HandleBelow.data()}) {
        if (!h)
            continue;
        h->StoreLogicalBounds();
        h->UpdateFrameRects();
        h->Repaint();
        // A handle is visible only while the label is visible and nothing is being read. lower()
        // puts a visible handle beneath its sibling widgets.
        h->setVisible(Visible() && !Loading);
        if (h->Visible())
            h->lower();
    }
}

void TDynEtikett::UpdateLayout()
{
    // While loading, layout waits until the record is complete.
    if (Loading)
        return;
    TDynRichEdit::UpdateLayout();
    PlaceHandles();
}

void TDynEtikett::EndDragMove()
{
    TDynRichEdit::EndDragMove();
    PlaceHandles();
}

void TDynEtikett::ApplyZoom(double factor)
{
    TDynRichEdit::ApplyZoom(factor);
    // Zoom keeps the logical gaps and recomputes only the pixel ones.
    PixelGapY = RoundHalfEven(factor * GapY);
    PixelGapX = RoundHalfEven(factor * GapX);
    PlaceHandles();
}

void TDynEtikett::SetpLock(bool value)
{
    TDynRichEdit::SetpLock(value);
    for (THilfsEtikett* h : {HandleRight.data(), HandleBelow.data()})
        if (h)
            h->SetpLock(value);
}

void TDynEtikett::setVisible(bool visible)
{
    TDynRichEdit::setVisible(visible);
    for (THilfsEtikett* h : {HandleRight.data(), HandleBelow.data()})
        if (h)
            h->setVisible(visible && !Loading);
}

void TDynEtikett::ToggleVisible()
{
    // After the toggle, PlaceHandles sets the handles' visibility from the label's new state.
    TDynRichEdit::ToggleVisible();
    PlaceHandles();
}

// ---- the catalogue ----

void TDynEtikett::AddCatalogueRowIfNew(const QString& titleBefore)
{
    // No catalogue row is added when the save kept the title or left it untitled or empty.
    // Otherwise a row with the label's logical size is added, unless the catalogue already lists
    // that title.
    if (Title == titleBefore || Title == TitleUntitled || Title.isEmpty())
        return;
    if (TEtikettenTabelle* catalogue = TEtikettenTabelle::Designers(); catalogue && catalogue->FindFile(Title) < 0)
        catalogue->AddLabelRow(Title, pwidth, pheight);
}

void TDynEtikett::SaveObject()
{
    const QString before = Title;
    TDynRichEdit::SaveObject();
    AddCatalogueRowIfNew(before);
}

void TDynEtikett::SaveObjectAs()
{
    const QString before = Title;
    TDynRichEdit::SaveObjectAs();
    AddCatalogueRowIfNew(before);
}

void TDynEtikett::InsertIntoCurrentList()
{
    if (CurrentList) {
        CurrentList->Add(this);
        OwnerList = CurrentList;
    }
    // Unlike the save path, the title is not compared with an earlier one here; only the
    // catalogue's lookup keeps the row from being doubled.
    if (TEtikettenTabelle* catalogue = TEtikettenTabelle::Designers(); catalogue && catalogue->FindFile(Title) < 0)
        catalogue->AddLabelRow(Title, pwidth, pheight);
    LeftChanged = true;
    UpdateLayout();
    ShowUnlessHidden();
}

// ---- record ----

void TDynEtikett::SaveToStream()
{
    TDynRichEdit::SaveToStream();
    // The gaps follow the content-host record in this order, and LoadFromStream reads them back in
    // the same order.
    WriteFieldValue<Int32>(GapX);
    WriteFieldValue<Int32>(GapY);
}

void TDynEtikett::LoadFromStream()
{
    TDynRichEdit::LoadFromStream();
    // The gaps are read into locals and checked first, so a gap beyond MaxStoredExtent in either
    // direction throws EStreamError and leaves the label's gaps unchanged.
    Int32 gapX = 0, gapY = 0;
    ReadFieldValue(gapX);
    ReadFieldValue(gapY);
    if (std::abs(gapX) > MaxStoredExtent || std::abs(gapY) > MaxStoredExtent)
        throw EStreamError("a label gap beyond the page");
    GapX = gapX;
    GapY = gapY;
    PixelGapX = RoundHalfEven(GapX * ZoomFactor);
    PixelGapY = RoundHalfEven(GapY * ZoomFactor);
    PlaceHandles();
    // A label read onto a form makes that form print label pages, as PlaceOnForm does for a new
    // label.
    if (TDynDBForm* form = Form())
        form->DataPages = true;
    LeftChanged = true;
}

// ---- printing ----

TCloneDataSource* TDynEtikett::Source()
{
    // The label's own source wins over the form's; the result is null when neither exists.
    if (DataSource)
        return DataSource;
    const TDynDBForm* form = Form();
    return form ? form->DataSource : nullptr;
}

void TDynEtikett::TakeRunStart()
{
    // A gap that makes copies overlap still steps forward.
    StepX = std::max<Int32>(1, pwidth + GapX);
    // For example, a height of 200 with GapY -250 gives -50, which is raised to 1.
    StepY = std::max<Int32>(1, pheight + GapY);
    // The run starts where the design placed the label. OnePage moves pleft and ptop, and
    // ReturnToStart restores them from these values.
    StartX = pleft;
    StartY = ptop;
}

void TDynEtikett::ReturnToStart()
{
    pleft = StartX;
    ptop = StartY;
    SetBounds(RoundHalfEven(StartX * ZoomFactor), RoundHalfEven(StartY * ZoomFactor), Width(), Height());
}

TPoint TDynEtikett::AreaEnd() const
{
    const TDynDBForm* form = Form();
    // Without a form the area is one copy's size, so each page holds a single copy.
    if (!form)
        return {StartX + pwidth, StartY + pheight};
    const TRect area = form->ContentFrame->LogicalRect();
    return {area.Right, area.Bottom};
}

void TDynEtikett::SetRecordCounters(TDynPanel* container, int position)
{
    // Walks every child depth first, including those inside nested containers, and gives each
    // record-counter field the source's position.
    for (int i = 0; i < container->Children->Count(); ++i) {
        TDynPanel* child = container->Children->Panel(i);
        if (!child)
            continue;
        if (auto* field = dynamic_cast<TDynDBSum*>(child); field && field->Function() == sfRecordCounter)
            field->Value = QVariant::fromValue<qlonglong>(position);
        SetRecordCounters(child, position);
    }
}

int TDynEtikett::OnePage(TCanvas* canvas, std::vector<TPoint>* positions)
{
    TCloneDataSource* source = Source();
    if (!source || !source->DataSet)
        return 0;
    TDataSet* data = source->DataSet;
    const TPoint end = AreaEnd();
    int placed = 0;
    // With StartX 10, width 200, StepX 210 and end.X 650, copies stand at x 10, 220 and 430. The
    // next x, 640, would end at 840, so the row wraps to x 10 and y grows by StepY. When that row
    // would end past end.Y, the page is full and the record is left unused.
    Int32 x = StartX, y = StartY;
    // The first copy stands at the start; every further one where it fits whole (it may end on
    // the area's edge).
    while (!data->Eof()) {
        if (placed > 0) {
            x += StepX;
            if (x + pwidth > end.X) {
                x = StartX;
                y += StepY;
                if (y + pheight > end.Y)
                    break;
            }
        }
        pleft = x;
        ptop = y;
        if (positions)
            positions->push_back({x, y});
        // With a canvas, each copy gets its record counters and is painted before the source moves
        // on. Without one, the source only steps on, so the same loop serves counting and layout.
        if (canvas) {
            SetRecordCounters(this, source->Position);
            TDynRichEdit::PaintTo(*canvas);
            source->MoveNext();
        } else {
            source->StepNext();
        }
        ++placed;
    }
    // RecordCounter grows by one per call, whether or not any copy was placed.
    if (TDynDBForm* form = Form())
        form->RecordCounter += 1;
    ReturnToStart();
    return placed;
}

Int32 TDynEtikett::CountPages()
{
    TCloneDataSource* source = Source();
    Int32 pages = 0;
    if (source && source->DataSet) {
        // Counting starts from a rewound source and ends with MoveFirst, so the caller finds the
        // source at its first record.
        source->Rewind();
        while (!source->DataSet->Eof() && OnePage(nullptr) > 0)
            ++pages;
        source->MoveFirst();
    }
    // The stored and returned value is the last page index, not the count. For example, 25 records
    // at 10 per page give 3 pages and return 2; no records return 0.
    LastPageIndex = std::max<Int32>(0, pages - 1);
    if (TDynDBForm* form = Form())
        form->LastRecordIndex = LastPageIndex;
    return LastPageIndex;
}

std::vector<TPoint> TDynEtikett::FirstPageLayout()
{
    std::vector<TPoint> positions;
    TCloneDataSource* source = Source();
    if (!source || !source->DataSet)
        return positions;
    // The step and start are taken here, so the layout needs no earlier run.
    TakeRunStart();
    source->Rewind();
    OnePage(nullptr, &positions);
    source->MoveFirst();
    return positions;
}

void TDynEtikett::PrintPage(TCanvas& canvas, Int32 page)
{
    TCloneDataSource* source = Source();
    if (!source || !source->DataSet)
        return;
    source->Rewind();
    // Earlier pages are skipped by counting passes over them; if the records end first, the
    // painted page holds what is left, possibly nothing.
    for (Int32 p = 0; p < page && !source->DataSet->Eof(); ++p)
        if (OnePage(nullptr) == 0)
            break;
    // The fields read the record the page starts with.
    source->NotifyLinked(0);
    OnePage(&canvas);
}

TCanvas* TDynEtikett::NextPage(TCanvas& canvas)
{
    // A printer gets a new sheet and returns its canvas. Otherwise the form's output supplies a
    // fresh page surface; without one the result is null, and the run stops.
    if (canvas.IsPrinter()) {
        TPrinter::Get().NewPage();
        return TPrinter::Get().Canvas();
    }
    TDynDBForm* form = Form();
    return form && form->Output ? form->Output->FreshPage() : nullptr;
}

Int32 TDynEtikett::PrintAll(TCanvas& canvas)
{
    TCloneDataSource* source = Source();
    if (!source || !source->DataSet)
        return 0;
    TDynDBForm* form = Form();
    // The first record, with the data event that makes the fields read it.
    source->MoveFirst();
    TCanvas* target = &canvas;
    Int32 page = 0;
    while (!source->DataSet->Eof()) {
        // The first page uses the given canvas; a missing next page ends the run.
        if (page > 0 && !(target = NextPage(*target)))
            break;
        if (form)
            form->PageIndex = page;
        // A page that placed nothing ends the run, and so does a progress callback that returns
        // false.
        if (OnePage(target) == 0)
            break;
        ++page;
        if (form && form->RunProgress && !form->RunProgress(source->Position, page))
            break;
    }
    // As in CountPages, the stored value is the last page index, while the value returned here is
    // the page count.
    LastPageIndex = std::max<Int32>(0, page - 1);
    if (form) {
        form->LastRecordIndex = LastPageIndex;
        form->PageIndex = 0;
    }
    return page;
}

void TDynEtikett::PaintTo(TCanvas& canvas)
{
    // Copies are printed only when painting for output onto a surface other than the label's own.
    // In the designer, or without an active data set, the label paints once as designed.
    TCloneDataSource* source = PaintingForOutput && !IsOwnSurface(canvas) ? Source() : nullptr;
    if (!source || !source->DataSet || !source->DataSet->Active()) {
        TDynRichEdit::PaintTo(canvas);
        PlaceHandles();
        return;
    }
    TakeRunStart();
    TDynDBForm* form = Form();
    if (form && form->Output) {
        // The page count is renewed only when the output asks for it; the form then learns the
        // last page index for its page labels.
        if (form->Output->RecountNeeded()) {
            CountPages();
            form->Output->SetRecountNeeded(false);
        }
        form->LastRecordIndex = LastPageIndex;
        form->Output->UpdatePageLabels();
    }
    // Prints either every page in turn or just the form's current page, which is the first page
    // when there is no form.
    if (PrintAllPages)
        PrintAll(canvas);
    else
        PrintPage(canvas, form ? form->PageIndex : 0);
    ReturnToStart();
    ShowUnlessHidden();
}

namespace {
// The label's record is closed after its gaps.
const TKindRegistrar EtikettKind(PanelKind<TDynEtikett>(
    kcDBEtikett,
    [](TDynEtikett& o) {
        o.SaveToStream();
        o.CloseRecord();
    },
    [](TDynEtikett& o) { o.LoadFromStream(); }));
} // namespace
