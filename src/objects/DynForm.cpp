/*
 * The base page form: a panel the size of the printer page in screen pixels, with four margin
 * strips around a content area, a zoom and a drawing grid. SetZoom picks a percent with
 * ZoomPercentFor and LimitZoom, then SetPageGeometry resizes the page and the strips.
 * UpdateFrameRects derives the border, content and outer frames from the strips, and UpdateLayout
 * repaints everything onto Background. ZoomPercent and SnapToGrid are also kept in globals shared
 * with other code.
 */
#include "objects/DynForm.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/RScrollBox.h"
#include "platform/Screen.h"
#include "shell/Variable.h"
#include <QScrollBar>
#include <cmath>

// Indices 0 and 1 are empty because ZoomPercentFor computes them as fit page and fit width;
// indices 2 to 9 are fixed percents.
const std::array<QString, 10> ZoomItems = {
    QString(), QString(), QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"),
    QStringLiteral("100"), QStringLiteral("125"), QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("250")};

namespace {
std::unique_ptr<TPageStrip> NewMarginStrip(TDynForm* form)
{
    // The installed form parts' strip is used when there is one, otherwise a plain TPageStrip.
    if (TFormParts* parts = FormParts())
        return parts->CreateMarginStrip(form);
    return std::make_unique<TPageStrip>(form);
}
} // namespace

std::function<QSize()>& TDynForm::HostAreaProvider()
{
    // One provider shared by every form. When it is set, it gives the area the zoom fits into,
    // ahead of the scroll box's parent.
    static std::function<QSize()> provider;
    return provider;
}

TDynForm::TDynForm(TComponent* owner, QWidget* parent) : TDynRichEdit(owner, parent)
{
    // The printer metrics are fetched only while PrinterDpiX is still 0; the page size below
    // divides by them.
    if (PrinterDpiX == 0)
        TakePrinterMetrics();
    KindInfo = KindByCode(kcForm);
    Name = KindInfo.Name + NumberText;
    Interaction = ibReport;
    SetHint(QString());
    BackColor = clWhite;
    BevelInner = BevelOuter = TBevelCut::bvNone;
    BorderWidth = 0;
    BorderPixels = PreviousBorderPixels = 0;
    GrowWithBorder = false;
    ptop = pleft = 0;
    const double ppi = TScreen::PixelsPerInch();
    // Printer dots are converted to screen pixels. Example: 4960 dots at 96 ppi and 600 dpi gives
    // 793.6, which rounds to 794.
    pwidth = RoundHalfEven(PageWidthDots * ppi / PrinterDpiX);
    pheight = RoundHalfEven(PageHeightDots * ppi / PrinterDpiY);
    MarginLeftPanel = NewMarginStrip(this);
    MarginTopPanel = NewMarginStrip(this);
    MarginRightPanel = NewMarginStrip(this);
    MarginBottomPanel = NewMarginStrip(this);
    Content = nullptr;
    SetLocked(true);
    ::ZoomPercent = 100.0;
    ZoomFactor = 1.0;
    // The grid is 10 mm in logical pixels.
    GridLogical = RoundHalfEven(PixelsPerMmX * 10);
    GridPixels = GridStep = RoundHalfEven(GridLogical * ZoomFactor);
    SetBounds(0, 0, pwidth, pheight);
}

TDynForm::~TDynForm() = default;

double TDynForm::ZoomPercentFor(int index)
{
    ComputeAvailableArea();
    const double aw = AvailableWidth, ah = AvailableHeight;
    if (index == 0) {
        // Fit page starts 5 % above the height ratio and steps down by 0.05. Example: ah 800 and
        // pheight 1123 give 0.748 (840 px), then 0.698 (783 px), then 0.648 (727 px), which is
        // below 760; that returns 64.8 if the width also fits.
        double z = ah / pheight * 1.05;
        // Stop at a zoom that shows the whole page; never below 5 %.
        while (z > 0.05 && !(std::trunc(pheight * z) < ah - 40 && std::trunc(pwidth * z) < aw))
            z -= 0.05;
        return z * 100.0;
    }
    if (index == 1) {
        // Fit width keeps 50 pixels spare and does not look at the height.
        double z = aw / pwidth * 1.05;
        while (z > 0.05 && !(std::trunc(pwidth * z) < aw - 50))
            z -= 0.05;
        return z * 100.0;
    }
    bool ok = false;
    // Indices 2 to 9 parse their text; any other index, or text that does not parse, gives 100.
    const int v = (index >= 0 && index < int(ZoomItems.size())) ? ZoomItems[size_t(index)].toInt(&ok) : 0;
    return ok ? v : 100.0;
}

