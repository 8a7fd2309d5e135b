/*
 * Draws the database grid's cells and its printout. The constructor connects the grid's signals to
 * the owning object: title clicks go to TitleClick, column moves set JustMoved and go to
 * ColumnMoved, and width changes and horizontal scrolls place the column objects again.
 * PaintDataCell is the one cell painter, used by DrawCell on screen and by PrintTo on any canvas.
 * It takes the fill, font and alignment from the column's panel when PanelOf finds one, else the
 * grid column's colour and font with alignment 0.
 */
#include "grids/DBTabelle.h"
#include "grids/ColPanel.h"
#include "grids/DataControls.h"
#include "grids/DynDBStrGrid.h"
#include "objects/DesignerLink.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QPainter>

namespace {
// Whether a field's cells show "binär" instead of a text.
bool ShowsBinary(const TField* f)
{
    if (!f)
        return false;
    const TFieldType t = f->DataType();
    return t == ftBlob || t == ftGraphic || t == ftTypedBinary;
}
} // namespace

TDBTabelle::TDBTabelle(TDynDBStrGrid* owner) : TDBGrid(owner), Owner(owner)
{
    FixedColor = clSilver;
    CellColor = clWhite;
    SetScrollBars(3);
    SetEditable(true);
    OnWriteError = ShowWriteError;
    // The forwarder is a child of the viewport, so it is deleted with it; presses in the data area
    // also reach the owning object.
    new TMouseForwarder(viewport(), owner);
    connect(this, &TGridView::TitleClicked, this, [this](int column) { Owner->TitleClick(column); });
    connect(this, &TGridView::ColumnMoved, this, [this](int from, int to) {
        JustMoved = true;
        Owner->ColumnMoved(from, to);
    });
    connect(this, &TGridView::ColumnResized, this, [this] {
        // Width changes while Sorting or Zooming is set do not move the column objects.
        if (!Sorting && !Zooming)
            Owner->PlaceColumnObjects();
    });
    // Scrolling sideways shifts the columns, so their objects are placed again.
    connect(this, &TGridView::HorizontallyScrolled, this, [this] { Owner->PlaceColumnObjects(); });
    // Stripes count from the first row in sight.
    connect(this, &TGridView::VerticallyScrolled, this, [this] { viewport()->update(); });
}

TColPanel* TDBTabelle::PanelOf(int column) const
{
    return Owner->ColumnPanel(column);
}

QString TDBTabelle::CellText(int row, int column) const
{
    // An index outside the columns skips the binary check and goes to the base text.
    if (column >= 0 && column < ColumnCount() && ShowsBinary(Column(column).Field))
        return Texts(122);
    return TDBGrid::CellText(row, column);
}

void TDBTabelle::PaintDataCell(TCanvas& canvas, const TRect& rect, int row, int column, bool striped)
{
    const TColPanel* panel = PanelOf(column);
    const TDBColumn& c = Column(column);
    // Only a column with a panel can be hatched.
    const bool hatched = panel && panel->Hatched;
    TColor colour = panel ? panel->ColumnColor : c.Color;
    // Hatched cells keep the column colour; otherwise striped rows take the object's StripeColor
    // when Stripes is on.
    if (!hatched && Owner->Stripes && striped)
        colour = Owner->StripeColor;
    const TFillColors fill = FillColorsOf(colour, clBlack, hatched);
    // A column without a panel uses brush style value 0.
    canvas.Brush.Style = static_cast<TBrushStyle>(panel ? panel->BrushStyle : 0);
    canvas.Brush.Color = fill.Brush;
    canvas.BackgroundColor = fill.Background;
    canvas.FillRect(rect);
    // Resetting to solid keeps later fills on this canvas unpatterned.
    canvas.Brush.Style = bsSolid;
    TFont font = panel ? panel->Font() : c.Font;
    // Canvases other than the screen surface use the panel's LogicalFontSize, when it is set, in
    // place of the size of its current font.
    if (canvas.Kind() != TCanvasKind::Surface && panel && panel->LogicalFontSize > 0)
        font.SetSize(panel->LogicalFontSize);
    DrawCellText(canvas, rect, panel ? panel->HAlign : 0, font, CellText(row, column));
}

