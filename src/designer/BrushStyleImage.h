#pragma once
// TBrushStyleImage: the fill-style picker of the "Background" row. Row 0: "Invers" (toggles the
// hatched fill), solid, horizontal, vertical; row 1: forward diagonal, backward diagonal,
// cross, diagonal cross; row 2: clear, then three cells that change nothing. A pattern is taken
// hatched (black lines over the object's colour), as its cell shows it.
#include "designer/PickerImage.h"
#include "platform/Color.h"

class TBrushStyleImage : public TPickerImage {
    Q_OBJECT
public:
    // The value of a cell: a brush style 0..7, InversCell, or NoChange.
    static constexpr int InversCell = -2;
    static constexpr int NoChange = -1;
    static int CellValue(int row, int column);

    explicit TBrushStyleImage(QWidget* parent = nullptr);

    void CellClicked(int row, int column, Qt::MouseButton button) override;

    // Fills a rectangle as an object of colour paper in that brush style is filled (FillColorsOf):
    // plain, with paper lines over the ink; hatched, ink lines over the paper.
    static void FillWithStyle(QPainter& p, const QRect& rect, int brushStyle, TColor paper, TColor ink,
                              bool hatched);
    // The value-cell sample of the "Background" row: the object's fill in its own colours.
    static void PaintSample(QPainter& p, const QRect& cell, const TDynPanel& object);

protected:
    void DrawCells(QPainter& p) override;
};
