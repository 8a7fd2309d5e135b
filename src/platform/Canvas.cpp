#include "platform/Canvas.h"
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

Qt::BrushStyle ToQtBrushStyle(int s)
{
    switch (s) {
    case bsSolid: return Qt::SolidPattern;
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::BDiagPattern; // lower left to upper right
    case bsBDiagonal: return Qt::FDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    }
    return Qt::SolidPattern;
}

TFillColors FillColorsOf(TColor paper, TColor ink, bool hatched)
{
    return hatched ? TFillColors{ink, paper} : TFillColors{paper, ink};
}

namespace {

Qt::PenStyle ToQtPen(TPenStyle s)
{
    switch (s) {
    case psSolid: return Qt::SolidLine;
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    case psInsideFrame: return Qt::SolidLine;
    }
    return Qt::SolidLine;
}

// Fills a rectangle with the painter's brush, without an outline. Unlike QPainter::fillRect this
// leaves the pen off afterwards instead of switching it off and back, which a PDF or printer
// engine would write out twice for every rectangle.
void FillWithBrush(QPainter& p, const QRect& r)
{
    if (p.pen().style() != Qt::NoPen)
        p.setPen(Qt::NoPen);
    p.drawRect(r);
}

// Fills a rectangle with one plain colour, the same way.
void FillWithColor(QPainter& p, const QRect& r, const QColor& color)
{
    const QBrush brush(color);
    if (p.brush() != brush)
        p.setBrush(brush);
    FillWithBrush(p, r);
}
} // namespace

TCanvas::TCanvas(QPaintDevice* device, TCanvasKind kind) : device_(device), kind_(kind) {}

TCanvas::TCanvas(QPainter* external, TCanvasKind kind) : external_(external), kind_(kind) {}

TCanvas::~TCanvas()
{
    EndPaint();
}

QPaintDevice* TCanvas::Device() const
{
    return external_ ? external_->device() : device_;
}

void TCanvas::SetDevice(QPaintDevice* device)
{
    EndPaint();
    device_ = device;
}

QPainter& TCanvas::Painter()
{
    return PainterFor(nullptr);
}

QPainter& TCanvas::PainterFor(const QRect* extent)
{
    QPainter* p = external_;
    if (!p) {
        if (!own_) {
            own_ = std::make_unique<QPainter>();
            if (device_)
                own_->begin(device_);
        }
        p = own_.get();
    }
    if (p->testRenderHint(QPainter::Antialiasing))
        p->setRenderHint(QPainter::Antialiasing, false);
    if (!p->testRenderHint(QPainter::TextAntialiasing))
        p->setRenderHint(QPainter::TextAntialiasing, true);
    ApplyClip(*p, extent);
    if (p->compositionMode() != QPainter::CompositionMode_SourceOver)
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return *p;
}

void TCanvas::ApplyClip(QPainter& p, const QRect* extent)
{
    const bool has = p.hasClipping();
    const bool ours = has && appliedClipped_ && p.clipBoundingRect() == QRectF(appliedClip_.ToQRect());
    if (extent) {
        // Where the drawing lies inside both the wanted clip and the painter's own, the two agree
        // on everything it touches: the painter keeps its clip. Objects on a page alternate
        // between clipped and unclipped drawing, and each change is a new state in a PDF.
        const bool insideWanted = !clipped_ || clip_.ToQRect().contains(*extent);
        const bool insideCurrent = !has || (ours && appliedClip_.ToQRect().contains(*extent));
        if (insideWanted && insideCurrent)
            return;
    }
    if (!clipped_) {
        if (has)
            p.setClipping(false);
        appliedClipped_ = false;
        return;
    }
    // The painter may be shared (the printer's document): its clip is checked, not assumed.
    const QRect wanted = clip_.ToQRect();
    if (ours && appliedClip_ == clip_)
        return;
    p.setClipRect(wanted);
    appliedClipped_ = true;
    appliedClip_ = clip_;
}

