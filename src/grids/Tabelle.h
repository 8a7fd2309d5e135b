#pragma once
// TTabelle: one of the two thin rulers of a string grid. The column ruler runs along the top edge
// with one entry per grid column, the row ruler along the left edge with one entry per grid row.
// The ruler keeps the sizes of its entries in pixels and in logical units; the grid lays its cells
// out from them. Dragging the boundary after an entry sizes it, dragging an entry moves it and a
// click selects it.
//
// The ruler is a small string grid of its own: the column ruler has one fixed row of 3 pixels (and
// a second row of 0 pixels), the row ruler one fixed column of 3 pixels (and a second of 0). Along
// its axis an entry of size 0 takes no room, its line neither, as in the grid's layout.
#include "platform/Color.h"
#include "platform/Types.h"
#include <QString>
#include <QWidget>
#include <vector>

class TDynStrGrid;

class TTabelle : public QWidget {
    Q_OBJECT
public:
    TTabelle(TDynStrGrid* grid, Int16 orientation);

    Int16 Orientation = 0; // 0 the column ruler (top), 1 the row ruler (left)
    TTabelle* Partner = nullptr;
    TDynStrGrid* Grid = nullptr;
    Int32 SelectedCol = -1, SelectedRow = -1;
    // Size changes are handled only while set.
    bool Ready = false;
    // A move or resize has just happened: the next mouse release selects nothing.
    bool JustDragged = false;
    QString RulerName;
    // Line width in logical units; the pixel line width is [pGridLinewidth x zoom].
    Int32 pGridLinewidth = 1;
    Int32 LogicalColWidth = 0, LogicalRowHeight = 0;
    Int32 LastChangedCol = -1, LastChangedRow = -1;

    // ---- the string grid ----
    int ColCount() const { return int(colWidths_.size()); }
    int RowCount() const { return int(rowHeights_.size()); }
    // New columns (rows) take the default width (height).
    void SetColCount(int n);
    void SetRowCount(int n);
    int FixedCols = 0, FixedRows = 0;
    int DefaultColWidth() const { return defaultColWidth_; }
    int DefaultRowHeight() const { return defaultRowHeight_; }
    // Setting a default size gives every column (row) that size, as a string grid does.
    void SetDefaultColWidth(int w);
    void SetDefaultRowHeight(int h);
    int ColWidth(int i) const;
    int RowHeight(int i) const;
    void SetColWidth(int i, int w);
    void SetRowHeight(int i, int h);
    // The pixel line width between entries.
    int GridLineWidth = 1;
    TColor Color = clBlack, FixedColor = clBlack;

    // ---- the entries along the ruler's axis: columns of the column ruler, rows of the row ruler ----
    int Count() const { return Orientation == 0 ? ColCount() : RowCount(); }
    int Size(int i) const { return Orientation == 0 ? ColWidth(i) : RowHeight(i); }
    void SetSize(int i, int pixels);
    // The entry's logical size, and its mark: its size changed since the last layout.
    Int32 Logical(int i) const;
    void SetLogical(int i, Int32 value);
    bool Changed(int i) const;
    void SetChanged(int i, bool value);
    Int32 LogicalDefault() const { return Orientation == 0 ? LogicalColWidth : LogicalRowHeight; }
    // The pixel offset of an entry from the ruler's start, and the extent of all entries: each
    // entry with room adds its size and a line, the last line not counted.
    int Start(int i) const;
    int Extent() const;
    // The same in logical units.
    Int32 LogicalStart(int i) const;
    Int32 LogicalExtent() const;
    // The entry under a pixel offset along the axis; -1 outside every entry.
    int EntryAt(int position) const;
    // The entry whose trailing boundary lies at a pixel offset (where a drag sizes it); -1 for none.
    int BoundaryAt(int position) const;

    // Entry i moves to place to, the others close up (sizes, logical sizes and marks travel).
    void MoveEntry(int from, int to);
    // A new entry at index at with the given sizes; the entry at index at is removed.
    void InsertEntry(int at, int pixels, Int32 logical);
    void DeleteEntry(int at);
    // Every entry's pixel size := [logical size x factor]; the default and the line likewise.
    void Zoom(double factor);
    void ClearChanged();

    // Every entry whose pixel size differs from [logical x zoom] takes [pixels / zoom] as its
    // logical size and is marked changed.
    void TakePixelSizes();
    // The size-change handling: TakePixelSizes, then the grid lays itself out. A change made with
    // the mouse also sets JustDragged.
    void SizesChanged(bool byMouse);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // The last entry that takes room; -1 for none.
    int LastWithRoom() const;
    int AxisPosition(const QPoint& p) const { return Orientation == 0 ? p.x() : p.y(); }
    std::vector<int>& AxisSizes() { return Orientation == 0 ? colWidths_ : rowHeights_; }
    // Keeps the logical sizes and the marks as many as the entries; new ones take the default.
    void FitLogical();
    void Select(int entry);

    std::vector<int> colWidths_, rowHeights_;
    // Along the axis: the logical size and the changed mark of each entry.
    std::vector<Int32> logical_;
    std::vector<char> changed_;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24;

    enum class TDrag { None, Pressed, Sizing, Moving };
    TDrag drag_ = TDrag::None;
    int dragEntry_ = -1;  // the entry being sized or moved
    int pressAt_ = 0;     // where the button went down, along the axis
    int dropTarget_ = -1; // where a moved entry would land
};
