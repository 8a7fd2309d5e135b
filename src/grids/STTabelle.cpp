/*
 * Keeps the stored-text grid's texts column by column in cols_, one QStringList of rows_ entries
 * per column, with the fixed column and the title row included. TSTModel shows this store to the
 * Qt view without the fixed column and row: model cell (r, c) is grid cell (c+1, r+1), and header
 * sections read row 0 and column 0. Changes to the store emit the model's insert, remove or change
 * signals so the view follows. View events (resizes, title presses, moves, scrolling) go to the
 * owning TDynSTStrGrid. PaintGridCell draws every cell, on screen and in print, in the looks of
 * the panel the owner gives for its column.
 */
#include "grids/STTabelle.h"
#include "grids/DataControls.h"
#include "grids/DynSTStrGrid.h"
#include "grids/STColPanel.h"
#include "shell/Variable.h"
#include <QPainter>

// ---- model ----

TSTModel::TSTModel(TStTabelle* grid) : QAbstractTableModel(grid), grid_(grid) {}

int TSTModel::rowCount(const QModelIndex& parent) const
{
    // The title row is not a model row, e.g. rows_ 5 gives 4 model rows. std::max keeps the count
    // at 0 or more.
    return parent.isValid() ? 0 : std::max(0, grid_->RowCount() - 1);
}

int TSTModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, grid_->ColCount() - 1);
}

QVariant TSTModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // The +1 skips the fixed column and row, so model cell (0, 0) reads grid cell (1, 1).
    return grid_->Cell(index.column() + 1, index.row() + 1);
}

QVariant TSTModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Horizontal section 2 reads title cell (3, 0); vertical section 2 reads fixed cell (0, 3).
    return orientation == Qt::Horizontal ? grid_->Cell(section + 1, 0) : grid_->Cell(0, section + 1);
}

Qt::ItemFlags TSTModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_->Editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TSTModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The change signal comes from SetCell.
    grid_->SetCell(index.column() + 1, index.row() + 1, value.toString());
    return true;
}

// ---- the grid ----

TStTabelle::TStTabelle(TDynSTStrGrid* owner) : TGridView(owner), Owner(owner)
{
    model_ = new TSTModel(this);
    // Starts with 5 columns and 5 rows, the fixed ones included, so there are 4 data columns and 4
    // data rows.
    cols_.assign(5, QStringList(5, QString()));
    rows_ = 5;
    setModel(model_);
    LogicalRowHeights.assign(size_t(rows_), LogicalRowHeight);
    FixedColor = clSilver;
    CellColor = clWhite;
    SetScrollBars(3);
    connect(this, &TGridView::ColumnResized, this, [this] {
        // Applying is set while the object itself sets sizes, so those changes are not passed back
        // to the owner.
        if (!Applying)
            Owner->PlacePanels();
    });
    connect(this, &TGridView::RowResized, this, [this] {
        if (!Applying)
            Owner->RowHeightsChanged();
    });
    connect(this, &TGridView::TitlePressed, this, [this](int column) {
        // View sections count data columns from 0; grid numbering adds 1, and row 0 is the title
        // row.
        ClickCol = column + 1;
        ClickRow = 0;
        Owner->TitlePressed(column + 1);
    });
    connect(this, &TGridView::CornerPressed, this, [this] {
        ClickCol = ClickRow = 0;
        Owner->TitlePressed(0);
    });
    connect(this, &TGridView::ColumnMoved, this, [this](int from, int to) { Owner->ColumnMoved(from + 1, to + 1); });
    connect(this, &TGridView::HorizontallyScrolled, this, [this] { Owner->PlacePanels(); });
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex& i) {
        ClickCol = i.column() + 1;
        ClickRow = i.row() + 1;
    });
    new TMouseForwarder(viewport(), owner);
}

void TStTabelle::SetColCount(int n)
{
    // At least 2, i.e. the fixed column and one data column. Growing from 5 to 7 inserts model
    // columns 4 and 5, each holding rows_ empty texts.
    n = std::max(2, n);
    const int old = ColCount();
    if (n > old) {
        model_->beginInsertColumns({}, old - 1, n - 2);
        cols_.resize(size_t(n), QStringList(rows_, QString()));
        model_->endInsertColumns();
    } else if (n < old) {
        // Shrinking from 5 to 3 removes model columns 2 and 3.
        model_->beginRemoveColumns({}, n - 1, old - 2);
        cols_.resize(size_t(n));
        model_->endRemoveColumns();
    }
}

