/*
 * Keeps, for one ruler widget, the pixel size of every grid column and row plus, along its own
 * axis, a logical size and a changed mark per entry, and turns mouse drags on the ruler into
 * sizing, moving and selecting. The three per-entry vectors are kept the same length by FitLogical
 * after each count change, and are shifted, inserted and erased together. Pixel offsets come from
 * summing the entries that have room, each with one line after it. Zoom derives pixels from
 * logical sizes and TakePixelSizes goes the other way. A press in a boundary zone starts sizing, a
 * press elsewhere becomes a move after MoveThreshold pixels, and the release hands the move or the
 * selection to the owning grid.
 */
#include "grids/Tabelle.h"
#include "grids/DynStrGrid.h"
#include "shell/Variable.h"
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
// How far before a boundary (and after its line) a press still sizes the entry.
constexpr int BoundaryZone = 3;
// How far the mouse travels before a pressed entry starts to move.
constexpr int MoveThreshold = 3;

// Rotates one element from index from to index to, and the elements between shift one step toward
// from. Example: {A,B,C,D} with from 1, to 3 becomes {A,C,D,B}; with from 3, to 1 the second loop
// gives {A,D,B,C}. Only one of the two loops runs, and callers check both indexes first.
template <class V>
void MoveItem(V& items, int from, int to)
{
    typename V::value_type item = items[size_t(from)];
    for (int i = from; i < to; ++i)
        items[size_t(i)] = items[size_t(i + 1)];
    for (int i = from; i > to; --i)
        items[size_t(i)] = items[size_t(i - 1)];
    items[size_t(to)] = item;
}
} // namespace

// The ruler starts hidden and with mouse tracking on, so mouseMoveEvent also sees moves without a
// pressed button and can show the sizing cursor over boundaries.
TTabelle::TTabelle(TDynStrGrid* grid, Int16 orientation) : QWidget(grid), Orientation(orientation), Grid(grid)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    hide();
}

// ---- the string grid ----

void TTabelle::FitLogical()
{
    // Entries added at the end take the axis's logical default and are marked changed; existing
    // entries keep their values.
    logical_.resize(size_t(Count()), LogicalDefault());
    changed_.resize(size_t(Count()), 1);
}

void TTabelle::SetColCount(int n)
{
    // A negative count becomes 0 and new columns get the current default width. FitLogical must
    // run after the resize, because Count() reads the vector size.
    colWidths_.resize(size_t(std::max(0, n)), defaultColWidth_);
    FitLogical();
    update();
}

void TTabelle::SetRowCount(int n)
{
    rowHeights_.resize(size_t(std::max(0, n)), defaultRowHeight_);
    FitLogical();
    update();
}

void TTabelle::SetDefaultColWidth(int w)
{
    defaultColWidth_ = std::max(0, w);
    // Every existing column is reset to the new default, so widths set one by one before are
    // replaced.
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    update();
}

void TTabelle::SetDefaultRowHeight(int h)
{
    defaultRowHeight_ = std::max(0, h);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    update();
}

int TTabelle::ColWidth(int i) const
{
    // An index out of range reads as 0, which the layout loops treat as an entry that takes no
    // room.
    return i >= 0 && i < ColCount() ? colWidths_[size_t(i)] : 0;
}

int TTabelle::RowHeight(int i) const
{
    return i >= 0 && i < RowCount() ? rowHeights_[size_t(i)] : 0;
}

void TTabelle::SetColWidth(int i, int w)
{
    if (i >= 0 && i < ColCount())
        colWidths_[size_t(i)] = std::max(0, w);
    update();
}

void TTabelle::SetRowHeight(int i, int h)
{
    if (i >= 0 && i < RowCount())
        rowHeights_[size_t(i)] = std::max(0, h);
    update();
}

// ---- entries along the axis ----

void TTabelle::SetSize(int i, int pixels)
{
    // Orientation 0 sizes a column; any other value sizes a row.
    if (Orientation == 0)
        SetColWidth(i, pixels);
    else
        SetRowHeight(i, pixels);
}

Int32 TTabelle::Logical(int i) const
{
    return i >= 0 && i < int(logical_.size()) ? logical_[size_t(i)] : 0;
}

void TTabelle::SetLogical(int i, Int32 value)
{
    if (i >= 0 && i < int(logical_.size()))
        logical_[size_t(i)] = std::max(0, value);
}

bool TTabelle::Changed(int i) const
{
    return i >= 0 && i < int(changed_.size()) && changed_[size_t(i)];
}

void TTabelle::SetChanged(int i, bool value)
{
    if (i >= 0 && i < int(changed_.size()))
        changed_[size_t(i)] = value ? 1 : 0;
}

int TTabelle::LastWithRoom() const
{
    // Scans from the end so that trailing entries of size 0 are passed over; Extent and
    // LogicalExtent end at this entry.
    for (int j = Count() - 1; j >= 0; --j)
        if (Size(j) > 0)
            return j;
    return -1;
}

