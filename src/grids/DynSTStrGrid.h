#pragma once
// TDynSTStrGrid: a table of texts on a form that the user types straight into. The texts are kept
// in the object's record, not in a database. It is formatted like the database grid: a hosted
// TStTabelle with one fixed column and one fixed (title) row, and one invisible TSTColPanel per
// grid column, the fixed column's first, through which a column is formatted.
#include "objects/DynRichEdit.h"
#include <memory>

class TObjectList;
class TSTColPanel;
class TStTabelle;

class TDynSTStrGrid : public TDynRichEdit {
    Q_OBJECT
public:
    TDynSTStrGrid(TComponent* owner, QWidget* parent);
    ~TDynSTStrGrid() override;

    // The counts the rows take: data columns (besides the fixed one) and rows (the title row and
    // at least one data row).
    static constexpr Int32 MaxColumns = 99;
    static constexpr Int32 MinRows = 2, MaxRows = 1000;

    TStTabelle* TextGrid = nullptr;
    std::unique_ptr<TObjectList> ColumnPanels;
    // Data columns (grid columns less the fixed one) and grid rows (the title row included).
    Int32 Columns = 4, Rows = 5;
    bool Stripes = false;
    TColor StripeColor = clSilver;
    bool RowLines = true, ColLines = true;
    bool FixedRowLines = true, FixedColLines = true;
    TColor FixedColor = clSilver;

    int ColumnPanelCount() const;
    TSTColPanel* ColumnPanel(int i) const;

    // Every panel stands for the grid column at its place again.
    void LinkPanels();
    // The panels follow the grid's columns: places and widths.
    void PlacePanels();
    // The user sized a row: every row's logical height follows.
    void RowHeightsChanged();
    // Column widths and row heights from their logical sizes at the zoom.
    void ApplySizes(double zoom);
    // The data rows as high as the largest column font needs.
    void FitRowsToFonts();
    // A press on a title cell (0: the corner) selects that column's panel.
    void TitlePressed(int column);
    // A data column dragged to another place (grid numbering).
    void ColumnMoved(int from, int to);
    // The logical height a row needs for a font: its height in pixels x 1.3, cut, plus 1.
    static Int32 RowHeightFor(const TFont& logicalFont);

    // ---- overrides of the common protocol ----
    void PaintTo(TCanvas& canvas) override;
    void Repaint() override;
    void UpdateLayout() override;
    void Activate() override;
    void SetColCount(int n) override;
    void SetRowCount(int n) override;
    void SetObjectFont(const TFont& font) override;
    void SetTitleFont(const TFont& font) override;
    void SetReadOnly(bool value) override;
    void StoreLogicalBounds() override;
    void SetFillStyle(int brushStyle, bool hatched) override;
    void SetColor(TColor color) override;
    void SetFixedColor(TColor color) override;
    void ToggleGridFlag() override;
    void SetGridColor(TColor color) override;
    void ToggleHorzLines() override;
    void ToggleVertLines() override;
    void ToggleFixedVertLines() override;
    void ToggleFixedHorzLines() override;
    void SetScrollBars(Int32 choice) override;
    void ApplyZoom(double factor) override;
    void SetpLock(bool value) override;

    // The complete record: the content-host record, the counts, the panels, the title font, the
    // flags and colours, the sizes and every text of the data columns.
    void SaveEntry();
    void LoadEntry();

private:
    TSTColPanel* NewPanel(int column);
    // The grid takes a number of data columns: panels are added (titled with their number) or
    // removed with their columns and texts.
    void TakeColumnCount(int n);
    void PlaceGrid();
    void ApplyLines();
};
