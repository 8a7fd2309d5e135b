#pragma once
// TGridView: the table control of the designer's grids, a QTableView over any model. The title
// row (the horizontal header), the fixed column (the vertical header), the corner between them
// and every cell are drawn by the grid itself, with separate switches for the lines between data
// cells and between fixed cells. Only the rows in sight are painted and no widget is made per row,
// so a model of any length costs nothing beyond its own data.
//
// Columns keep their model order: a title dragged to another place is put back at once and the
// grid is told to move the column in its model (MoveModelColumn), so that the header's visual
// and logical order always agree.
#include "platform/Color.h"
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

class TGridView;

// A header whose sections the grid draws and whose extent (the title row's height, the fixed
// column's width) the grid sets.
class TGridHeader : public QHeaderView {
    Q_OBJECT
public:
    TGridHeader(Qt::Orientation orientation, TGridView* grid);
    // The height of a horizontal header, the width of a vertical one.
    int Extent() const { return extent_; }
    void SetExtent(int pixels);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TGridView* grid_;
    int extent_ = 20;
};

class TGridView : public QTableView {
    Q_OBJECT
public:
    explicit TGridView(QWidget* parent);
    ~TGridView() override;

    // Lines between data cells (rows, columns) and between fixed cells.
    bool RowLines = true, ColLines = true;
    bool FixedRowLines = true, FixedColLines = true;
    TColor FixedColor = clSilver;
    TColor CellColor = clWhite;
    TColor LineColor = clGray;

    // 0 none, 1 vertical, 2 horizontal, 3 both; other values change nothing.
    void SetScrollBars(int choice);
    int ScrollBars() const { return scrollBars_; }
    void SetTitleHeight(int pixels);
    int TitleHeight() const;
    void SetFixedColWidth(int pixels);
    int FixedColWidth() const;
    void SetFixedColVisible(bool visible);
    // Where a column (row) begins in the grid's own coordinates; -1 for a hidden one.
    int ColumnLeft(int column) const;
    int RowTop(int row) const;
    // The first row in sight and how many rows are (at least partly) in sight.
    int TopRow() const;
    int VisibleRowCount() const;
    // Moves a column: the header follows and the grid moves it in its model.
    void MoveColumn(int from, int to);

    TGridHeader* TitleHeader() const { return titles_; }
    TGridHeader* FixedHeader() const { return fixed_; }

    // ---- drawing, overridden by the grids ----
    virtual void DrawCell(QPainter& p, const QRect& rect, const QModelIndex& index, bool current);
    virtual void DrawTitle(QPainter& p, const QRect& rect, int column);
    virtual void DrawFixedCell(QPainter& p, const QRect& rect, int row);
    virtual void DrawCorner(QPainter& p, const QRect& rect);
    // The font an editor of the cell shows.
    virtual QFont CellFont(const QModelIndex& index) const;

    // Fills rect with the line colour and gives the part that remains when the lines on its right
    // and bottom edge are left out.
    QRect InsetForLines(QPainter& p, const QRect& rect, bool right, bool bottom) const;

signals:
    void TitleClicked(int column);
    void TitlePressed(int column, QPoint pos);
    void ColumnMoved(int from, int to);
    void ColumnResized(int column, int width);
    void RowResized(int row, int height);
    void CornerPressed();
    void HorizontallyScrolled();
    void VerticallyScrolled();

protected:
    // The model moves its column from one place to another (nothing by default); the grid keeps
    // the columns' widths and hidden states with them.
    virtual void MoveModelColumn(int from, int to);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SectionMoved(int logical, int oldVisual, int newVisual);
    TGridHeader* titles_ = nullptr;
    TGridHeader* fixed_ = nullptr;
    QWidget* corner_ = nullptr;
    int scrollBars_ = 3;
    bool restoring_ = false;
};

// The delegate of a grid: cells are drawn by the grid; editors take the cell's font.
class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGridDelegate(TGridView* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TGridView* grid_;
};