void TDynForm::SetZoom(int index)
{
    // An index of -1 leaves the zoom unchanged.
    if (index == -1)
        return;
    // The form stays hidden while its size changes. The logical values are kept until the end, and
    // the scroll bars go back to the origin.
    hide();
    KeepLogicalValues = true;
    double percent = ZoomPercentFor(index);
    LimitZoom(percent);
    ZoomFactor = percent / 100.0;
    if (ScrollBox) {
        ScrollBox->horizontalScrollBar()->setValue(0);
        ScrollBox->verticalScrollBar()->setValue(0);
    }
    SetPageGeometry(PrintMargins);
    ZoomPercent = percent;
    ZoomIndex = index;
    // The grid keeps its logical size and is rescaled to the new zoom.
    GridPixels = RoundHalfEven(GridLogical * ZoomFactor);
    GridStep = GridPixels;
    ::ZoomPercent = percent;
    ApplyZoom(ZoomFactor);
    UpdateLayout();
    PlaceScrollBox();
    // The rulers sit beside the page: the designer redraws them at the zoom and moves the form
    // beside them. Without rulers the form lies in its parent's corner.
    TDesignerLink* designer = Designer();
    if (!(RulersVisible && designer && designer->PlaceBesideRulers(this)))
        move(0, 0);
    if (!Loading) {
        ShowUnlessHidden();
        if (auto* d = Designer())
            d->HideHandles();
    }
    KeepLogicalValues = false;
}

void TDynForm::SetPageGeometry(const TRect& m)
{
    // The margins are printer dots, converted like the page size and scaled by the zoom. The right
    // and bottom strips start at w-r and h-b.
    const int w = static_cast<int>(std::trunc(pwidth * ZoomFactor));
    const int h = static_cast<int>(std::trunc(pheight * ZoomFactor));
    resize(w, h);
    const double f = double(TScreen::PixelsPerInch()) / PrinterDpiX;
    const double g = double(TScreen::PixelsPerInch()) / PrinterDpiY;
    const int l = RoundHalfEven(m.Left * f * ZoomFactor);
    const int t = RoundHalfEven(m.Top * g * ZoomFactor);
    const int r = RoundHalfEven(m.Right * f * ZoomFactor);
    const int b = RoundHalfEven(m.Bottom * g * ZoomFactor);
    MarginLeftPanel->SetBounds(0, 0, l, h);
    MarginTopPanel->SetBounds(0, 0, w, t);
    MarginRightPanel->SetBounds(w - r, 0, r, h);
    MarginBottomPanel->SetBounds(0, h - b, w, b);
    UpdateFrameRects();
    if (ScrollBox)
        ScrollBox->FitSurface(w, h);
}

void TDynForm::UpdateFrameRects()
{
    // The margin strips do not exist yet during construction, so the base frames are used.
    if (!MarginLeftPanel) { // during construction
        TDynRichEdit::UpdateFrameRects();
        return;
    }
    const TRect inner(MarginLeftPanel->Width, MarginTopPanel->Height, Width() - MarginRightPanel->Width,
                      Height() - MarginBottomPanel->Height);
    BorderFrame->SetRect(inner);
    ContentFrame->SetRect(inner);
    OuterFrame->SetRect(TRect(0, 0, Width(), Height()));
}

