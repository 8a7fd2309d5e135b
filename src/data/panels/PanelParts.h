#pragma once
// What the SQL, sort and filter panels share: their string grids, the test grid that shows the
// rows of a data source, and the steps that make bound objects follow a changed data source.
#include "data/CloneTable.h"
#include "platform/db/DataSet.h"
#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <QTableWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// A grid of texts without title rows, fixed column widths and row heights, lines between the
// cells, and one dataset field per row (the key the sort panels keep in a hidden column). A click
// on a cell calls OnSelectCell. The sort panels' field listings are written into it.
class TCellGrid : public QTableWidget, public TSortGrid {
    Q_OBJECT
public:
    TCellGrid(QWidget* parent, std::initializer_list<int> columnWidths, int rows, int rowHeight = 18);

    int RowCount() const override { return rowCount(); }
    void SetRowCount(int rows) override;
    void SetCell(int col, int row, const QString& text) override;
    void SetCellObject(int col, int row, TField* field) override;
    QString Cell(int col, int row) const;
    TField* CellObject(int row) const;
    // Every cell emptied and every key forgotten; the row count stays.
    void ClearCells();
    // The middle of a cell in the viewport's coordinates (where a click lands on it).
    QPoint CellCenter(int col, int row) const;

    std::function<void(int col, int row)> OnSelectCell;

private:
    std::vector<TField*> keys_;
    int rowHeight_;
};

// The rows of a data source as a read-only table: a column per field under its name, a row per
// record the dataset holds (filtered ones left out). It follows the dataset through a data link
// and shows nothing without a data source.
class TRecordGrid : public QTableView {
    Q_OBJECT
public:
    explicit TRecordGrid(QWidget* parent);
    ~TRecordGrid() override;
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const;
    // The text shown in a cell (row and column from 0), empty outside the rows.
    QString Text(int row, int col) const;
    int Rows() const;
    QStringList ColumnTitles() const;

private:
    class Model;
    std::unique_ptr<Model> model_;
};

// The SQL of a query wrapper with the order list in place of its ORDER BY list: the head, then
// "ORDER BY" and the list unless it is empty, then the tail.
QStringList OrderedSql(const TCloneDataSource& wrapper, const QString& order);

// Bound objects show the first record of what the data source now holds; the project has a
// change to save.
void ShowChangedData(TCloneSource* source);

// Every object bound to the data source gives it up, wherever it is (on a form, cut out or
// removed): the data source is about to go.
void UnbindFromSource(TCloneDataSource* source);

// The lines of a plain-text editor and back.
QStringList EditorLines(const QPlainTextEdit* editor);
void SetEditorLines(QPlainTextEdit* editor, const QStringList& lines);

// Places a child widget at a fixed place of the panel (left, top, width, height in pixels).
template <class W>
W* Placed(W* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A push button of the panels' size (75 x 25) at a place.
QPushButton* PanelButton(QWidget* parent, const QString& caption, int left, int top);

// A label at a place, naming the control it is for.
QLabel* PanelLabel(QWidget* parent, const QString& text, int left, int top, QWidget* buddy = nullptr);

// A click on a row of a field listing: column 0 or 1 takes the field into the sort list or out of
// it, column 2 flips the direction of a listed field.
void ClickSortEntry(TCloneDataSource& wrapper, TField* field, int col);
// The wrapper's field listing in the grid, emptied first so that no key of an earlier opening
// stays; an empty grid while the wrapper's dataset is closed.
void FillSortGrid(TCellGrid& grid, TCloneDataSource* wrapper);

// Closes the modal window the panel lies in with a result.
void CloseWindowOf(QWidget* panel, int result);