void TStTabelle::SetRowCount(int n)
{
    n = std::max(2, n);
    if (n > rows_) {
        // New model rows run from rows_-1 to n-2, and every column is padded with empty texts.
        model_->beginInsertRows({}, rows_ - 1, n - 2);
        for (QStringList& c : cols_)
            while (c.size() < n)
                c << QString();
        rows_ = n;
        model_->endInsertRows();
    } else if (n < rows_) {
        model_->beginRemoveRows({}, n - 1, rows_ - 2);
        for (QStringList& c : cols_)
            c.resize(n);
        rows_ = n;
        model_->endRemoveRows();
    }
    // New rows take the last row's height when there is more than one row, else the default, e.g.
    // {20, 25} grown to 4 rows gives {20, 25, 25, 25}. Shrinking cuts the list.
    const Int32 last = LogicalRowHeights.size() > 1 ? LogicalRowHeights.back() : LogicalRowHeight;
    LogicalRowHeights.resize(size_t(rows_), last);
}

QString TStTabelle::Cell(int column, int row) const
{
    // Out of range gives an empty text; SetCell ignores such a cell.
    if (column < 0 || column >= ColCount() || row < 0 || row >= rows_)
        return {};
    return cols_[size_t(column)][row];
}

void TStTabelle::SetCell(int column, int row, const QString& text)
{
    if (column < 0 || column >= ColCount() || row < 0 || row >= rows_)
        return;
    cols_[size_t(column)][row] = text;
    // The signal depends on the cell: fixed column means vertical header, title row means
    // horizontal header, data means dataChanged. The corner has no model counterpart and repaints
    // everything.
    if (column == 0 && row > 0)
        emit model_->headerDataChanged(Qt::Vertical, row - 1, row - 1);
    else if (row == 0 && column > 0)
        emit model_->headerDataChanged(Qt::Horizontal, column - 1, column - 1);
    else if (column > 0 && row > 0)
        emit model_->dataChanged(model_->index(row - 1, column - 1), model_->index(row - 1, column - 1));
    else
        LooksChanged();
}

int TStTabelle::ColWidth(int column) const
{
    // Column 0 is the fixed column, which has its own width; data column c is view column c-1.
    return column == 0 ? FixedColWidth() : columnWidth(column - 1);
}

void TStTabelle::SetColWidth(int column, int pixels)
{
    pixels = std::max(0, pixels);
    // A negative width becomes 0, and a column out of range is ignored.
    if (column == 0)
        SetFixedColWidth(pixels);
    else if (column > 0 && column < ColCount())
        setColumnWidth(column - 1, pixels);
}

int TStTabelle::RowHeight(int row) const
{
    return row == 0 ? TitleHeight() : rowHeight(row - 1);
}

void TStTabelle::SetRowHeight(int row, int pixels)
{
    pixels = std::max(0, pixels);
    if (row == 0)
        SetTitleHeight(pixels);
    else if (row > 0 && row < rows_)
        setRowHeight(row - 1, pixels);
}

void TStTabelle::MoveGridColumn(int from, int to)
{
    MoveColumn(from - 1, to - 1);
}

void TStTabelle::MoveModelColumn(int from, int to)
{
    // Receives view indices, and +1 skips the fixed column: moving from 0 to 2 takes cols_[1] out
    // and puts it back at index 3. The list is copied before the erase.
    const QStringList moved = cols_[size_t(from + 1)];
    cols_.erase(cols_.begin() + from + 1);
    cols_.insert(cols_.begin() + to + 1, moved);
    LooksChanged();
}