const QFont& TCanvas::CurrentFont()
{
    if (!fontKnown_ || !(appliedFont_ == Font)) {
        appliedFont_ = Font;
        appliedQFont_ = Font.ToQFont();
        fontKnown_ = true;
        metrics_.reset();
    }
    return appliedQFont_;
}

namespace {
// The advances of the characters below U+0180 (Latin-1 and Latin Extended-A) in a font on a
// device, kept per font and resolution: a page changes fonts often, and a table takes some 350
// measurements.
std::shared_ptr<const TLatinAdvances> LatinAdvancesOf(const QFont& font, const QPaintDevice* device, int dpi)
{
    static QHash<QString, std::shared_ptr<const TLatinAdvances>> tables;
    const QString key = font.key() + u'@' + QString::number(dpi);
    if (const auto it = tables.constFind(key); it != tables.constEnd())
        return *it;
    const QFontMetricsF fm(font, device);
    auto table = std::make_shared<TLatinAdvances>();
    for (char16_t ch = 0; ch < table->size(); ++ch)
        (*table)[ch] = (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) ? -1.0f : float(fm.horizontalAdvance(QChar(ch)));
    if (tables.size() >= 256)
        tables.clear();
    tables.insert(key, table);
    return table;
}
} // namespace

const QFontMetrics& TCanvas::Metrics()
{
    const QFont& font = CurrentFont();
    const QPaintDevice* device = Device();
    // The metrics follow the device's resolution, which a printer changes between documents.
    const int dpi = device ? device->logicalDpiY() : 0;
    if (!metrics_ || metricsDevice_ != device || metricsDpi_ != dpi) {
        metrics_ = std::make_unique<QFontMetrics>(font, device);
        metricsDevice_ = device;
        metricsDpi_ = dpi;
        widths_.clear();
        latinAdvances_.reset();
    }
    return *metrics_;
}

const TLatinAdvances& TCanvas::LatinAdvances()
{
    Metrics();
    if (!latinAdvances_)
        latinAdvances_ = LatinAdvancesOf(CurrentFont(), Device(), metricsDpi_);
    return *latinAdvances_;
}

int TCanvas::WidthOf(const QString& text)
{
    const QFontMetrics& fm = Metrics();
    if (text.isEmpty())
        return 0;
    if (const auto it = widths_.constFind(text); it != widths_.constEnd())
        return *it;
    // Bounded: a long run of distinct texts (every row's own name) starts the table afresh.
    if (widths_.size() >= 4096)
        widths_.clear();
    const int width = fm.horizontalAdvance(text);
    widths_.insert(text, width);
    return width;
}

int TCanvas::WidthBound(const QString& text)
{
    const TLatinAdvances& advances = LatinAdvances();
    float sum = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= advances.size() || advances[u] < 0)
            return -1;
        sum += advances[u];
    }
    // Kerning mostly narrows a text; two pixels more cover the pairs that widen it.
    return int(std::ceil(sum)) + 2;
}

void TCanvas::ApplyFont(QPainter& p)
{
    if (p.font() != CurrentFont())
        p.setFont(appliedQFont_);
}

void TCanvas::EndPaint()
{
    metrics_.reset();
    appliedClipped_ = false;
    if (own_) {
        if (own_->isActive())
            own_->end();
        own_.reset();
    }
}

void TCanvas::SetClipRect(const TRect& r)
{
    clipped_ = true;
    clip_ = r;
}

void TCanvas::ClearClip()
{
    clipped_ = false;
}

void TCanvas::ApplyPen(QPainter& p) const
{
    if (Pen.Style == psClear) {
        p.setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(Pen.Color));
    pen.setWidth(qMax(1, Pen.Width));
    pen.setStyle(ToQtPen(Pen.Style));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (p.pen() != pen)
        p.setPen(pen);
}

