// The container: its children inside its record, zoom passed on, the target of new objects, and
// the mouse for placing the designer's pending kind and dragging the handles of its shapes.
#include "objects/DynMultiPanel.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/SurfaceShape.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "platform/MemoryStream.h"
#include "shell/Texts.h"

TDynMultiPanel::TDynMultiPanel(TComponent* owner, QWidget* parent) : TDynPanel(owner, parent) {}

// The plain constructor leaves the kind unset, so this factory constructs the object and then runs
// InitMultiPanelKind to make it the "MultiPanel" kind.
TDynMultiPanel* TDynMultiPanel::CreateMultiPanel(TComponent* owner, QWidget* parent)
{
    auto* p = new TDynMultiPanel(owner, parent);
    p->InitMultiPanelKind();
    return p;
}

// Sets the kind, the name (text 148 plus NumberText), the children list's name and the property
// set, and only then collects the property rows and lays the object out.
void TDynMultiPanel::InitMultiPanelKind()
{
    KindInfo = KindByCode(kcMultiPanel);
    Name = Texts(148) + NumberText;
    Children->ListName = Name + Texts(130);
    SetHint(QString());
    PropertySet = PropertySets::MultiPanel();
    CollectPropertyRows();
    UpdateLayout();
}

std::function<void(TDynMultiPanel*, const TDrawRect&)>& TDynMultiPanel::CreatePendingObject()
{
    // One function-local hook shared by every container; it stays an empty std::function until the
    // designer assigns it, and MouseUpLeft tests it before calling.
    static std::function<void(TDynMultiPanel*, const TDrawRect&)> hook;
    return hook;
}

// ---- record ----

void TDynMultiPanel::SaveToStream()
{
    // The base record goes first and the children follow in the same stream; LoadFromStream reads
    // them back in this order.
    TDynPanel::SaveToStream();
    Children->SaveToStream(Stream());
}

void TDynMultiPanel::LoadFromStream()
{
    TDynPanel::LoadFromStream();
    // The children are created inside this container; whoever was the current parent before
    // is it again afterwards, also when the children's records break off.
    TDynPanel* const previous = CurrentParent;
    CurrentParent = this;
    try {
        Children->LoadFromStream(Stream());
    } catch (...) {
        CurrentParent = previous;
        throw;
    }
    CurrentParent = previous;
}

// ---- zoom, selection, painting ----

void TDynMultiPanel::ApplyZoom(double factor)
{
    // The own geometry is zoomed before the children's, by the same factor.
    TDynPanel::ApplyZoom(factor);
    Children->ApplyZoomAll(factor);
}

// Makes this container the selection, its children the current list and itself the current parent,
// so objects created next land inside it.
void TDynMultiPanel::Activate()
{
    SelectedObject = this;
    CurrentList = Children.get();
    CurrentParent = this;
}

void TDynMultiPanel::Repaint()
{
    TDynPanel::Repaint();
}

// ---- mouse ----

TDynPanel* TDynMultiPanel::FindShapeAt(int x, int y)
{
    // HandleCode is handed to FindSurfaceShape; the later Begin/Move/EndHandleDrag calls use the
    // same code.
    return FindSurfaceShape(*Children, x, y, HandleCode);
}

// A plain container ignores the notice; grids override it.
void TDynMultiPanel::CellClicked(TDynPanel*, TDynPanel*) {}

// Only a grid cell whose Host is also its containing object forwards clicks; any other object
// handles them itself.
TDynMultiPanel* TDynMultiPanel::GridOfCell(int x, int y)
{
    if (!IsGridCell)
        return nullptr;
    auto* grid = dynamic_cast<TDynMultiPanel*>(Host);
    if (!grid || grid != ContainerObject())
        return nullptr;
    // The right edge of a cell sizes the cell's column; everything else belongs to the grid.
    if (HitResizeEdge(x, y) && OnWidthEdge)
        return nullptr;
    return grid;
}