void TStTabelle::LooksChanged()
{
    // The whole header and all data cells are announced as changed, and the three viewports are
    // redrawn, so changes such as colours that no model data carries show.
    if (model_->columnCount() > 0) {
        emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
        if (model_->rowCount() > 0)
            emit model_->dataChanged(model_->index(0, 0), model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
    }
    TitleHeader()->viewport()->update();
    FixedHeader()->viewport()->update();
    viewport()->update();
}

// ---- drawing ----

TSTColPanel* TStTabelle::PanelOf(int column) const
{
    return Owner->ColumnPanel(column);
}

void TStTabelle::PaintGridCell(TCanvas& canvas, const TRect& rect, int column, int row, bool print)
{
    const TSTColPanel* panel = PanelOf(column);
    TFont font;
    // The fixed column and the title row use FixedColor and the title font of the column's panel,
    // or the owner's when there is no panel.
    if (column == 0 || row == 0) {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = FixedColor;
        canvas.FillRect(rect);
        font = panel ? panel->TitleFont : Owner->TitleFont;
        // Printing uses the stored logical size instead of the zoomed screen size.
        if (print && panel && panel->TitleFontSize > 0)
            font.SetSize(panel->TitleFontSize);
    } else {
        const TColor colour = panel ? panel->ColumnColor : CellColor;
        // Stripes replace the column's fill on odd rows (1, 3, 5...).
        if (Owner->Stripes && row % 2 == 1) {
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = Owner->StripeColor;
        } else {
            const bool hatched = panel && panel->Hatched;
            const TFillColors fill = FillColorsOf(colour, clBlack, hatched);
            canvas.Brush.Style = static_cast<TBrushStyle>(panel ? panel->BrushStyle : 0);
            canvas.Brush.Color = fill.Brush;
            canvas.BackgroundColor = fill.Background;
        }
        canvas.FillRect(rect);
        canvas.Brush.Style = bsSolid;
        font = panel ? panel->Font() : Owner->Font();
        if (print && panel && panel->LogicalFontSize > 0)
            font.SetSize(panel->LogicalFontSize);
    }
    // Alignment comes from the panel's HAlign, or 0 without a panel.
    DrawCellText(canvas, rect, panel ? panel->HAlign : 0, font, Cell(column, row));
}

void TStTabelle::PaintOnto(QPainter& p, const QRect& rect, int column, int row, bool rightLine, bool bottomLine)
{
    // The inset keeps room for the right and bottom grid lines.
    const QRect inner = InsetForLines(p, rect, rightLine, bottomLine);
    TCanvas canvas(&p, TCanvasKind::Surface);
    PaintGridCell(canvas, TRect::FromQRect(inner), column, row, false);
}

void TStTabelle::DrawCell(QPainter& p, const QRect& rect, const QModelIndex& index, bool current)
{
    PaintOnto(p, rect, index.column() + 1, index.row() + 1, ColLines, RowLines);
    if (current && hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // Focus is marked by a dotted frame kept inside the cell's right and bottom edge.
        p.drawRect(rect.adjusted(0, 0, -2, -2));
    }
}

void TStTabelle::DrawTitle(QPainter& p, const QRect& rect, int column)
{
    PaintOnto(p, rect, column + 1, 0, FixedColLines, FixedRowLines);
}

void TStTabelle::DrawFixedCell(QPainter& p, const QRect& rect, int row)
{
    PaintOnto(p, rect, 0, row + 1, FixedColLines, FixedRowLines);
}

void TStTabelle::DrawCorner(QPainter& p, const QRect& rect)
{
    PaintOnto(p, rect, 0, 0, FixedColLines, FixedRowLines);
}

QFont TStTabelle::CellFont(const QModelIndex& index) const
{
    const TSTColPanel* panel = PanelOf(index.column() + 1);
    return panel ? panel->Font().ToQFont() : font();
}

void TStTabelle::PrintTo(TCanvas& canvas, const TRect& area, double scaleX, double scaleY)
{
    if (area.IsEmpty())
        return;
    // The line width scales with scaleX and is at least 1, e.g. 2.6 gives 3.
    const int line = std::max(1, RoundHalfEven(scaleX));
    // The fixed column, then the data columns from the first in sight while they fit.
    std::vector<int> columns{0};
    // Data columns scrolled out at the left are skipped. std::max covers a columnAt result of -1.
    for (int c = std::max(1, columnAt(0) + 1); c < ColCount(); ++c)
        columns.push_back(c);
    std::vector<TRect> spans;
    int x = area.Left;
    for (size_t k = 0; k < columns.size() && x < area.Right; ++k) {
        const TSTColPanel* panel = PanelOf(columns[k]);
        const Int32 logical = panel ? panel->pwidth : LogicalColWidth;
        // Spans stop at the area's right edge. With area 0..300 and 100 logical at scale 1.5, the
        // fixed column gets 0..150 and the next 150..300; then x reaches 300 and the loop ends.
        const int right = std::min<int>(area.Right, x + RoundHalfEven(logical * scaleX));
        spans.push_back(TRect(x, 0, right, 0));
        x = right;
    }
    if (!spans.empty())
        spans.back().Right = area.Right; // the last column takes the rest of the object
    int y = area.Top;
    for (int r = 0; r < rows_ && y < area.Bottom; ++r) {
        const int h = RoundHalfEven(LogicalRowHeights.at(size_t(r)) * scaleY);
        // A row that does not fit whole is dropped, together with every row below it.
        if (y + h > area.Bottom)
            break;
        for (size_t k = 0; k < spans.size(); ++k) {
            const int c = columns[k];
            const bool fixed = c == 0 || r == 0;
            const TRect cell(spans[k].Left, y, spans[k].Right, y + h);
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = clBlack;
            // The cell is filled black first. The inset painted over it leaves black strips as the
            // right and bottom lines.
            canvas.FillRect(cell);
            const bool right = fixed ? FixedColLines : ColLines;
            const bool bottom = fixed ? FixedRowLines : RowLines;
            PaintGridCell(canvas, TRect(cell.Left, cell.Top, cell.Right - (right ? line : 0), cell.Bottom - (bottom ? line : 0)),
                          c, r, true);
        }
        y += h;
    }
}
