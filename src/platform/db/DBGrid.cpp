/*
 * Shows the records of the linked dataset as a table without copying them. TDBGridModel keeps only
 * a row count, which Reload refreshes, and asks the grid for each cell's text and flags. The grid
 * turns data-link notifications into model resets, row repaints and cursor moves. FollowCursor
 * moves the view to the dataset's record while following_ is set, and currentChanged moves the
 * dataset whenever the user moves the view, so the two never chase each other. A typed text that
 * fails to post is held in pending_ and shown for its one cell until it is written or the grid
 * leaves that row.
 */
#include "platform/db/DBGrid.h"
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

// ---- model ----

TDBGridModel::TDBGridModel(TDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

int TDBGridModel::rowCount(const QModelIndex& parent) const
{
    // rows_ changes only in Reload, so the view sees a stable row count between dataset
    // notifications even if the dataset's count has already moved.
    return parent.isValid() ? 0 : rows_;
}

int TDBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_->ColumnCount();
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const
{
    // Indexes past rows_ or past the grid's columns yield an empty variant instead of reaching the
    // dataset.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= grid_->ColumnCount())
        return {};
    if (role == Qt::DisplayRole)
        return grid_->CellText(index.row(), index.column());
    if (role == Qt::EditRole)
        return grid_->EditText(index.row(), index.column());
    return {};
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= grid_->ColumnCount())
        return {};
    return grid_->Column(section).Title;
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TDataSet* ds = grid_->DataSet();
    const TField* field = index.column() < grid_->ColumnCount() ? grid_->Column(index.column()).Field : nullptr;
    // A column whose Field was not resolved (nullptr) is never editable, and neither are blob or
    // read-only fields or a dataset that cannot modify.
    if (grid_->Editable() && ds && ds->CanModify() && field && !field->IsBlob() && !field->ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The result is WriteCell's; on failure the typed text survives only through the grid's
    // pending_ cell.
    return grid_->WriteCell(index.row(), index.column(), value.toString());
}

void TDBGridModel::Reload()
{
    TDataSet* ds = grid_->DataSet();
    // No dataset, or a closed one, counts as zero rows.
    const int rows = ds && ds->Active() ? ds->RecordCount() : 0;
    // Rows are added or taken at the end; the columns keep their widths.
    if (rows > rows_) {
        // Example: rows_ 10 and 15 records announces rows 10..14 as inserted; the order begin,
        // assign, end lets the view see the old count first.
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        // Example: rows_ 15 and 10 records removes rows 10..14, always from the end.
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    // Every remaining cell is reported changed because existing records may hold new values; the
    // view repaints only what is visible.
    if (rows_ > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

void TDBGridModel::RowChanged(int row)
{
    // CurrentRow can pass -1 when there is no record; such rows are ignored.
    if (row >= 0 && row < rows_ && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TDBGridModel::ColumnsMoved()
{
    // The grid moved its column data; the places stay, their contents changed.
    if (columnCount() > 0) {
        // Column count and places are unchanged after a move, so only titles and cells are
        // announced as changed.
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rows_ > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    }
}

void TDBGridModel::InsertColumn(int at)
{
    // The grid has already added the TDBColumn, so this pair only tells the view where the new
    // section sits.
    beginInsertColumns({}, at, at);
    endInsertColumns();
}

void TDBGridModel::RemoveColumn(int at)
{
    // Called after columns_ lost the entry, to drop the view's matching section.
    beginRemoveColumns({}, at, at);
    endRemoveColumns();
}

// ---- the grid ----

TDBGrid::TDBGrid(QWidget* parent) : TGridView(parent)
{
    // The link's callbacks dereference Owner, so it must be set before any source can notify.
    link_.Owner = this;
    model_ = new TDBGridModel(this);
    setModel(model_);
    // The row header has fixed heights and cannot be clicked; every row uses the default height,
    // which is the font height plus 4 pixels.
    FixedHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FixedHeader()->setSectionsClickable(false);
    SetDefaultRowHeight(fontMetrics().height() + 4);
    SetIndicatorWidth(11);
}

TDBGrid::~TDBGrid()
{
    // The link leaves its source while Owner still points here; Owner is cleared afterwards.
    link_.SetDataSource(nullptr);
    link_.Owner = nullptr;
}

void TDBGrid::SetDataSource(TDataSource* source)
{
    // Setting the same source again does nothing, so no reload happens.
    if (source == link_.DataSource())
        return;
    link_.SetDataSource(source);
    // Whatever state the new dataset is in, fields, rows and cursor are rebuilt for it.
    LinkActive();
}

TDataSet* TDBGrid::DataSet() const
{
    return link_.DataSet();
}

// ---- columns ----

int TDBGrid::AddColumn(const QString& fieldName)
{
    TDBColumn c;
    c.FieldName = fieldName;
    TDataSet* ds = DataSet();
    // Fields resolve only on an open dataset; otherwise Field stays null until FindFields runs
    // when it opens.
    c.Field = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
    c.Title = c.Field ? c.Field->DisplayLabel() : fieldName;
    // Qt's pointSize is -1 for a pixel-sized font; 8 points is used then.
    c.Font.SetSize(font().pointSize() > 0 ? font().pointSize() : 8);
    c.TitleFont = c.Font;
    c.Color = CellColor;
    // The new column's index is the old count, and it starts 64 pixels wide.
    const int at = ColumnCount();
    columns_.push_back(c);
    model_->InsertColumn(at);
    setColumnWidth(at, 64);
    return at;
}

void TDBGrid::DeleteColumn(int i)
{
    if (i < 0 || i >= ColumnCount())
        return;
    columns_.erase(columns_.begin() + i);
    // A pending text on the deleted column would otherwise be shown in another column.
    if (pending_ && pending_->Column == i)
        pending_.reset();
    model_->RemoveColumn(i);
}

void TDBGrid::ClearColumns()
{
    // Deleting from the end keeps the remaining indexes unchanged on each step.
    while (ColumnCount() > 0)
        DeleteColumn(ColumnCount() - 1);
}

// Field names are matched case-insensitively; the first match wins and -1 means none.
int TDBGrid::ColumnOf(const QString& fieldName) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (columns_[size_t(i)].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TDBGrid::SetColumnVisible(int i, bool visible)
{
    if (i >= 0 && i < ColumnCount())
        setColumnHidden(i, !visible);
}

void TDBGrid::SetColumnWidth(int i, int width)
{
    // Out-of-range indexes and negative widths are ignored.
    if (i >= 0 && i < ColumnCount() && width >= 0)
        setColumnWidth(i, width);
}

void TDBGrid::ColumnsChanged()
{
    TitleHeader()->viewport()->update();
    viewport()->update();
}

void TDBGrid::MoveModelColumn(int from, int to)
{
    // The column is copied before erase because erase invalidates references; moving 0 to 2 in
    // [A,B,C] gives [B,C] and then [B,C,A].
    const TDBColumn moved = columns_[size_t(from)];
    columns_.erase(columns_.begin() + from);
    columns_.insert(columns_.begin() + to, moved);
    // The pending cell's column index would name another column after the move.
    pending_.reset();
    model_->ColumnsMoved();
}

// ---- options ----

void TDBGrid::SetEditable(bool value)
{
    editable_ = value;
    // Editing opens on double click, F2, any typed key or a click on the selected cell; when not
    // editable, no trigger opens an editor.
    setEditTriggers(value ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                          : QAbstractItemView::NoEditTriggers);
}

void TDBGrid::SetDefaultRowHeight(int pixels)
{
    // A minimum of 1 lets small heights through; anything below 1 is clamped to 1.
    FixedHeader()->setMinimumSectionSize(1);
    FixedHeader()->setDefaultSectionSize(std::max(1, pixels));
}

int TDBGrid::DefaultRowHeight() const
{
    return FixedHeader()->defaultSectionSize();
}

// ---- cells ----

QString TDBGrid::CellText(int row, int column) const
{
    // The pending text replaces the field's text for exactly that one row and column.
    if (pending_ && pending_->Row == row && pending_->Column == column)
        return pending_->Text;
    TDataSet* ds = DataSet();
    const TField* f = column >= 0 && column < ColumnCount() ? columns_[size_t(column)].Field : nullptr;
    // Grid rows are 0-based and dataset record numbers 1-based: row 0 reads record 1.
    return ds && f ? ds->DisplayTextAt(row + 1, f->Index()) : QString();
}

QString TDBGrid::EditText(int row, int column) const
{
    return CellText(row, column);
}

bool TDBGrid::WriteCell(int row, int column, const QString& text)
{
    TDataSet* ds = DataSet();
    TField* f = column >= 0 && column < ColumnCount() ? columns_[size_t(column)].Field : nullptr;
    if (!ds || !f)
        return false;
    // The dataset is moved to the row's record only when it is elsewhere; if the move fails, the
    // error is reported and nothing is written.
    if (ds->RecNo() != row + 1 && !ds->SetRecNo(row + 1)) {
        ReportWriteError(OnWriteError, ds->LastError());
        return false;
    }
    QString error;
    // On a refused write the typed text is kept in pending_ and the row repainted, so the cell
    // keeps showing it before the message.
    if (!PostFieldText(DataSource(), f, text, error)) {
        pending_ = TPending{row, column, text};
        model_->RowChanged(row);
        ReportWriteError(OnWriteError, error);
        return false;
    }
    // A successful write drops any pending text, so the row shows the stored value again.
    pending_.reset();
    model_->RowChanged(row);
    return true;
}

int TDBGrid::CurrentRow() const
{
    TDataSet* ds = DataSet();
    // Record number 1 maps to row 0; no dataset or a closed one gives -1.
    return ds && ds->Active() ? ds->RecNo() - 1 : -1;
}

// ---- following the dataset ----

void TDBGrid::FindFields()
{
    TDataSet* ds = DataSet();
    // Each column's field pointer is looked up again by name; a closed dataset leaves every Field
    // null.
    for (TDBColumn& c : columns_)
        c.Field = ds && ds->Active() ? ds->FindField(c.FieldName) : nullptr;
}

void TDBGrid::LinkActive()
{
    // The order matters: stale pending text goes first, then fields are found so that Reload's
    // repaint reads the right fields, then the cursor and headers follow.
    pending_.reset();
    FindFields();
    model_->Reload();
    FollowCursor();
    ColumnsChanged();
}

void TDBGrid::DataChanged()
{
    model_->Reload();
    FollowCursor();
}

void TDBGrid::Scrolled()
{
    FollowCursor();
}

void TDBGrid::TGridLink::RecordChanged(TField*)
{
    // Only the dataset's current row is repainted, as the record that changed.
    Owner->model_->RowChanged(Owner->CurrentRow());
}

void TDBGrid::TGridLink::EditingChanged()
{
    // The indicator column is repainted when the editing state changes.
    Owner->FixedHeader()->viewport()->update();
}

void TDBGrid::FollowCursor()
{
    const int row = CurrentRow();
    // Pending text belongs to one row; once the dataset's record is elsewhere, it is dropped.
    if (pending_ && pending_->Row != row)
        pending_.reset();
    // No record, or a record beyond the model's rows, leaves the view where it is.
    if (row < 0 || row >= model_->rowCount())
        return;
    // following_ tells currentChanged that this move comes from the dataset, so it must not move
    // the dataset back.
    following_ = true;
    // The current column is kept; with no current index (-1) column 0 is used, clamped to the last
    // column.
    const int column = std::max(0, currentIndex().column());
    const QModelIndex at = model_->index(row, std::min(column, std::max(0, ColumnCount() - 1)));
    if (at.isValid() && at != currentIndex())
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    if (at.isValid())
        scrollTo(at);
    following_ = false;
    // The indicator moves with the record, so the fixed column is repainted even when the view did
    // not move.
    FixedHeader()->viewport()->update();
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    TGridView::currentChanged(current, previous);
    FixedHeader()->viewport()->update();
    // Moves made by FollowCursor, or a move to no cell, do not touch the dataset.
    if (following_ || !current.isValid())
        return;
    TDataSet* ds = DataSet();
    // A move within the current record, such as a column change, leaves the dataset where it is.
    if (!ds || !ds->Active() || current.row() == ds->RecNo() - 1)
        return;
    // Leaving the row drops its pending text before the dataset moves.
    pending_.reset();
    if (!ds->SetRecNo(current.row() + 1)) {
        // The record being edited could not be written: the grid stays on it.
        ReportWriteError(OnWriteError, ds->LastError());
        // The view is pulled back to the record the dataset stayed on.
        FollowCursor();
    }
}

// ---- drawing ----

void TDBGrid::DrawCell(QPainter& p, const QRect& rect, const QModelIndex& index, bool current)
{
    // at() throws on a column index outside columns_.
    const TDBColumn& c = columns_.at(size_t(index.column()));
    const QRect inner = InsetForLines(p, rect, ColLines, RowLines);
    p.fillRect(inner, ToQColor(c.Color));
    p.setFont(c.Font.ToQFont());
    p.setPen(ToQColor(c.Font.Color));
    // The text keeps 2 pixels of padding on each side and is clipped to one line.
    p.drawText(inner.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               CellText(index.row(), index.column()));
    // The dotted focus frame is drawn only on the current cell, and only while the grid has focus.
    if (current && hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(inner.adjusted(0, 0, -1, -1));
    }
}

void TDBGrid::DrawTitle(QPainter& p, const QRect& rect, int column)
{
    const QRect inner = InsetForLines(p, rect, FixedColLines, FixedRowLines);
    p.fillRect(inner, ToQColor(FixedColor));
    // Title cells past the last column are only filled with the fixed colour.
    if (column < 0 || column >= ColumnCount())
        return;
    const TDBColumn& c = columns_[size_t(column)];
    // 1 centres, 2 aligns right, and 0 or any other value aligns left.
    const Qt::Alignment h = c.TitleAlignment == 1 ? Qt::AlignHCenter : c.TitleAlignment == 2 ? Qt::AlignRight
                                                                                              : Qt::AlignLeft;
    p.setFont(c.TitleFont.ToQFont());
    p.setPen(ToQColor(c.TitleFont.Color));
    p.drawText(inner.adjusted(2, 0, -2, 0), h | Qt::AlignVCenter | Qt::TextSingleLine, c.Title);
}

void TDBGrid::DrawFixedCell(QPainter& p, const QRect& rect, int row)
{
    const QRect inner = InsetForLines(p, rect, FixedColLines, FixedRowLines);
    p.fillRect(inner, ToQColor(FixedColor));
    // Only the current record's row gets a mark.
    if (row != CurrentRow())
        return;
    // The current record: a triangle where there is room for one, else a dark mark.
    if (inner.width() < 8) {
        // Narrower than 8 pixels, the triangle would not fit, so the inset rectangle is filled
        // instead.
        p.fillRect(inner.adjusted(1, 1, -1, -1), Qt::black);
        return;
    }
    // The triangle is 4 wide and 8 tall, starting 2 pixels in: with left 0 and centre y 10, its
    // points are (2,6), (6,10) and (2,14).
    const int cy = inner.center().y();
    QPainterPath t;
    t.moveTo(inner.left() + 2, cy - 4);
    t.lineTo(inner.left() + 6, cy);
    t.lineTo(inner.left() + 2, cy + 4);
    t.closeSubpath();
    p.fillPath(t, Qt::black);
}

QFont TDBGrid::CellFont(const QModelIndex& index) const
{
    // Out-of-range columns fall back to the grid's own font.
    return index.column() >= 0 && index.column() < ColumnCount() ? columns_[size_t(index.column())].Font.ToQFont()
                                                                  : font();
}
