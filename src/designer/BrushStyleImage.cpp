/*
 * Draws the fill-style picker grid and applies a clicked cell to the selected panel. CellValue
 * maps each row and column to a brush style, the invert toggle or NoChange, and both DrawCells and
 * CellClicked read that one map, so a painted cell and a clicked cell always agree. FillWithStyle
 * paints a paper colour and then the pattern in ink, swapping black and white when inverted;
 * PaintSample uses it to show the selected object's current fill.
 */
#include "designer/BrushStyleImage.h"
#include "objects/DYNPanel.h"
#include "platform/Canvas.h"
#include "platform/Font.h"
#include "shell/Variable.h"
#include <QPainter>

namespace {
// Fill-style cells show their sample inside a black border of this width.
constexpr int CellBorder = 2;

QFont CellFont()
{
    QFont f(MappedFontFamily(QStringLiteral("Arial")));
    f.setPixelSize(9);
    return f;
}
} // namespace

int TBrushStyleImage::CellValue(int row, int column)
{
    static constexpr int values[3][4] = {
        {InversCell, bsSolid, bsHorizontal, bsVertical},
        {bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross},
        {bsClear, NoChange, NoChange, NoChange},
    };
    // Any index outside Rows or Columns returns NoChange instead of reading past the table, so
    // such a click does nothing.
    if (row < 0 || row >= Rows || column < 0 || column >= Columns)
        return NoChange;
    return values[row][column];
}

TBrushStyleImage::TBrushStyleImage(QWidget* parent) : TPickerImage(parent)
{
    Draw();
}

void TBrushStyleImage::FillWithStyle(QPainter& p, const QRect& rect, int brushStyle, bool inverted)
{
    const QColor ink = inverted ? Qt::white : Qt::black;
    const QColor paper = inverted ? Qt::black : Qt::white;
    // The paper goes down first, so a style with no pattern still leaves a plain filled cell.
    p.fillRect(rect, paper);
    const Qt::BrushStyle pattern = ToQtBrushStyle(brushStyle);
    // When the style maps to Qt::NoBrush only the paper fill remains.
    if (pattern != Qt::NoBrush)
        p.fillRect(rect, QBrush(ink, pattern));
}

void TBrushStyleImage::PaintSample(QPainter& p, const QRect& cell, const TDynPanel& object)
{
    const QRect inner = DrawCellFrame(p, SampleSquare(cell), 1);
    // The object's Hatched flag picks the inverted colours, so the sample matches what the Invers
    // cell toggles.
    FillWithStyle(p, inner, object.BrushStyle, object.Hatched);
}

void TBrushStyleImage::DrawCells(QPainter& p)
{
    p.setFont(CellFont());
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) {
            const int value = CellValue(row, column);
            // NoChange cells get no frame and stay blank.
            if (value == NoChange)
                continue;
            const QRect cell = CellRect(row, column);
            const QRect inner = DrawCellFrame(p, cell, CellBorder);
            if (value == InversCell) {
                p.setPen(Qt::black);
                // The baseline sits 10 pixels plus the font ascent below the cell top, inside the
                // frame drawn above.
                p.drawText(cell.left() + 1, cell.top() + 10 + p.fontMetrics().ascent(), Texts(109));
            } else if (value == bsClear) {
                p.setPen(Qt::black);
                p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral(" Clear"));
            } else {
                FillWithStyle(p, inner, value, false);
            }
        }
}

void TBrushStyleImage::CellClicked(int row, int column, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || !SelectedObject)
        return;
    const int value = CellValue(row, column);
    if (value == NoChange)
        return;
    TDynPanel* object = SelectedObject;
    // Invers keeps the current style and flips Hatched; any other cell sets that style and clears
    // Hatched, e.g. a hatched bsCross object clicked on bsVertical becomes plain bsVertical.
    if (value == InversCell)
        object->SetFillStyle(object->BrushStyle, !object->Hatched);
    else
        object->SetFillStyle(value, false);
    Modified = true;
}