void TCanvas::ApplyBrush(QPainter& p) const
{
    const Qt::BrushStyle style = ToQtBrushStyle(Brush.Style);
    const QBrush brush = style == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(ToQColor(Brush.Color), style);
    if (p.brush() != brush)
        p.setBrush(brush);
    if (style != Qt::SolidPattern && style != Qt::NoBrush) {
        if (p.backgroundMode() != Qt::OpaqueMode)
            p.setBackgroundMode(Qt::OpaqueMode);
        const QBrush background(ToQColor(BackgroundColor));
        if (p.background() != background)
            p.setBackground(background);
    } else if (p.backgroundMode() != Qt::TransparentMode) {
        p.setBackgroundMode(Qt::TransparentMode);
    }
}

void TCanvas::ApplyCompositionForPen(QPainter& p) const
{
    // Raster operations exist only on raster devices; elsewhere the outline is drawn plainly.
    const bool raster = p.device() && p.device()->devType() == QInternal::Image;
    if (!raster)
        return;
    switch (Pen.Mode) {
    case TPenMode::pmCopy: break;
    case TPenMode::pmNotXor: p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    case TPenMode::pmXor: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case TPenMode::pmNot: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    }
}

void TCanvas::FillRect(const TRect& r)
{
    const QRect extent = r.ToQRect();
    QPainter& p = PainterFor(&extent);
    if (Brush.Style == bsClear || r.IsEmpty())
        return;
    ApplyBrush(p);
    FillWithBrush(p, r.ToQRect());
}

void TCanvas::Rectangle(const TRect& r)
{
    const QRect extent = r.ToQRect();
    QPainter& p = PainterFor(&extent);
    ApplyPen(p);
    ApplyBrush(p);
    ApplyCompositionForPen(p);
    if (r.IsEmpty())
        return;
    // Outline and fill cover Left..Right-1 and Top..Bottom-1, as on the classic canvas.
    const int w = Pen.Style == psClear ? 0 : qMax(1, Pen.Width);
    if (Brush.Style != bsClear)
        FillWithBrush(p, QRect(r.Left, r.Top, r.Width(), r.Height()));
    if (w > 0) {
        const qreal half = w / 2.0;
        ApplyPen(p);
        if (p.brush().style() != Qt::NoBrush)
            p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(r.Left + half, r.Top + half, r.Width() - w, r.Height() - w));
    }
}

void TCanvas::Ellipse(const TRect& r)
{
    QPainter& p = Painter();
    ApplyPen(p);
    ApplyBrush(p);
    ApplyCompositionForPen(p);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int w = Pen.Style == psClear ? 0 : qMax(1, Pen.Width);
    const qreal half = w / 2.0;
    p.drawEllipse(QRectF(r.Left + half, r.Top + half, r.Width() - w, r.Height() - w));
}

void TCanvas::Arc(const TRect& r, TPoint start, TPoint end)
{
    QPainter& p = Painter();
    ApplyPen(p);
    ApplyCompositionForPen(p);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int w = Pen.Style == psClear ? 0 : qMax(1, Pen.Width);
    const qreal half = w / 2.0;
    const QRectF box(r.Left + half, r.Top + half, r.Width() - w, r.Height() - w);
    if (start == end) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box);
        return;
    }
    const QPointF c = box.center();
    auto angle = [&](TPoint pt) { return std::atan2(c.y() - pt.Y, pt.X - c.x()) * 180.0 / M_PI; };
    double a0 = angle(start), a1 = angle(end);
    double span = a1 - a0;
    if (span <= 0)
        span += 360.0; // counter-clockwise from start to end
    p.drawArc(box, static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16)));
}

void TCanvas::Polyline(const QList<QPoint>& points)
{
    QPainter& p = Painter();
    ApplyPen(p);
    ApplyCompositionForPen(p);
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
}

void TCanvas::Polygon(const QList<QPoint>& points)
{
    QPainter& p = Painter();
    ApplyPen(p);
    ApplyBrush(p);
    ApplyCompositionForPen(p);
    p.drawPolygon(points.data(), static_cast<int>(points.size()));
}

