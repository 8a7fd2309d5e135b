/*
 * A designer panel that keeps its position and size in logical units (pleft, ptop, pwidth,
 * pheight) and shows them in pixels scaled by the shared ZoomFactor. A left press starts a resize
 * when it lands in the right or bottom edge zone, and a move otherwise. Mouse moves then drag or
 * resize the panel, or just update the hover cursor. The release ends the action, snaps the panel
 * to the grid, writes the logical values back and refreshes the designer. The Interaction bits
 * decide which axes may move or be sized and whether snapping applies; a locked panel ignores the
 * mouse.
 */
#include "objects/DYNSimpelPanel.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "shell/Variable.h"
#include <QMouseEvent>

TDYNSimpelPanel::TDYNSimpelPanel(TComponent* owner, QWidget* parent) : TSimpelPanel(owner, parent)
{
    Container = parent;
    // One counter shared by all panels, so each panel gets the next number, starting at 1.
    static Int32 lastIdentity = 0;
    IdentityNumber = ++lastIdentity;
    hide();
    PendingKind = NoPendingKind;
    ContentFrame = std::make_unique<TRahmenRect>(this);
    OuterFrame = std::make_unique<TRahmenRect>(this);
    BorderFrame = std::make_unique<TRahmenRect>(this);
    Background = new TBImage(this);
    BorderWidth = 2;
    // The two logical border units scaled to pixels; for example, a zoom of 1.5 gives 3.
    BorderPixels = RoundHalfEven(2 * ZoomFactor);
    PreviousBorderPixels = 2;
    BorderSides = 4;
    VAlign = HAlign = 0;
    EdgeZoneX = EdgeZoneY = 4;
    Interaction = ibAll;
    SetLocked(false);
    PreferredWidth = Width();
    PreferredHeight = Height();
    // The font size divided by the zoom; for example, size 12 at zoom 1.5 gives 8.
    LogicalFontSize = RoundHalfEven(Font().Size() / ZoomFactor);
    ReportPosition = true;
    setMouseTracking(true);
}

TDYNSimpelPanel::~TDYNSimpelPanel()
{
    PropertyRows.Clear();
}

Int32 TDYNSimpelPanel::ToLogical(int pixels)
{
    return RoundHalfEven(pixels / ZoomFactor);
}

int TDYNSimpelPanel::ToPixels(Int32 logical)
{
    return RoundHalfEven(logical * ZoomFactor);
}

bool TDYNSimpelPanel::HitResizeEdge(int x, int y)
{
    // During a resize the edges found at the press are kept and not recomputed.
    if (Resizing)
        return true;
    if (!(Interaction & (ibSizeWidth | ibSizeHeight)))
        return false;
    OnWidthEdge = OnHeightEdge = false;
    const int w = Width(), h = Height(), e = EdgeZoneX;
    // With w=100, h=50 and e=4: the bottom edge is y>46 with x<92; the right edge is x>=96 with
    // y<42; the corner is x>=92 with y>=42 and sets both edges. A point such as (50,44) hits none
    // of them.
    if (x < w - e - 4 && y > h - e) {
        OnHeightEdge = Interaction & ibSizeHeight;
    } else if (x >= w - e && y < h - e - 4) {
        OnWidthEdge = Interaction & ibSizeWidth;
    } else if (x >= w - e - 4 && y >= h - e - 4) {
        OnWidthEdge = Interaction & ibSizeWidth;
        OnHeightEdge = Interaction & ibSizeHeight;
    }
    return OnWidthEdge || OnHeightEdge;
}