int TTabelle::Start(int i) const
{
    int at = 0;
    // Only entries before i that have room add their size and one line. Example: sizes {10, 0, 20}
    // with line width 1 give Start(2) = 11 and Start(3) = 32.
    for (int j = 0; j < i && j < Count(); ++j)
        if (Size(j) > 0)
            at += Size(j) + GridLineWidth;
    return at;
}

int TTabelle::Extent() const
{
    const int last = LastWithRoom();
    // Sizes {10, 0, 20} with line width 1 give last = 2 and Extent = 11 + 20 = 31, so the line
    // after the last entry is not counted. With no entry that has room, the extent is 0.
    return last < 0 ? 0 : Start(last) + Size(last);
}

Int32 TTabelle::LogicalStart(int i) const
{
    Int32 at = 0;
    // Entries are chosen by their pixel size, as in Start, but the sum uses logical sizes and the
    // logical line width. An entry zoomed down to 0 pixels is therefore left out here too.
    for (int j = 0; j < i && j < Count(); ++j)
        if (Size(j) > 0)
            at += Logical(j) + pGridLinewidth;
    return at;
}

Int32 TTabelle::LogicalExtent() const
{
    const int last = LastWithRoom();
    return last < 0 ? 0 : LogicalStart(last) + Logical(last);
}

int TTabelle::EntryAt(int position) const
{
    int at = 0;
    // Each entry owns its pixels plus the line after it, so a position on a line maps to the entry
    // before the line. Example: sizes {10, 20} with line width 1 give entry 0 for positions 0..10,
    // entry 1 for 11..31, and -1 for 32 and above or for a negative position.
    for (int j = 0; j < Count(); ++j) {
        const int s = Size(j);
        if (s <= 0)
            continue;
        if (position >= at && position < at + s + GridLineWidth)
            return j;
        at += s + GridLineWidth;
    }
    return -1;
}

int TTabelle::BoundaryAt(int position) const
{
    // The last entry whose boundary zone holds the position, so that an entry of size 0 can be
    // pulled open again from the line before it.
    int found = -1;
    for (int j = 0; j < Count(); ++j) {
        // Sizes {10, 0, 20}, line width 1 and zone 3: entry 0 ends at 10 (zone 7..11), entry 1
        // ends at 11 (zone 8..12), entry 2 ends at 31 (zone 28..32). A press at 8 to 11 therefore
        // gives 1, at 7 it gives 0.
        const int end = Start(j) + Size(j);
        if (position >= end - BoundaryZone && position <= end + GridLineWidth)
            found = j;
    }
    return found;
}

void TTabelle::MoveEntry(int from, int to)
{
    const int n = Count();
    // Indexes out of range and a move onto itself do nothing; MoveItem relies on this check.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // All three vectors move together, so an entry's pixel size, logical size and mark stay at the
    // same index.
    MoveItem(AxisSizes(), from, to);
    MoveItem(logical_, from, to);
    MoveItem(changed_, from, to);
    update();
}

void TTabelle::InsertEntry(int at, int pixels, Int32 logical)
{
    // at may equal Count(), which appends. The new entry is marked changed, and negative sizes
    // become 0.
    if (at < 0 || at > Count())
        return;
    std::vector<int>& sizes = AxisSizes();
    sizes.insert(sizes.begin() + at, std::max(0, pixels));
    logical_.insert(logical_.begin() + at, std::max(0, logical));
    changed_.insert(changed_.begin() + at, 1);
    update();
}

void TTabelle::DeleteEntry(int at)
{
    const int n = Count();
    if (at < 0 || at >= n)
        return;
    std::vector<int>& sizes = AxisSizes();
    sizes.erase(sizes.begin() + at);
    logical_.erase(logical_.begin() + at);
    changed_.erase(changed_.begin() + at);
    update();
}

void TTabelle::Zoom(double factor)
{
    // Pixel sizes are rebuilt from the logical ones, so a pixel size set without TakePixelSizes is
    // overwritten. Example: logical 20 at factor 1.5 gives 30 pixels. Only the default of this
    // ruler's axis changes, and it is kept at 1 pixel or more, while an entry may round to 0 and
    // then takes no room.
    GridLineWidth = RoundHalfEven(pGridLinewidth * factor);
    if (Orientation == 0)
        defaultColWidth_ = std::max(1, RoundHalfEven(LogicalColWidth * factor));
    else
        defaultRowHeight_ = std::max(1, RoundHalfEven(LogicalRowHeight * factor));
    for (int i = 0; i < Count(); ++i)
        AxisSizes()[size_t(i)] = RoundHalfEven(Logical(i) * factor);
    update();
}

void TTabelle::ClearChanged()
{
    std::fill(changed_.begin(), changed_.end(), 0);
}