void TDynMultiPanel::ShowRubberBand()
{
    if (creatingPending_) {
        if (PendingKind == pkLine) {
            Background->SetRubberBand(QRect(QPoint(DrawRect.X1, DrawRect.Y1), QPoint(DrawRect.X2, DrawRect.Y2)), true);
            return;
        }
        // A circle's band is forced square by its width: Left 10, Right 50, Top 20 gives Bottom
        // 60.
        TDrawRect r = NormalizeRect(DrawRect);
        if (PendingKind == pkCircle)
            r.Bottom = r.Top + (r.Right - r.Left);
        Background->SetRubberBand(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
    } else if (draggedShape_) {
        const auto* shape = dynamic_cast<const TSurfaceShape*>(draggedShape_.data());
        // End-point handles (code 1) and line shapes show the band as a line between the two
        // corners rather than a rectangle.
        if (HandleCode == 1 || (shape && shape->IsLine())) {
            Background->SetRubberBand(QRect(QPoint(DrawRect.X1, DrawRect.Y1), QPoint(DrawRect.X2, DrawRect.Y2)), true);
            return;
        }
        const TDrawRect r = NormalizeRect(DrawRect);
        Background->SetRubberBand(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
    }
}

void TDynMultiPanel::MouseDownLeft(int x, int y, QPoint screen)
{
    // Per-press state is cleared first, so a press never inherits forwarding, dragging or
    // placement from the previous one.
    forwardedTo_ = nullptr;
    draggedShape_ = nullptr;
    creatingPending_ = false;
    if (PendingKind != NoPendingKind) {
        if (SelectedObject != this)
            Select();
        // Both corners at the mouse; the widget keeps the mouse until the button is released.
        DrawRect = TDrawRect{x, y, x, y, x, y, x, y};
        creatingPending_ = true;
    } else {
        TDynPanel* shape = FindShapeAt(x, y);
        if (!shape || shape->Locked()) {
            // A free or locked spot on a grid cell goes to its grid in the grid's coordinates;
            // forwardedTo_ is set before the call, so later moves and the release follow it.
            if (TDynMultiPanel* grid = GridOfCell(x, y)) {
                grid->CellClicked(this, SelectedObject);
                forwardedTo_ = grid;
                const QPoint p = mapTo(grid, QPoint(x, y));
                grid->MouseDownLeft(p.x(), p.y(), screen);
            } else {
                TDynPanel::MouseDownLeft(x, y, screen);
            }
            // Returning here skips the pen setup below, so RubberActive stays false for plain and
            // forwarded clicks.
            return;
        }
        draggedShape_ = shape;
        // Both corner pairs start at the shape's bounds; lastMouse_ is the reference for the move
        // deltas.
        DrawRect = TDrawRect{shape->Left(), shape->Top(), shape->Left() + shape->Width(), shape->Top() + shape->Height(),
                             shape->Left(), shape->Top(), shape->Left() + shape->Width(), shape->Top() + shape->Height()};
        if (auto* surfaceShape = dynamic_cast<TSurfaceShape*>(shape))
            surfaceShape->BeginHandleDrag(HandleCode);
        lastMouse_ = QPoint(x, y);
    }
    TCanvas& c = Background->Canvas();
    c.Pen.Width = 1;
    c.Pen.Color = clRed;
    c.Pen.Style = psDashDotDot;
    RubberActive = true;
}

void TDynMultiPanel::MouseMoved(int x, int y, QPoint screen, Qt::MouseButtons buttons)
{
    if (forwardedTo_) {
        const QPoint p = mapTo(forwardedTo_, QPoint(x, y));
        forwardedTo_->MouseMoved(p.x(), p.y(), screen, buttons);
        return;
    }
    // During a placement the first corner stays anchored and only the second follows the mouse.
    if (RubberActive && creatingPending_) {
        DrawRect.X2 = x;
        DrawRect.Y2 = y;
        ShowRubberBand();
        return;
    }
    // The handle moves by the delta since the last move: last (10,10), now (13,8) calls MoveHandle
    // with 3 and -2. A shape that was locked or moved to another container falls through to the
    // base handling.
    if (RubberActive && draggedShape_ && draggedShape_->Container == this && !draggedShape_->Locked()) {
        if (auto* shape = dynamic_cast<TSurfaceShape*>(draggedShape_.data()))
            shape->MoveHandle(HandleCode, x - lastMouse_.x(), y - lastMouse_.y());
        ShowRubberBand();
        lastMouse_ = QPoint(x, y);
        return;
    }
    TDynPanel::MouseMoved(x, y, screen, buttons);
}

void TDynMultiPanel::MouseUpLeft(int x, int y, QPoint screen)
{
    if (forwardedTo_) {
        // The member is cleared before the call, and the local QPointer keeps the target for it.
        QPointer<TDynMultiPanel> grid = forwardedTo_;
        forwardedTo_ = nullptr;
        const QPoint p = mapTo(grid, QPoint(x, y));
        grid->MouseUpLeft(p.x(), p.y(), screen);
        return;
    }
    if (RubberActive && creatingPending_) {
        creatingPending_ = false;
        RubberActive = false;
        // A line keeps its corners as drawn; its bounds are normalized all the same.
        const TDrawRect normalized = NormalizeRect(DrawRect);
        if (PendingKind == pkLine) {
            DrawRect.Left = normalized.Left;
            DrawRect.Top = normalized.Top;
            DrawRect.Right = normalized.Right;
            DrawRect.Bottom = normalized.Bottom;
        } else {
            DrawRect = normalized;
        }
        Background->SetRubberBand(std::nullopt);
        Repaint();
        // The hook receives a copy of the rectangle, and PendingKind is reset only after it
        // returns.
        const TDrawRect rect = DrawRect;
        if (PendingKind != NoPendingKind)
            if (const auto& create = CreatePendingObject())
                create(this, rect);
        PendingKind = NoPendingKind;
        return;
    }
    if (RubberActive && draggedShape_) {
        QPointer<TDynPanel> shape = draggedShape_;
        draggedShape_ = nullptr;
        RubberActive = false;
        Background->SetRubberBand(std::nullopt);
        // A shape that is no surface shape is only selected; one deleted during the drag leaves
        // the QPointer null and is skipped.
        if (auto* surfaceShape = dynamic_cast<TSurfaceShape*>(shape.data())) {
            // The whole drag is one change of the shape: "Move" by its middle, else "Resize".
            const TChangeScope change(shape.data(), Texts(HandleCode == 2 ? 581 : 582));
            surfaceShape->EndHandleDrag(HandleCode); // takes the geometry when it changed, selects
        } else if (shape)
            shape->Select();
        return;
    }
    // Neither a placement nor a drag: the base handles the release, then the band is marked
    // inactive.
    TDynPanel::MouseUpLeft(x, y, screen);
    RubberActive = false;
}

namespace {
// The multi-panel's record is not closed: its complete routines are its own save and load.
TKindEntry MultiPanelEntry()
{
    TKindEntry e = PanelKind<TDynMultiPanel>(
        kcMultiPanel, [](TDynMultiPanel& o) { o.SaveToStream(); }, [](TDynMultiPanel& o) { o.LoadFromStream(); });
    // The entry's Create is replaced so that objects made through the registry get the kind set up
    // by CreateMultiPanel; the std::any argument is ignored.
    e.Create = [](TComponent* owner, QWidget* parent, const std::any&) -> TComponent* {
        return TDynMultiPanel::CreateMultiPanel(owner, parent);
    };
    return e;
}
// The registrar is a namespace-scope object, so the entry is registered during static
// initialisation of this file.
const TKindRegistrar MultiPanelKind(MultiPanelEntry());
} // namespace
