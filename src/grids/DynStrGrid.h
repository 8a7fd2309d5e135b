#pragma once
// TDynStrGrid: a table drawn on a form. Its cells are complete rich-text objects (its Children, in
// row-major order: cell (r, c) is entry r x Columns + c), laid out in rows and columns whose sizes
// two rulers keep (TTabelle, along the top and the left edge). One TRoWColPanel per column and per
// row stands for the whole column or row in the designer and passes property changes to its cells.
// The report table (kind 15) is a string grid too and overrides the virtual operations below.
#include "objects/DynRichEdit.h"
#include <memory>
#include <utility>

class TTabelle;
class TRoWColPanel;
class TObjectList;
class TMemoryStream;

class TDynStrGrid : public TDynRichEdit {
    Q_OBJECT
public:
    // The counts the count rows and insertions reach at the most.
    static constexpr Int32 MaxCount = 99;
    // The counts a grid made by code or read from a file may have at the most.
    static constexpr Int32 MaxStoredCount = 1000;

    // A complete grid of the kind (kcGrid or kcReport) with its rulers, panels and cells.
    TDynStrGrid(TComponent* owner, QWidget* parent, Int32 kindCode, Int32 rows, Int32 columns);
    ~TDynStrGrid() override;

    Int32 Columns = 0, Rows = 0;
    TTabelle* ColumnRuler = nullptr;
    TTabelle* RowRuler = nullptr;
    // One panel per column and per row, in order (owned).
    std::unique_ptr<TObjectList> ColumnPanels, RowPanels;
    // Default width of a new column and height of a new row, logical.
    Int32 CellWidth = 0, CellHeight = 0;
    // The width of the lines between the cells at creation, pixels.
    Int32 LinePixels = 1;
    // The column or row panel that DeleteRowOrCol removes.
    TRoWColPanel* SelectedLine = nullptr;
    // The panels the last insertion made.
    TRoWColPanel* NewRowPanel = nullptr;
    TRoWColPanel* NewColumnPanel = nullptr;
    // The counts at the last renumbering of the cells.
    Int32 LastColumns = 0, LastRows = 0;
    // Set while a layout update comes from a ruler or a count change, and while a zoom is applied.
    bool ResizeFromRuler = false;
    bool Zooming = false;
    TDynStrGrid* HostGrid = this;
    // The cell a click on the grid came through, and what was selected before that click.
    TDynPanel* ClickedCell = nullptr;
    TDynPanel* SelectedBeforeClick = nullptr;

    TDynRichEdit* Cell(int row, int column) const;
    TRoWColPanel* ColumnPanel(int i) const;
    TRoWColPanel* RowPanel(int i) const;
    // The logical gap between the content frame and the cells, and its pixels.
    static constexpr Int32 CellGap = 2;
    int CellsLeft() const;
    int CellsTop() const;

    // ---- the grid's virtual operations ----
    virtual void CreateGridParts(QWidget* parent);
    virtual void CreateHeaders(QWidget* parent);
    virtual void SizeToCells();
    virtual TDynRichEdit* CreateCell();
    virtual void SetRowLineWidth(Int32 width);
    virtual void SetColLineWidth(Int32 width);
    virtual void SelectRow(Int32 index);
    virtual void SelectCol(Int32 index);
    virtual void DeleteRowOrCol();
    virtual void InsertRowOrCol();
    // Renews the cells' numbers, position keys and titles and the panels' cell lists and titles
    // when the counts changed since the last time.
    virtual void RebuildCells();
    // Column (row) from moves to place to, with its cells, its panel and its size.
    virtual void MoveColumn(int from, int to);
    virtual void MoveRow(int from, int to);

    // ---- overrides of the common protocol ----
    void UpdateLayout() override;
    void StoreLogicalBounds() override;
    void SetBorderColor(TColor color) override;
    void SetReadOnly(bool value) override;
    void SetObjectFont(const TFont& font) override;
    void SetContentColor(TColor color) override;
    void SetObjectName(const QString& name) override;
    void RebuildName() override;
    void Repaint() override;
    void PaintTo(TCanvas& canvas) override;
    void SetTransparent(bool value) override;
    void ApplyZoom(double factor) override;
    void Activate() override;
    void Rebind() override {}
    void SetColCount(int n) override;
    void SetRowCount(int n) override;
    void CellClicked(TDynPanel* cell, TDynPanel* previouslySelected) override;
    void MouseDownLeft(int x, int y, QPoint screen) override;
    void EndDragSize() override;
    void Setpwidth(Int32 value) override;
    void Setpheight(Int32 value) override;

    // ---- painting onto a preview page or the printer ----
    // Gives every cell and panel its logical place from the rulers' logical sizes, so that what is
    // printed does not depend on the zoom the grid was laid out at.
    void PlaceCellsLogically();
    // Paints the cells of one row onto the canvas, from the last column to the first.
    void PaintRowTo(TCanvas& canvas, int row);

    // ---- the record ----
    // The record body: the rich-text object's record (common record, the cells, the text block),
    // the two line widths and the two panel lists; not closed. A report table adds its own fields.
    void SaveToStream() override;
    void LoadFromStream() override;
    // The complete routines: the column and row count, the record body, CloseRecord.
    void SaveEntry();
    void LoadEntry(Int32 columns, Int32 rows);
    // The leading column and row count of a record; EStreamError for counts no grid has or that the
    // rest of the stream cannot hold cells for.
    static std::pair<Int32, Int32> ReadCounts(TMemoryStream& stream);

protected:
    // For a kind that builds on the grid: everything but the parts, which it makes with BuildGrid
    // at the end of its own constructor, when its own CreateCell is in place.
    struct TDeferParts {};
    TDynStrGrid(TComponent* owner, QWidget* parent, Int32 kindCode, Int32 rows, Int32 columns, TDeferParts);
    void BuildGrid();

    // Inserts a column (row) with its panel and cells before index s (at the end for the count);
    // the new panel, or nil when the index or the count does not allow it. Nothing is laid out.
    TRoWColPanel* InsertLineAt(bool column, int s);
    // Appends a column (row) at the end, with its panel and cells; removes a column (row) with its
    // cells.
    void AppendColumn();
    void AppendRow();
    void RemoveLine(bool column, int index);
    // A new panel bound to the grid's data source.
    TRoWColPanel* NewPanel(bool isColumn);
    // A new cell in Children at the index, shown unless a file is being read.
    TDynRichEdit* InsertCell(int index);
    // Renumbers even when the counts did not change (after a move).
    void RenumberCells();
    // Renames rulers, lists and parts after the grid's name.
    void RenameParts();
    // The grid takes other counts: columns and rows are appended or removed at the end.
    void TakeCounts(Int32 columns, Int32 rows);
    // A line width of the column ruler or the row ruler; selecting a column or a row.
    void SetLineWidth(TTabelle* ruler, Int32 width);
    void SelectLine(bool column, Int32 index);
    // Scales the columns (and the rows of a grid) to a new outer size.
    void ScaleToSize(int width, int height);

private:
    // What the border and the margins take on each side, in pixels and in logical units.
    TRect PixelInsets() const;
    TRect LogicalInsets() const;
    // The grid's logical size from the logical sizes of its columns and rows (a report table keeps
    // its height).
    void TakeLogicalSize();
    void PlaceRulers();
    void PaintCellTo(TDynPanel* cell, TCanvas& canvas);
    // The next layout shares the grid's new outer size among the columns (and rows).
    bool scaleOnLayout_ = false;
};