void TDYNSimpelPanel::UpdateHoverCursor(int x, int y)
{
    if (HitResizeEdge(x, y)) {
        if (OnWidthEdge && OnHeightEdge)
            setCursor(Qt::SizeFDiagCursor);
        else if (OnWidthEdge)
            setCursor(Qt::SizeHorCursor);
        else
            setCursor(Qt::SizeVerCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void TDYNSimpelPanel::BeginMove(int x, int y)
{
    DragStartX = x;
    DragStartY = y;
    StartTop = Top();
    StartLeft = Left();
    Centered = false;
    Moving = true;
    Moved = false;
}

void TDYNSimpelPanel::MoveTo(int x, int y)
{
    // Handles are hidden once, at the first real movement; a press and release without movement
    // leaves them in place.
    if (!Moved && (x != DragStartX || y != DragStartY)) {
        if (auto* d = Designer())
            d->HideHandles();
        Moved = true;
    }
    int left = Left(), top = Top();
    // x is relative to the panel, which follows the mouse, so the offset from the press point is
    // added to the current position. For example, with the press at 10 and the mouse now at 15,
    // the panel moves 5 right and the press point is back under the cursor.
    if (Interaction & ibMoveX)
        left = x + left - DragStartX;
    if (Interaction & ibMoveY)
        top = y + top - DragStartY;
    move(left, top);
}

void TDYNSimpelPanel::EndMove()
{
    LeftChanged = Left() != StartLeft;
    TopChanged = Top() != StartTop;
    const bool changed = LeftChanged || TopChanged;
    if (!IsDesignerObject()) {
        const int g = GridStep;
        // Designer objects are not snapped. For example, top 23 with a border of 2 and a grid of
        // 10 becomes 20.
        if (g > 0 && changed && (Interaction & ibSnap) && SnapToGrid) {
            int top = Top(), left = Left();
            if (Interaction & ibMoveY)
                top = ((top + BorderPixels) / g) * g;
            if (Interaction & ibMoveX)
                left = ((left + BorderPixels) / g) * g;
            move(left, top);
        }
    }
    // Moving is cleared first, so StoreLogicalBounds stores every value and not only the position.
    Moving = false;
    if (changed) {
        StoreLogicalBounds();
        if (auto* d = Designer())
            d->RefreshDesigner();
    }
    // Handles come back only when the position changed and the panel has properties.
    if (changed && PropertySet.any())
        if (auto* d = Designer())
            d->ShowHandles(this);
}

void TDYNSimpelPanel::BeginResize(int x, int y)
{
    Resizing = true;
    DragStartX = x;
    DragStartY = y;
    StartWidth = Width();
    StartHeight = Height();
}

void TDYNSimpelPanel::ResizeTo(int x, int y)
{
    int w = Width(), h = Height();
    if (OnWidthEdge)
        w = StartWidth + x - DragStartX;
    if (OnHeightEdge)
        h = StartHeight + y - DragStartY;
    // Width and height never go below 1 pixel.
    resize(qMax(1, w), qMax(1, h));
}

void TDYNSimpelPanel::EndResize()
{
    setCursor(SavedCursor);
    UpdateLayout();
    WidthChanged = Width() != StartWidth;
    HeightChanged = Height() != StartHeight;
    if (WidthChanged || HeightChanged) {
        if (auto* d = Designer())
            d->RefreshDesigner();
        StoreLogicalBounds();
    }
    Resizing = false;
}

void TDYNSimpelPanel::ApplyScale(double factor)
{
    // Pixel bounds, border and margins are all recomputed from the logical values for the given
    // factor.
    SetBounds(RoundHalfEven(pleft * factor), RoundHalfEven(ptop * factor), RoundHalfEven(pwidth * factor),
              RoundHalfEven(pheight * factor));
    ContentFrame->Scale(factor);
    OuterFrame->Scale(factor);
    BorderFrame->Scale(factor);
    BorderPixels = PreviousBorderPixels = RoundHalfEven(BorderWidth * factor);
    MarginLeftPixels = RoundHalfEven(MarginLeft * factor);
    MarginTopPixels = RoundHalfEven(MarginTop * factor);
    MarginRightPixels = RoundHalfEven(MarginRight * factor);
    MarginBottomPixels = RoundHalfEven(MarginBottom * factor);
}

void TDYNSimpelPanel::ShiftTop(Int32 delta)
{
    // The pixel position comes from the whole logical value, so repeated shifts do not pile up
    // rounding.
    ptop += delta;
    SetTop(ToPixels(ptop));
}

void TDYNSimpelPanel::ShiftLeft(Int32 delta)
{
    pleft += delta;
    SetLeft(ToPixels(pleft));
}

void TDYNSimpelPanel::StoreLogicalBounds()
{
    if (KeepLogicalValues)
        return;
    // During a move only pleft and ptop are stored, and during a resize (EndResize calls this
    // before clearing Resizing) only pwidth and pheight. Border and margins are stored only
    // outside both.
    if (Moving) {
        pleft = ToLogical(Left());
        ptop = ToLogical(Top());
    }
    if (Resizing) {
        pwidth = ToLogical(Width());
        pheight = ToLogical(Height());
    }
    if (Moving || Resizing)
        return;
    pleft = ToLogical(Left());
    ptop = ToLogical(Top());
    pwidth = ToLogical(Width());
    pheight = ToLogical(Height());
    BorderFrame->StoreLogical();
    // A positive pixel count maps to at least 1 logical unit; for example, 1 pixel at zoom 3 gives
    // 0, which is raised to 1. Zero or fewer pixels give -1, which leaves the stored value
    // unchanged.
    auto logicalOf = [](int pixels) { return pixels > 0 ? qMax(1, ToLogical(pixels)) : -1; };
    if (int v = logicalOf(BorderPixels); v > 0)
        BorderWidth = v;
    if (int v = logicalOf(MarginLeftPixels); v > 0)
        MarginLeft = v;
    if (int v = logicalOf(MarginTopPixels); v > 0)
        MarginTop = v;
    if (int v = logicalOf(MarginRightPixels); v > 0)
        MarginRight = v;
    if (int v = logicalOf(MarginBottomPixels); v > 0)
        MarginBottom = v;
}

void TDYNSimpelPanel::UpdateFrameRects()
{
    OuterFrame->SetBounds(0, 0, Width(), Height());
    BorderFrame->SetBounds(0, 0, Width(), Height());
}

void TDYNSimpelPanel::Setptop(Int32 value)
{
    // Values below 1 are rejected, as is any change while the panel is locked.
    if (value < 1 || Locked())
        return;
    ptop = value;
    SetTop(ToPixels(value));
    UpdateLayout();
}

void TDYNSimpelPanel::Setpleft(Int32 value)
{
    if (value < 1 || Locked())
        return;
    pleft = value;
    SetLeft(ToPixels(value));
    UpdateLayout();
}

void TDYNSimpelPanel::Setpwidth(Int32 value)
{
    if (value < 1 || Locked())
        return;
    pwidth = value;
    SetWidth(ToPixels(value));
    UpdateLayout();
}

void TDYNSimpelPanel::Setpheight(Int32 value)
{
    if (value < 1 || Locked())
        return;
    pheight = value;
    SetHeight(ToPixels(value));
    UpdateLayout();
}

void TDYNSimpelPanel::SetpLock(bool value)
{
    SetLocked(value);
}

bool TDYNSimpelPanel::TakeChangedFlags()
{
    // Each change is reported once: the flags are cleared as they are read.
    const bool any = HeightChanged || WidthChanged || TopChanged || LeftChanged;
    HeightChanged = WidthChanged = TopChanged = LeftChanged = false;
    return any;
}

void TDYNSimpelPanel::CollectPropertyRows()
{
    PropertyRows.Clear();
    const auto& rows = GlobalPropertyRows();
    // Rows are taken from the global list in reverse order, keeping only those whose ids all lie
    // in this panel's property set.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (IsSubset((*it)->Ids, PropertySet))
            PropertyRows.Add(*it);
}

// ---- mouse ----

void TDYNSimpelPanel::MouseDownLeft(int x, int y, QPoint)
{
    if (Locked())
        return;
    if (HitResizeEdge(x, y))
        BeginResize(x, y);
    else
        BeginMove(x, y);
}

void TDYNSimpelPanel::MouseMoved(int x, int y, QPoint, Qt::MouseButtons)
{
    if (Locked())
        return;
    if (Resizing)
        ResizeTo(x, y);
    else if (Moving)
        MoveTo(x, y);
    else
        UpdateHoverCursor(x, y);
}

void TDYNSimpelPanel::MouseUpLeft(int, int, QPoint)
{
    // A release ends whichever action is active, checking a move before a resize.
    if (Moving)
        EndMove();
    else if (Resizing)
        EndResize();
}

void TDYNSimpelPanel::MouseDownRight(int, int, QPoint) {}

void TDYNSimpelPanel::mousePressEvent(QMouseEvent* e)
{
    // The object clicked takes the keyboard, so that the designer's arrow keys reach it.
    setFocus(Qt::MouseFocusReason);
    const QPoint p = e->position().toPoint();
    const QPoint g = e->globalPosition().toPoint();
    if (e->button() == Qt::LeftButton)
        MouseDownLeft(p.x(), p.y(), g);
    else if (e->button() == Qt::RightButton)
        MouseDownRight(p.x(), p.y(), g);
    e->accept();
}

void TDYNSimpelPanel::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    MouseMoved(p.x(), p.y(), e->globalPosition().toPoint(), e->buttons());
    e->accept();
}

void TDYNSimpelPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        MouseUpLeft(p.x(), p.y(), e->globalPosition().toPoint());
    }
    e->accept();
}

void TDYNSimpelPanel::enterEvent(QEnterEvent* e)
{
    // The edge flags are computed on entry, and the cursor is saved so EndResize and leaveEvent
    // can restore it.
    if (!Locked()) {
        const QPoint p = e->position().toPoint();
        HitResizeEdge(p.x(), p.y());
        SavedCursor = cursor();
    }
    TSimpelPanel::enterEvent(e);
}

void TDYNSimpelPanel::leaveEvent(QEvent* e)
{
    // The cursor is not restored during a resize, because the drag can leave the panel while it is
    // still going.
    if (!Locked() && !Resizing)
        setCursor(SavedCursor);
    TSimpelPanel::leaveEvent(e);
}

void TDYNSimpelPanel::resizeEvent(QResizeEvent* e)
{
    TSimpelPanel::resizeEvent(e);
}
