#pragma once
// TSTColPanel: the invisible object that stands for one column of a stored-text grid, the fixed
// column included. A press on the column's title cell (the corner for the fixed column) selects
// it; its title, colours, fonts, width and alignment are edited on the property panel and drawn by
// the grid.
#include "objects/DYNPanel.h"

class TDynSTStrGrid;
class TStTabelle;

class TSTColPanel : public TDynPanel {
    Q_OBJECT
public:
    TSTColPanel(TComponent* owner, QWidget* parent);

    // The column it stands for (0 the fixed column).
    Int32 ColumnIndex = 0;
    TStTabelle* Grid = nullptr;
    TDynSTStrGrid* OwnerGrid = nullptr;
    TColor ColumnColor = clWhite;
    // The column's title: its cell in the title row.
    QString Caption;

    // Stands for column index: takes its caption from the title cell and its name from it.
    void LinkToColumn(int index);

    // ---- the common protocol ----
    void UpdateLayout() override;
    void ApplyZoom(double factor) override;
    void StoreLogicalBounds() override;
    void Activate() override;
    void Select() override;
    void Setpwidth(Int32 value) override;
    void SetTitle(const QString& text) override;
    void SetFillStyle(int brushStyle, bool hatched) override;
    void SetColor(TColor color) override;
    void SetObjectFont(const TFont& font) override;
    void SetTitleFont(const TFont& font) override;
    void SetContentAlignment(Int32 vertical, Int32 horizontal) override;
    void Repaint() override {}
    void PaintTo(TCanvas&) override {}

    // The complete record: the common record, the title font and its size, the column colour.
    void SaveEntry();
    void LoadEntry();
};
