#pragma once
// TDBTabelle: the database grid's hosted grid. It draws every data cell itself, in the font,
// colour, fill and alignment of the column's panel and with the object's stripes; counts title
// clicks (every third sorts the data source by the clicked column); tells its object of column
// moves and width changes; and passes presses in its data area on to its object, so that the
// object can be selected and dragged in the designer.
#include "platform/Canvas.h"
#include "platform/db/DBGrid.h"

class TDynDBStrGrid;
class TColPanel;

class TDBTabelle : public TDBGrid {
    Q_OBJECT
public:
    explicit TDBTabelle(TDynDBStrGrid* owner);

    TDynDBStrGrid* Owner = nullptr;
    Int32 TitleClicks = 0;
    // A column move just happened: the next title click is ignored.
    bool JustMoved = false;
    // Set while a title-click sort runs.
    bool Sorting = false;
    bool Zooming = false;

    // Graphic and binary fields show "binär"; other fields their display text.
    QString CellText(int row, int column) const override;
    void DrawCell(QPainter& p, const QRect& rect, const QModelIndex& index, bool current) override;

    // The fill and text of one data cell (row in the grid, column), on any canvas: the panel's
    // fill style and colour (hatched, striped on odd rows from the first shown, or the column's
    // colour), then the text in the panel's font and alignment.
    void PaintDataCell(TCanvas& canvas, const TRect& rect, int row, int column, bool striped);
    // Draws the title row and the rows in sight into area of a canvas at the given scale (logical
    // pixels to canvas pixels): the printout of the grid.
    void PrintTo(TCanvas& canvas, const TRect& area, double scaleX, double scaleY);

private:
    TColPanel* PanelOf(int column) const;
};