void TDBTabelle::DrawCell(QPainter& p, const QRect& rect, const QModelIndex& index, bool current)
{
    // The rect is inset for the column and row lines, and both the fill and the focus frame use
    // the inset rect.
    const QRect inner = InsetForLines(p, rect, ColLines, RowLines);
    {
        // The canvas lives in its own block, so it is gone before the focus frame is drawn with
        // the bare painter.
        TCanvas canvas(&p, TCanvasKind::Surface);
        // Stripes count from TopRow: with TopRow 5, row 6 gives (6 - 5) % 2 = 1 and is striped,
        // row 5 is not, and after a scroll the pattern starts again at the top.
        PaintDataCell(canvas, TRect::FromQRect(inner), index.row(), index.column(), (index.row() - TopRow()) % 2 == 1);
    }
    if (current && hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // QPainter draws a one-pen rect one pixel wider and higher, so the shrink keeps the frame
        // inside inner.
        p.drawRect(inner.adjusted(0, 0, -1, -1));
    }
}

void TDBTabelle::PrintTo(TCanvas& canvas, const TRect& area, double scaleX, double scaleY)
{
    std::vector<int> columns;
    // Hidden columns take no place on the page.
    for (int i = 0; i < ColumnCount(); ++i)
        if (ColumnVisible(i))
            columns.push_back(i);
    if (columns.empty() || area.IsEmpty())
        return;
    const int top = TopRow();
    // Without a model or rows, only the title row is drawn.
    const int rows = model() && model()->rowCount() > 0 ? VisibleRowCount() : 0;
    const double zoom = ZoomFactor > 0 ? ZoomFactor : 1.0;
    // Screen pixels divided by the zoom give logical pixels, then the page scale: title 30, zoom
    // 1.5, scaleY 2 gives 40, capped at the area's height.
    const int titleHeight = std::min(area.Height(), RoundHalfEven(TitleHeight() / zoom * scaleY));
    const int line = std::max(1, RoundHalfEven(scaleX));
    // The rows share the height under the title evenly and may be fractional: 240 - 40 over 8 rows
    // gives 25.0.
    const double rowHeight = rows > 0 ? double(area.Height() - titleHeight) / rows : 0.0;
    // The columns' places: logical widths at the page's scale, the last one taking the rest.
    std::vector<TRect> spans;
    int x = area.Left;
    for (size_t k = 0; k < columns.size() && x < area.Right; ++k) {
        const TColPanel* panel = PanelOf(columns[k]);
        const Int32 logical = panel ? panel->pwidth : RoundHalfEven(ColumnWidth(columns[k]) / zoom);
        // Area 0..500, logical widths 100 and 150, scaleX 2: the first column spans 0..200, the
        // last 200..500. Columns that start at or past area.Right are dropped by the loop test.
        int right = k + 1 == columns.size() ? area.Right : std::min<int>(area.Right, x + RoundHalfEven(logical * scaleX));
        // Only Left and Right of a span are used; the rows set the heights.
        spans.push_back(TRect(x, 0, right, 0));
        x = right;
    }
    // Each cell is filled black and inset on the sides that carry lines: the lines lie between cells.
    auto cell = [&](const TRect& r) {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clBlack;
        canvas.FillRect(r);
        // The black left uncovered on the right and bottom edges forms the lines.
        return TRect(r.Left, r.Top, r.Right - (ColLines ? line : 0), r.Bottom - (RowLines ? line : 0));
    };
    for (size_t k = 0; k < spans.size(); ++k) {
        const int column = columns[k];
        const TDBColumn& c = Column(column);
        const TColPanel* panel = PanelOf(column);
        const TRect title = cell(TRect(spans[k].Left, area.Top, spans[k].Right, area.Top + titleHeight));
        canvas.Brush.Color = FixedColor;
        canvas.FillRect(title);
        TFont font = panel ? panel->TitleFont : c.TitleFont;
        // A TitleFontSize above 0 overrides the title font's own size.
        if (panel && panel->TitleFontSize > 0)
            font.SetSize(panel->TitleFontSize);
        DrawCellText(canvas, title, c.TitleAlignment, font, c.Title);
        for (int r = 0; r < rows; ++r) {
            // Each row's edges are rounded from the running total, so rounding errors do not build
            // up: at 25.5 per row, row 0 spans 0..26 and row 1 spans 26..51.
            const int y0 = area.Top + titleHeight + RoundHalfEven(r * rowHeight);
            const int y1 = area.Top + titleHeight + RoundHalfEven((r + 1) * rowHeight);
            // Odd rows from the first one shown are striped, as on screen.
            PaintDataCell(canvas, cell(TRect(spans[k].Left, y0, spans[k].Right, y1)), top + r, column, r % 2 == 1);
        }
    }
}
