#pragma once
// TColPanel: the invisible object that stands for one column of a database grid. Clicking the
// column's title selects it; its colour, fonts, width, alignment and caption are edited on the
// property panel and passed on to the grid column. It is bound to the column's field, so that it
// is one of the data source's bound objects.
#include "objects/DYNPanel.h"

class TDBTabelle;
class TDynDBStrGrid;
struct TDBColumn;

class TColPanel : public TDynPanel {
    Q_OBJECT
public:
    TColPanel(TComponent* owner, QWidget* parent);
    ~TColPanel() override;

    // The grid column it stands for (its index in Grid), -1 while it stands for none.
    Int32 Column = -1;
    TDBTabelle* Grid = nullptr;
    TDynDBStrGrid* OwnerGrid = nullptr;
    TColor ColumnColor = clWhite;
    QString Caption;
    // The name of the column's field, kept so that columns are matched by name after reading.
    QString ColumnField;
    bool ColumnVisible = true;
    Int32 ColumnIndex = 0;

    // The grid column, or nil.
    TDBColumn* GridColumn() const;
    // Stands for column index of the grid; unless a file is being read, takes the column's looks
    // and binds itself to its field.
    void LinkToColumn(int index);
    // Passes its settings to the grid column: field name, title alignment and font, width.
    void ApplyToColumn();
    // Its logical width at the column's pixel width.
    void TakeColumnWidth(int pixels);

    // ---- the common protocol ----
    void UpdateLayout() override;
    void ApplyZoom(double factor) override;
    void StoreLogicalBounds() override;
    void Activate() override;
    void Select() override;
    void SetTitle(const QString& text) override;
    void SetColor(TColor color) override;
    void SetObjectFont(const TFont& font) override;
    void SetTitleFont(const TFont& font) override;
    void SetContentAlignment(Int32 vertical, Int32 horizontal) override;
    void Setpwidth(Int32 value) override;
    void Repaint() override {}
    void PaintTo(TCanvas&) override {}

    // The complete record: the common record, the column's field name, visibility, index and
    // colour, the caption and the title font.
    void SaveEntry();
    void LoadEntry();
};