void TCanvas::LineTo(int x, int y)
{
    QPainter& p = Painter();
    ApplyPen(p);
    ApplyCompositionForPen(p);
    if (Pen.Width <= 1) {
        p.drawLine(PenPos.X, PenPos.Y, x, y);
    } else {
        QPen pen = p.pen();
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(PenPos.X, PenPos.Y, x, y);
    }
    PenPos = {x, y};
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    const int ascent = Metrics().ascent();
    const QRect extent(x, y, WidthOf(text), Metrics().height());
    QPainter& p = PainterFor(&extent);
    ApplyFont(p);
    if (Brush.Style != bsClear)
        FillWithColor(p, extent, ToQColor(Brush.Color));
    const QColor ink = ToQColor(Font.Color);
    if (p.pen() != QPen(ink))
        p.setPen(ink);
    DrawTextAt(p, x, y + ascent, text);
}

void TCanvas::DrawTextAt(QPainter& p, int x, int baseline, const QString& text)
{
    // Numbers come padded to their width with leading spaces: they are stepped over rather than
    // drawn, which spares a printer or PDF engine a glyph each and draws the same.
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead) == u' ')
        ++lead;
    if (lead == text.size())
        return;
    if (lead == 0)
        p.drawText(x, baseline, text);
    else
        p.drawText(QPointF(x + lead * qreal(LatinAdvances()[u' ']), baseline), text.mid(lead));
}

void TCanvas::TextRect(const TRect& r, int x, int y, const QString& text)
{
    const int ascent = Metrics().ascent();
    const int height = Metrics().height();
    const QRect box = r.ToQRect();
    // The text is clipped to the rectangle only where it reaches beyond it: most texts fit, and
    // every clip change costs a printer or PDF engine a new drawing state. Most texts fit with
    // room to spare, which their bound shows without measuring them.
    const int bound = WidthBound(text);
    const bool fits = (bound >= 0 && box.contains(QRect(x, y, bound, height)))
                      || box.contains(QRect(x, y, WidthOf(text), height));
    QPainter& p = PainterFor(fits ? &box : nullptr);
    ApplyFont(p);
    if (Brush.Style != bsClear)
        FillWithColor(p, box, ToQColor(Brush.Color));
    const QColor ink = ToQColor(Font.Color);
    if (p.pen() != QPen(ink))
        p.setPen(ink);
    if (fits) {
        DrawTextAt(p, x, y + ascent, text);
        return;
    }
    p.setClipRect(box, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    DrawTextAt(p, x, y + ascent, text);
    if (clipped_) {
        p.setClipRect(clip_.ToQRect());
        appliedClipped_ = true;
        appliedClip_ = clip_;
    } else {
        p.setClipping(false);
        appliedClipped_ = false;
    }
}

int TCanvas::TextWidth(const QString& text)
{
    return WidthOf(text);
}

int TCanvas::TextHeight(const QString& text)
{
    (void)text;
    return Metrics().height();
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    Painter().drawImage(x, y, image);
}

void TCanvas::StretchDraw(const TRect& r, const QImage& image)
{
    QPainter& p = Painter();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(r.ToQRect(), image);
}

void TCanvas::CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect)
{
    QPainter& p = Painter();
    const bool raster = p.device() && p.device()->devType() == QInternal::Image;
    if (raster) {
        switch (CopyMode) {
        case TCopyMode::cmSrcCopy: p.setCompositionMode(QPainter::CompositionMode_Source); break;
        case TCopyMode::cmSrcAnd: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
        case TCopyMode::cmSrcPaint: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
        case TCopyMode::cmSrcInvert: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
        }
    }
    p.drawImage(dest.ToQRect(), source, sourceRect.ToQRect());
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QColor TCanvas::Pixel(int x, int y)
{
    auto* image = dynamic_cast<QImage*>(Device());
    if (!image || !image->rect().contains(x, y))
        return {};
    EndPaint();
    return image->pixelColor(x, y);
}
