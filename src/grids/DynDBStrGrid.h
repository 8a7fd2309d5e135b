#pragma once
// TDynDBStrGrid: the records of a data source as a table on a form. It hosts a TDBTabelle on its
// content frame and keeps one invisible TColPanel per grid column (the panels exist while a data
// source is bound); a click on a column's title selects its panel, and every third title click
// sorts the data source by the clicked column. On paper it prints the title row and the rows it
// shows.
#include "objects/DynRichEdit.h"
#include <memory>

class TColPanel;
class TDBTabelle;
class TObjectList;

class TDynDBStrGrid : public TDynRichEdit {
    Q_OBJECT
public:
    TDynDBStrGrid(TComponent* owner, QWidget* parent);
    ~TDynDBStrGrid() override;

    // The space between the object's edge and its grid.
    static constexpr Int32 ContentOffset = 4;
    // The columns a newly bound grid shows; the others are there, hidden.
    static constexpr int ShownColumns = 5;

    TDBTabelle* DBGrid = nullptr;
    std::unique_ptr<TObjectList> ColumnPanels;
    bool Stripes = false;
    TColor StripeColor = clSilver;
    bool RowLines = true, ColLines = true;
    TColor FixedColor = clSilver;

    int ColumnPanelCount() const;
    TColPanel* ColumnPanel(int i) const;
    // Shows the panel's column when it is hidden and hides it when it is shown.
    void ToggleColumnVisible(TColPanel* panel);
    // The panels follow the grid's columns: their places over the columns and their widths.
    void PlaceColumnObjects();
    // The grid's columns follow the panels: fields, title alignment and font, widths.
    void ApplyColumnObjects();
    // The grid takes the largest fonts of its columns for its rows and its title row.
    void FollowColumnFonts();
    // A click on a column's title; a column dragged to another place.
    void TitleClick(int column);
    void ColumnMoved(int from, int to);

    // ---- overrides of the common protocol ----
    void SetScrollBars(Int32 choice) override;
    void PaintTo(TCanvas& canvas) override;
    void Repaint() override;
    void UpdateLayout() override;
    void Activate() override;
    void BindDataSource(TCloneDataSource* source) override;
    void BindField(TField*) override {}
    void Rebind() override {}
    void SetReadOnly(bool value) override;
    void SetObjectFont(const TFont& font) override;
    void SetTitleFont(const TFont& font) override;
    void SetFillStyle(int brushStyle, bool hatched) override;
    void SetColor(TColor color) override;
    void SetFixedColor(TColor color) override;
    void ToggleGridFlag() override;
    void SetGridColor(TColor color) override;
    void ToggleHorzLines() override;
    void ToggleVertLines() override;
    void ApplyZoom(double factor) override;
    void StoreLogicalBounds() override;

    // The complete record: the rich-text record, the column panels, the title font (when the
    // record names a data source), the title size, stripes and lines, stripe and fixed colour.
    void SaveEntry();
    void LoadEntry();

private:
    void FreeColumnPanels();
    // Columns and panels for the bound data source's fields.
    void BuildColumns();
    // Puts the grid's columns into the order the panels name (after reading a file).
    void OrderColumnsByPanels();
    void PlaceGrid();
};