void TDynForm::ComputeAvailableArea()
{
    QSize area;
    // The host provider comes first, then the scroll box's parent. Otherwise the form's own size
    // plus 4 is used, so the fallback width is exactly Width().
    if (HostAreaProvider())
        area = HostAreaProvider()();
    else if (ScrollBox && ScrollBox->parentWidget())
        area = ScrollBox->parentWidget()->size();
    else
        area = QSize(Width() + 4, Height());
    AvailableHeight = area.height();
    AvailableWidth = area.width() - 4;
}

void TDynForm::PlaceScrollBox()
{
    if (!ScrollBox)
        return;
    const int b = AvailableHeight;
    const int d = Width();
    int a = AvailableWidth;
    int start;
    // A page wider than the area starts at 0 with 8 pixels added. A narrower page gets a box 20
    // pixels wider, right-aligned: area 1000 and page 800 give start 180 and width 820.
    if (a < d) {
        start = 0;
        a += 8;
    } else {
        start = a - d - 20;
        a = d + 20;
    }
    // Both sizes are capped at the screen size minus 24.
    a = std::min(a, TScreen::Width() - 24);
    const int bb = std::min(b, TScreen::Height() - 24);
    // Inside a tab page the scroll box fills the page; the geometry matters on its own.
    if (!ScrollBox->parentWidget() || !ScrollBox->parentWidget()->layout())
        ScrollBox->setGeometry(start, 0, a, bb - 24);
    ScrollBox->FitSurface(Width(), Height());
}

void TDynForm::UpdateLayout()
{
    if (Loading)
        return;
    PreviousBorderPixels = BorderPixels;
    StoreLogicalBounds();
    UpdateFrameRects();
    pleft = ptop = 0;
    ContentFrame->SetRect(InsetBySides(BorderSides, BorderFrame->PixelRect(), BorderPixels));
    ContentFrame->StoreLogical();
    PaintTo(Background->Canvas());
    if (ShowGrid)
        DrawGrid();
    Background->Present();
}

void TDynForm::Repaint()
{
    // The whole page: content, children's shapes and the margin strips.
    PaintTo(Background->Canvas());
    if (ShowGrid)
        DrawGrid();
    Background->Present();
}

void TDynForm::PaintTo(TCanvas& canvas)
{
    TDynRichEdit::PaintTo(canvas);
    for (TPageStrip* m : {MarginLeftPanel.get(), MarginTopPanel.get(), MarginRightPanel.get(),
                                    MarginBottomPanel.get()})
        m->Paint(canvas);
}

void TDynForm::DrawGrid()
{
    // Below 4 pixels no grid is drawn.
    if (!ShowGrid || GridPixels < 4)
        return;
    TCanvas& c = Background->Canvas();
    c.Pen = TPen{clSilver, 1, psSolid, TPenMode::pmCopy};
    const int g = GridPixels;
    const TRect bf = BorderFrame->PixelRect();
    // At most 99 lines are drawn in each direction, each stopping at the border frame's right or
    // bottom edge.
    const int rows = std::min(Height() / g + 1, 100) - 1;
    for (int i = 1; i <= rows; ++i) {
        c.MoveTo(0, i * g);
        c.LineTo(bf.Right, i * g);
    }
    const int cols = std::min(Width() / g + 1, 100) - 1;
    for (int i = 1; i <= cols; ++i) {
        c.MoveTo(i * g, 0);
        c.LineTo(i * g, bf.Bottom);
    }
}

void TDynForm::SetShowGrid(bool value)
{
    ShowGrid = value;
    TDynForm::UpdateLayout();
    DrawGrid();
    Background->Present();
}

void TDynForm::SetGrid(Int32 value)
{
    // Values below 2, or at least half the page width, are ignored.
    if (value < 2 || value >= pwidth / 2)
        return;
    GridLogical = value;
    GridPixels = GridStep = RoundHalfEven(value * ZoomFactor);
}

void TDynForm::SetSnapToGrid(bool value)
{
    // The form's flag and the global setting that Activate reads are set together.
    SnapToGrid = value;
    ::SnapToGrid = value;
}
