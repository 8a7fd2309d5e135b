/*
 * Holds the pieces the data panels share. TCellGrid is a string grid that implements the sort-grid
 * interface and keeps one field pointer per row in a vector beside the table's own cells.
 * TRecordGrid shows a data source through an inner model that is both a table model and a data
 * link, and resets itself on every dataset notification. The free functions build the ordered SQL
 * text, make bound objects follow a changed or vanishing data source, convert editor text to and
 * from lines, place widgets, and turn clicks on a sort listing into changes of a wrapper's sort
 * list.
 */
#include "data/panels/PanelParts.h"
#include "objects/DYNPanel.h"
#include "shell/Variable.h"
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

// ---- the cell grid ----

TCellGrid::TCellGrid(QWidget* parent, std::initializer_list<int> columnWidths, int rows, int rowHeight)
    : QTableWidget(parent), rowHeight_(rowHeight)
{
    // One column per width; a width of 0 hides that column. With {20, 108, 30, 0} there are four
    // columns and the fourth is hidden.
    setColumnCount(static_cast<int>(columnWidths.size()));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // With no minimum section size, narrow widths are applied as given.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    int c = 0;
    for (int w : columnWidths) {
        setColumnWidth(c, w);
        setColumnHidden(c, w == 0);
        ++c;
    }
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    SetRowCount(rows);
    // The callback takes the column first, matching SetCell's argument order.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (OnSelectCell)
            OnSelectCell(col, row);
    });
}

void TCellGrid::SetRowCount(int rows)
{
    // A negative count becomes 0. The keys grow with null entries for new rows and shrink with
    // removed rows, so there is always exactly one key per row.
    const int n = std::max(0, rows);
    setRowCount(n);
    for (int r = 0; r < n; ++r)
        setRowHeight(r, rowHeight_);
    keys_.resize(static_cast<size_t>(n), nullptr);
}

void TCellGrid::SetCell(int col, int row, const QString& text)
{
    // Cells outside the grid are ignored, and an existing item is reused rather than replaced.
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    if (QTableWidgetItem* it = item(row, col))
        it->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text));
}

// The column is ignored: each row has one key.
void TCellGrid::SetCellObject(int, int row, TField* field)
{
    if (row >= 0 && row < static_cast<int>(keys_.size()))
        keys_[static_cast<size_t>(row)] = field;
}