void TTabelle::TakePixelSizes()
{
    for (int i = 0; i < Count(); ++i) {
        // An entry whose pixels still match its logical size at the current ZoomFactor is left
        // alone, so rounding does not creep into the logical sizes. Example at zoom 2: logical 15
        // gives 30 pixels. After a drag to 41 pixels, the logical size becomes 20.5 rounded, and
        // the entry is marked and recorded as last changed.
        if (Size(i) == RoundHalfEven(Logical(i) * ZoomFactor))
            continue;
        SetLogical(i, RoundHalfEven(Size(i) / ZoomFactor));
        SetChanged(i, true);
        (Orientation == 0 ? LastChangedCol : LastChangedRow) = i;
    }
}

void TTabelle::SizesChanged(bool byMouse)
{
    // Nothing happens until Ready is set, or when there is no grid.
    if (!Ready || !Grid)
        return;
    TakePixelSizes();
    // ResizeFromRuler is true only while the grid's UpdateLayout runs.
    Grid->ResizeFromRuler = true;
    Grid->UpdateLayout();
    Grid->ResizeFromRuler = false;
    if (byMouse)
        JustDragged = true;
}

// ---- painting ----

void TTabelle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The lines between the entries show light, so that the boundaries can be seen and taken.
    p.fillRect(rect(), ToQColor(clSilver));
    // Red marks the drop target of a move and wins over the selection highlight. Otherwise the
    // column ruler uses FixedColor and the row ruler Color, and entries of size 0 leave only the
    // silver background.
    const int selected = Orientation == 0 ? SelectedCol : SelectedRow;
    for (int i = 0; i < Count(); ++i) {
        const int s = Size(i);
        if (s <= 0)
            continue;
        const int at = Start(i);
        const QRect r = Orientation == 0 ? QRect(at, 0, s, height()) : QRect(0, at, width(), s);
        const TColor c = i == dropTarget_ ? clRed : i == selected ? clHighlight : Orientation == 0 ? FixedColor : Color;
        p.fillRect(r, ToQColor(c));
    }
}

// ---- the mouse ----

void TTabelle::Select(int entry)
{
    if (!Grid || entry < 0 || entry >= Count())
        return;
    if (Orientation == 0)
        Grid->SelectCol(entry);
    else
        Grid->SelectRow(entry);
}

void TTabelle::mousePressEvent(QMouseEvent* e)
{
    // Every button's event is accepted, so none of them propagates to the parent grid.
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    const int at = AxisPosition(e->position().toPoint());
    pressAt_ = at;
    dropTarget_ = -1;
    // Boundaries are tested before entries because a boundary zone reaches 3 pixels into the entry
    // before it; a press there sizes that entry rather than moving it.
    dragEntry_ = BoundaryAt(at);
    if (dragEntry_ >= 0) {
        drag_ = TDrag::Sizing;
        return;
    }
    dragEntry_ = EntryAt(at);
    drag_ = dragEntry_ >= 0 ? TDrag::Pressed : TDrag::None;
}

void TTabelle::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    const int at = AxisPosition(e->position().toPoint());
    switch (drag_) {
    case TDrag::None:
        // With no button held, only the cursor changes, to show where a press would size.
        if (BoundaryAt(at) >= 0)
            setCursor(Orientation == 0 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    case TDrag::Sizing: {
        // The size is the distance from the entry's start to the mouse, so the boundary follows
        // the mouse, and dragging before the start gives 0. Each real change goes through
        // SizesChanged at once, so the logical size and the grid follow during the drag.
        const int size = std::max(0, at - Start(dragEntry_));
        if (size != Size(dragEntry_)) {
            SetSize(dragEntry_, size);
            SizesChanged(true);
        }
        return;
    }
    case TDrag::Pressed:
        // Travel under MoveThreshold pixels keeps the press a possible click.
        if (std::abs(at - pressAt_) < MoveThreshold)
            return;
        drag_ = TDrag::Moving;
        [[fallthrough]];
    case TDrag::Moving: {
        // Before the ruler's start the target is entry 0. Past the last entry the target is the
        // last index. Otherwise it is the entry under the mouse.
        const int target = at < 0 ? 0 : EntryAt(at) < 0 ? Count() - 1 : EntryAt(at);
        if (target != dropTarget_) {
            dropTarget_ = target;
            update();
        }
        return;
    }
    }
}

void TTabelle::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    // The drag state is copied and reset, and the highlight is removed, before the grid is asked
    // to move anything.
    const TDrag drag = drag_;
    const int entry = dragEntry_;
    const int target = dropTarget_;
    drag_ = TDrag::None;
    dragEntry_ = dropTarget_ = -1;
    update();
    if (drag == TDrag::Moving && target >= 0 && target != entry && Grid) {
        if (Orientation == 0)
            Grid->MoveColumn(entry, target);
        else
            Grid->MoveRow(entry, target);
        JustDragged = true;
    }
    // A click that neither sized nor moved selects its entry.
    if (!JustDragged && (drag == TDrag::Pressed || drag == TDrag::Moving))
        Select(entry);
    // Cleared on each release, so a sizing drag (which set JustDragged through SizesChanged) or a
    // move suppresses only this one selection; a press that moved back onto its own entry still
    // selects it.
    JustDragged = false;
}
