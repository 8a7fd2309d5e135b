/*
 * Builds a table view whose title row, fixed column, corner and cells are all painted through the
 * grid's virtual Draw methods. Each header forwards paintSection to DrawTitle or DrawFixedCell,
 * the delegate forwards cell painting to DrawCell, and an event filter on the corner button calls
 * DrawCorner. A dragged title is put back at once and turned into a MoveColumn call. MoveColumn
 * snapshots widths and hidden states, lets MoveModelColumn reorder the model, then reapplies them.
 * The restoring_ flag is shared by these paths, so sizes the grid reapplies itself are not
 * reported as user resizes or moves.
 */
#include "platform/GridView.h"
#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

// ---- header ----

TGridHeader::TGridHeader(Qt::Orientation orientation, TGridView* grid) : QHeaderView(orientation, grid), grid_(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

// Negative extents are clamped to 0. The fixed size pins the header's thickness so the view's
// geometry code cannot change it, and updateGeometry lets layouts pick up the new size hint.
void TGridHeader::SetExtent(int pixels)
{
    extent_ = std::max(0, pixels);
    if (orientation() == Qt::Horizontal)
        setFixedHeight(extent_);
    else
        setFixedWidth(extent_);
    updateGeometry();
}

// Keeps the header's own length along its sections and replaces only the thickness with the
// extent, so the hint agrees with the fixed size set in SetExtent.
QSize TGridHeader::sizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(QHeaderView::sizeHint().width(), extent_)
                                           : QSize(extent_, QHeaderView::sizeHint().height());
}

void TGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // Saved and restored around the grid's drawing so that pens, brushes and clips left by the
    // Draw methods do not carry into the next section.
    painter->save();
    if (orientation() == Qt::Horizontal)
        grid_->DrawTitle(*painter, rect, logicalIndex);
    else
        grid_->DrawFixedCell(*painter, rect, logicalIndex);
    painter->restore();
}

// ---- the grid ----