QString TCellGrid::Cell(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

TField* TCellGrid::CellObject(int row) const
{
    return row >= 0 && row < static_cast<int>(keys_.size()) ? keys_[static_cast<size_t>(row)] : nullptr;
}

void TCellGrid::ClearCells()
{
    clearContents();
    std::fill(keys_.begin(), keys_.end(), nullptr);
}

QPoint TCellGrid::CellCenter(int col, int row) const
{
    return visualRect(model()->index(row, col)).center();
}

// ---- the test grid ----

class TRecordGrid::Model : public QAbstractTableModel, public TDataLink {
public:
    int rowCount(const QModelIndex& parent) const override
    {
        const TDataSet* ds = DataSet();
        // A child index, a missing dataset or a closed dataset all give 0, which leaves the table
        // empty.
        return parent.isValid() || !ds || !ds->Active() ? 0 : ds->RecordCount();
    }
    int columnCount(const QModelIndex& parent) const override
    {
        const TDataSet* ds = DataSet();
        return parent.isValid() || !ds || !ds->Active() ? 0 : ds->FieldCount();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return Text(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const TDataSet* ds = DataSet();
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !ds || !ds->Active())
            return QAbstractTableModel::headerData(section, orientation, role);
        const TField* f = ds->Fields(section);
        return f ? f->DisplayLabel() : QString();
    }
    QString Text(int row, int col) const
    {
        const TDataSet* ds = DataSet();
        if (!ds || !ds->Active() || row < 0 || row >= ds->RecordCount() || col < 0 || col >= ds->FieldCount())
            return {};
        // Model row 0 is passed to the dataset as record 1.
        return ds->DisplayTextAt(row + 1, col);
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Every notification, even a single changed record, rebuilds the whole view from the counts
    // and texts above.
    void ActiveChanged() override { Reset(); }
    void DataSetChanged() override { Reset(); }
    void LayoutChanged() override { Reset(); }
    void RecordChanged(TField*) override { Reset(); }
};

TRecordGrid::TRecordGrid(QWidget* parent) : QTableView(parent), model_(std::make_unique<Model>())
{
    setModel(model_.get());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(18);
}

TRecordGrid::~TRecordGrid()
{
    // The view is detached before model_ is destroyed with the members, so the view never holds a
    // pointer to a freed model.
    setModel(nullptr);
}

void TRecordGrid::SetDataSource(TDataSource* source)
{
    model_->SetDataSource(source);
    // Resetting makes the view re-read the counts for the new source, including a null source.
    model_->Reset();
}

TDataSource* TRecordGrid::DataSource() const
{
    return model_->DataSource();
}

QString TRecordGrid::Text(int row, int col) const
{
    return model_->Text(row, col);
}

int TRecordGrid::Rows() const
{
    return model_->rowCount(QModelIndex());
}

QStringList TRecordGrid::ColumnTitles() const
{
    QStringList out;
    for (int c = 0; c < model_->columnCount(QModelIndex()); ++c)
        out << model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// ---- shared steps ----

QStringList OrderedSql(const TCloneDataSource& wrapper, const QString& order)
{
    // With the head "Select* From Customers", the order "Name" and an empty tail, the result is
    // "Select* From Customers" followed by "ORDER BY Name".
    QStringList lines = wrapper.SqlHead.ToQStringList();
    if (!order.isEmpty())
        lines << QStringLiteral("ORDER BY ") + order;
    lines << wrapper.SqlTail.ToQStringList();
    return lines;
}

void ShowChangedData(TCloneSource* source)
{
    if (!source)
        return;
    // Moving to the first record before the signal makes bound objects show that record.
    source->MoveFirst();
    source->SignalDataChanged();
    // The order, filter and text of a data source are saved with the project.
    Modified = true;
}

void UnbindFromSource(TCloneDataSource* source)
{
    if (!source)
        return;
    // Collected first: unbinding may free widgets of an object (a text control, say).
    std::vector<QPointer<TDynPanel>> bound;
    // The scan covers every widget of the application, not one form, so objects that were cut out
    // or removed are reached too.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* o = dynamic_cast<TDynPanel*>(w); o && o->DataSource == source)
            bound.emplace_back(o);
    // QPointer skips objects freed while an earlier object was being unbound, and the source is
    // checked again because unbinding may already have changed it.
    for (const QPointer<TDynPanel>& o : bound)
        if (o && o->DataSource == source)
            o->BindDataSource(nullptr);
}

QStringList EditorLines(const QPlainTextEdit* editor)
{
    const QString text = editor->toPlainText();
    // An empty editor gives no lines rather than one empty line.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void SetEditorLines(QPlainTextEdit* editor, const QStringList& lines)
{
    editor->setPlainText(lines.join(u'\n'));
}

QPushButton* PanelButton(QWidget* parent, const QString& caption, int left, int top)
{
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(left, top, 75, 25);
    // A focused button does not become the dialog's default button for Enter.
    b->setAutoDefault(false);
    return b;
}

void CloseWindowOf(QWidget* panel, int result)
{
    // Nothing happens unless the panel's top-level window is a QDialog.
    if (auto* window = qobject_cast<QDialog*>(panel->window()))
        window->done(result);
}

QLabel* PanelLabel(QWidget* parent, const QString& text, int left, int top, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->move(left, top);
    l->adjustSize();
    // With a buddy, the label's mnemonic moves focus to that control.
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

void ClickSortEntry(TCloneDataSource& wrapper, TField* field, int col)
{
    if (!field)
        return;
    // Columns 0 and 1 toggle the field: it is removed if listed, added otherwise. Column 2 flips
    // only a listed field, and other columns do nothing.
    if (col == 0 || col == 1) {
        if (!wrapper.RemoveSortField(field))
            wrapper.AddSortField(field);
    } else if (col == 2 && wrapper.SortIndexOf(field) >= 0) {
        wrapper.ToggleSortDirection(field);
    }
}

void FillSortGrid(TCellGrid& grid, TCloneDataSource* wrapper)
{
    grid.ClearCells();
    if (wrapper && wrapper->DataSet && wrapper->DataSet->Active())
        wrapper->ListFields(grid);
}
