#include "designer/BrushStyleImage.h"
#include "content/DynGraphik.h"
#include "objects/DYNPanel.h"
#include "platform/Canvas.h"
#include "platform/Font.h"
#include "shell/Variable.h"
#include <QFontMetrics>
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
    if (row < 0 || row >= Rows || column < 0 || column >= Columns)
        return NoChange;
    return values[row][column];
}

TBrushStyleImage::TBrushStyleImage(QWidget* parent) : TPickerImage(parent)
{
    Draw();
}

void TBrushStyleImage::FillWithStyle(QPainter& p, const QRect& rect, int brushStyle, TColor paper, TColor ink,
                                     bool inverted)
{
    if (brushStyle == bsClear) {
        // No fill at all.
        p.fillRect(rect, Qt::white);
        return;
    }
    const TFillColors fill = FillColorsOf(paper, ink, inverted);
    p.fillRect(rect, ToQColor(fill.Background));
    const Qt::BrushStyle pattern = ToQtBrushStyle(brushStyle);
    if (pattern != Qt::NoBrush)
        p.fillRect(rect, QBrush(ToQColor(fill.Brush), pattern));
}

namespace {
// The brush styles that draw lines (all but the plain fill and no fill).
bool IsPattern(int brushStyle)
{
    return brushStyle != bsSolid && brushStyle != bsClear;
}

// A shape's hatching is drawn in its outline colour, every other object's in black.
TColor InkOf(const TDynPanel& object)
{
    const auto* shape = dynamic_cast<const TDynGraphik*>(&object);
    return shape ? shape->OutlineColor : clBlack;
}
} // namespace

void TBrushStyleImage::PaintSample(QPainter& p, const QRect& cell, const TDynPanel& object)
{
    const QRect inner = DrawCellFrame(p, SampleSquare(cell), 1);
    FillWithStyle(p, inner, object.BrushStyle, object.BackColor, InkOf(object), object.Hatched);
}

void TBrushStyleImage::DrawCells(QPainter& p)
{
    // The cells show each style as the selected object would be filled with it.
    const TColor paper = SelectedObject ? SelectedObject->BackColor : clWhite;
    const TColor ink = SelectedObject ? InkOf(*SelectedObject) : clBlack;
    p.setFont(CellFont());
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) {
            const int value = CellValue(row, column);
            if (value == NoChange)
                continue;
            const QRect cell = CellRect(row, column);
            const QRect inner = DrawCellFrame(p, cell, CellBorder);
            if (value == InversCell) {
                p.setPen(Qt::black);
                p.drawText(cell.left() + 1, cell.top() + 10 + p.fontMetrics().ascent(), Texts(109));
            } else if (value == bsClear) {
                // The caption shrinks until it fits the cell whatever the font.
                const QString caption = QStringLiteral("Clear");
                QFont f = CellFont();
                while (f.pixelSize() > 5 && QFontMetrics(f).horizontalAdvance(caption) > inner.width() - 2)
                    f.setPixelSize(f.pixelSize() - 1);
                p.setFont(f);
                p.setPen(Qt::black);
                p.drawText(inner, Qt::AlignCenter, caption);
                p.setFont(CellFont());
            } else {
                FillWithStyle(p, inner, value, paper, ink, IsPattern(value));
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
    if (value == InversCell)
        object->SetFillStyle(object->BrushStyle, !object->Hatched);
    else
        // A pattern comes as its cell shows it: black hatching over the object's colour.
        object->SetFillStyle(value, IsPattern(value));
    Modified = true;
}