TGridView::TGridView(QWidget* parent) : QTableView(parent)
{
    titles_ = new TGridHeader(Qt::Horizontal, this);
    fixed_ = new TGridHeader(Qt::Vertical, this);
    setHorizontalHeader(titles_);
    setVerticalHeader(fixed_);
    // Titles may be dragged, but SectionMoved puts each drag back and moves the model column
    // instead.
    titles_->setSectionsMovable(true);
    titles_->setSectionResizeMode(QHeaderView::Interactive);
    titles_->setMinimumSectionSize(0);
    titles_->setStretchLastSection(false);
    fixed_->setMinimumSectionSize(0);
    fixed_->setSectionResizeMode(QHeaderView::Interactive);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setItemDelegate(new TGridDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    SetTitleHeight(20);
    SetFixedColWidth(12);

    connect(titles_, &QHeaderView::sectionClicked, this, [this](int c) { emit TitleClicked(c); });
    connect(titles_, &QHeaderView::sectionPressed, this,
            [this](int c) { emit TitlePressed(c, titles_->mapFromGlobal(QCursor::pos())); });
    connect(titles_, &QHeaderView::sectionMoved, this, &TGridView::SectionMoved);
    // Width changes the grid makes itself in MoveColumn run with restoring_ set and are not
    // reported.
    connect(titles_, &QHeaderView::sectionResized, this, [this](int c, int, int w) {
        if (!restoring_)
            emit ColumnResized(c, w);
    });
    connect(fixed_, &QHeaderView::sectionResized, this, [this](int r, int, int h) {
        if (!restoring_)
            emit RowResized(r, h);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit HorizontallyScrolled(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit VerticallyScrolled(); });
    // The corner between the title row and the fixed column is drawn by the grid and tells of a press.
    for (auto* b : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        corner_ = b;
        b->installEventFilter(this);
    }
}

TGridView::~TGridView()
{
    // Detaches the filter before the grid is torn down, so the corner button sends no more events
    // to this object.
    if (corner_)
        corner_->removeEventFilter(this);
}

bool TGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == corner_) {
        // Returning true suppresses the button's own painting, so the corner shows only what
        // DrawCorner draws.
        if (event->type() == QEvent::Paint) {
            QPainter p(corner_);
            DrawCorner(p, corner_->rect());
            return true;
        }
        // Left presses are consumed and reported as CornerPressed; other buttons and events fall
        // through to QTableView.
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit CornerPressed();
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TGridView::SetScrollBars(int choice)
{
    // Bit 1 turns on the vertical bar and bit 2 the horizontal one, so choice 2 gives a horizontal
    // bar as needed and no vertical bar. Out-of-range values leave scrollBars_ and the policies
    // unchanged.
    if (choice < 0 || choice > 3)
        return;
    scrollBars_ = choice;
    setVerticalScrollBarPolicy((choice & 1) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy((choice & 2) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TGridView::SetTitleHeight(int pixels)
{
    titles_->SetExtent(pixels);
    updateGeometries();
}

int TGridView::TitleHeight() const
{
    // A hidden title row counts as 0 pixels, while its extent is kept for when it is shown again.
    return titles_->isHidden() ? 0 : titles_->Extent();
}

void TGridView::SetFixedColWidth(int pixels)
{
    fixed_->SetExtent(pixels);
    updateGeometries();
}

int TGridView::FixedColWidth() const
{
    return fixed_->isHidden() ? 0 : fixed_->Extent();
}

void TGridView::SetFixedColVisible(bool visible)
{
    fixed_->setVisible(visible);
    updateGeometries();
}

int TGridView::ColumnLeft(int column) const
{
    if (!model() || column < 0 || column >= model()->columnCount() || isColumnHidden(column))
        return -1;
    // Viewport positions are relative to the viewport, which sits right of the fixed column and
    // below the title row; adding its offset gives grid coordinates.
    return viewport()->x() + columnViewportPosition(column);
}

int TGridView::RowTop(int row) const
{
    // Unlike ColumnLeft, hidden rows are not checked here.
    if (!model() || row < 0 || row >= model()->rowCount())
        return -1;
    return viewport()->y() + rowViewportPosition(row);
}

int TGridView::TopRow() const
{
    // rowAt gives -1 when no row lies at the top edge, as with an empty model, and that becomes 0.
    const int r = rowAt(0);
    return std::max(0, r);
}

int TGridView::VisibleRowCount() const
{
    if (!model() || model()->rowCount() == 0)
        return 0;
    const int top = TopRow();
    // A -1 here means the last row ends above the viewport's bottom edge, so the last row counts
    // as the bottom one: five rows of 20 pixels in a 300-pixel viewport give rows 0 to 4, a count
    // of 5.
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = model()->rowCount() - 1;
    return bottom - top + 1;
}

void TGridView::MoveColumn(int from, int to)
{
    if (!model() || from == to || from < 0 || to < 0 || from >= model()->columnCount() || to >= model()->columnCount())
        return;
    // Widths and hidden columns go with their columns.
    std::vector<int> widths;
    std::vector<bool> hidden;
    for (int i = 0; i < model()->columnCount(); ++i) {
        widths.push_back(columnWidth(i));
        hidden.push_back(isColumnHidden(i));
    }
    const int width = widths[size_t(from)];
    const bool wasHidden = hidden[size_t(from)];
    // The snapshot is reordered exactly as the model column will be: widths 50, 60, 70 moved from
    // 0 to 2 become 60, 70, 50.
    widths.erase(widths.begin() + from);
    widths.insert(widths.begin() + to, width);
    hidden.erase(hidden.begin() + from);
    hidden.insert(hidden.begin() + to, wasHidden);
    // Runs between taking and reapplying the snapshot, so every width and hidden state ends on the
    // column it belonged to before the move.
    MoveModelColumn(from, to);
    // Set while reapplying so the resizes this causes do not emit ColumnResized.
    restoring_ = true;
    for (int i = 0; i < int(widths.size()); ++i) {
        setColumnWidth(i, widths[size_t(i)]);
        setColumnHidden(i, hidden[size_t(i)]);
    }
    restoring_ = false;
    emit ColumnMoved(from, to);
    viewport()->update();
    titles_->viewport()->update();
}

void TGridView::SectionMoved(int, int oldVisual, int newVisual)
{
    // Ignores the moveSection calls the grid makes itself.
    if (restoring_)
        return;
    // The header goes back to the model's order; the model moves the column instead.
    restoring_ = true;
    {
        // Blocking the header's signals keeps the undo move from emitting sectionMoved and
        // re-entering here.
        const QSignalBlocker block(titles_);
        titles_->moveSection(newVisual, oldVisual);
    }
    restoring_ = false;
    // The header's visual and logical orders agree, so the visual indices are the model columns to
    // move.
    MoveColumn(oldVisual, newVisual);
}

// Does nothing here; MoveColumn still reorders widths and hidden states around it.
void TGridView::MoveModelColumn(int, int) {}

QRect TGridView::InsetForLines(QPainter& p, const QRect& rect, bool right, bool bottom) const
{
    QRect inner = rect;
    // The whole rect is filled with the line colour only when a line is wanted; shrinking inner by
    // one pixel on that edge leaves a one-pixel line once the caller fills inner. A rect spanning
    // x 0 to 49 with right set gives inner up to 48, leaving column 49 as the line.
    if (right || bottom) {
        p.fillRect(rect, ToQColor(LineColor));
        if (right)
            inner.setRight(inner.right() - 1);
        if (bottom)
            inner.setBottom(inner.bottom() - 1);
    }
    return inner;
}

void TGridView::DrawCell(QPainter& p, const QRect& rect, const QModelIndex& index, bool current)
{
    const QRect inner = InsetForLines(p, rect, ColLines, RowLines);
    p.fillRect(inner, ToQColor(CellColor));
    p.setPen(palette().color(QPalette::Text));
    p.drawText(inner.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               index.data(Qt::DisplayRole).toString());
    if (current) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // Shrunk by one pixel so the 1-pixel outline stays inside inner and does not cover the
        // lines.
        p.drawRect(inner.adjusted(0, 0, -1, -1));
    }
}

void TGridView::DrawTitle(QPainter& p, const QRect& rect, int column)
{
    const QRect inner = InsetForLines(p, rect, FixedColLines, FixedRowLines);
    p.fillRect(inner, ToQColor(FixedColor));
    // Without a model the title cell is filled but carries no text.
    if (model())
        p.drawText(inner.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   model()->headerData(column, Qt::Horizontal).toString());
}

void TGridView::DrawFixedCell(QPainter& p, const QRect& rect, int)
{
    // Fixed cells get only lines and fill; a grid that wants text in them overrides this.
    p.fillRect(InsetForLines(p, rect, FixedColLines, FixedRowLines), ToQColor(FixedColor));
}

void TGridView::DrawCorner(QPainter& p, const QRect& rect)
{
    p.fillRect(InsetForLines(p, rect, FixedColLines, FixedRowLines), ToQColor(FixedColor));
}

QFont TGridView::CellFont(const QModelIndex&) const
{
    return font();
}

// ---- delegate ----

TGridDelegate::TGridDelegate(TGridView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    // Clipping to the cell keeps whatever DrawCell paints from spilling into neighbouring cells.
    painter->setClipRect(option.rect);
    // The current cell is decided by the view's current index, not by the selection.
    grid_->DrawCell(*painter, option.rect, index, grid_->currentIndex() == index);
    painter->restore();
}

QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The base delegate may give no editor, so the font is set only on a real one.
    if (editor)
        editor->setFont(grid_->CellFont(index));
    return editor;
}
