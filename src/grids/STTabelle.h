#pragma once
// TStTabelle: the stored-text grid's hosted grid, a string grid of texts the user types into. Its
// first column and first row are fixed: the title row holds the columns' captions (the header
// above the data cells) and the fixed column the rows' texts (the header at their left); the
// cell (0, 0) is the corner. Cells are addressed as in a string grid: Cells(column, row), both
// counting the fixed ones. Every cell is drawn by the grid in the looks of its column's panel.
#include "platform/Canvas.h"
#include "platform/GridView.h"
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

class TDynSTStrGrid;
class TSTColPanel;
class TStTabelle;

class TSTModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TSTModel(TStTabelle* grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    friend class TStTabelle;
    TStTabelle* grid_;
};

class TStTabelle : public TGridView {
    Q_OBJECT
public:
    explicit TStTabelle(TDynSTStrGrid* owner);

    TDynSTStrGrid* Owner = nullptr;
    // Default sizes of new columns and rows, logical.
    Int32 LogicalColWidth = 100, LogicalRowHeight = 20;
    // One logical height per row, the title row first.
    std::vector<Int32> LogicalRowHeights;
    // The cell under the last press; -1 for none.
    Int32 ClickCol = -1, ClickRow = -1;
    // Size changes come from the object and are not stored back.
    bool Applying = false;
    bool Editable = true;

    // ---- the string grid ----
    int ColCount() const { return int(cols_.size()); }
    int RowCount() const { return rows_; }
    // At least one data column and one data row besides the fixed ones.
    void SetColCount(int n);
    void SetRowCount(int n);
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // The texts of a column, the title first.
    const QStringList& ColumnTexts(int column) const { return cols_.at(size_t(column)); }
    int ColWidth(int column) const;
    void SetColWidth(int column, int pixels);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int pixels);
    // Moves a data column (grid numbering, 1 and above), with its texts.
    void MoveGridColumn(int from, int to);
    // Repaints after looks changed.
    void LooksChanged();

    // Draws the cells that fit into area of a canvas, from the first column in sight and the
    // title row down, at the given scale: the printout of the grid.
    void PrintTo(TCanvas& canvas, const TRect& area, double scaleX, double scaleY);

    void DrawCell(QPainter& p, const QRect& rect, const QModelIndex& index, bool current) override;
    void DrawTitle(QPainter& p, const QRect& rect, int column) override;
    void DrawFixedCell(QPainter& p, const QRect& rect, int row) override;
    void DrawCorner(QPainter& p, const QRect& rect) override;
    QFont CellFont(const QModelIndex& index) const override;

protected:
    void MoveModelColumn(int from, int to) override;

private:
    // The fill and text of any cell (grid numbering), on any canvas.
    void PaintGridCell(TCanvas& canvas, const TRect& rect, int column, int row, bool print);
    void PaintOnto(QPainter& p, const QRect& rect, int column, int row, bool rightLine, bool bottomLine);
    TSTColPanel* PanelOf(int column) const;
    TSTModel* model_ = nullptr;
    std::vector<QStringList> cols_;
    int rows_ = 0;
};
