#pragma once
// TCanvas: painting onto an object's surface image, a preview page or the printer, with
// the pen, brush, font and copy-mode state the painting code sets before each operation.
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Types.h"
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <array>
#include <memory>

// Brush styles in the class library's numbering.
enum TBrushStyle : int { bsSolid = 0, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
// Pen styles in the class library's numbering.
enum TPenStyle : int { psSolid = 0, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// The Qt pattern of a brush style in the class library's numbering.
Qt::BrushStyle ToQtBrushStyle(int style);

// The colours an object's fill is painted with: the brush colour and the colour between the lines
// of a pattern. A plain object is filled with its own colour (paper), a pattern drawn in it over
// the ink; a hatched object is filled with the ink (black, or a shape's outline colour), a pattern
// drawn in ink over the object's colour.
struct TFillColors {
    TColor Brush;
    TColor Background;
};
TFillColors FillColorsOf(TColor paper, TColor ink, bool hatched);

enum class TPenMode { pmCopy, pmNotXor, pmXor, pmNot };
enum class TCopyMode { cmSrcCopy, cmSrcAnd, cmSrcPaint, cmSrcInvert };
enum class TCanvasKind { Surface, Page, Printer };
// The advances of the characters below U+0180 in a font; -1 for control characters.
using TLatinAdvances = std::array<float, 0x180>;

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = TPenMode::pmCopy;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

class TCanvas {
public:
    // A canvas on a paint device; the painter opens on first use and closes with EndPaint.
    TCanvas(QPaintDevice* device, TCanvasKind kind);
    // A canvas on a painter someone else keeps open (the printer's document).
    TCanvas(QPainter* external, TCanvasKind kind);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TCanvasKind Kind() const { return kind_; }
    bool IsPrinter() const { return kind_ == TCanvasKind::Printer; }
    QPaintDevice* Device() const;
    void SetDevice(QPaintDevice* device); // ends the running paint first

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TCopyMode CopyMode = TCopyMode::cmSrcCopy;
    TColor BackgroundColor = clWhite; // the background behind hatch lines
    TPoint PenPos;

    void SetClipRect(const TRect& r);
    void ClearClip();
    bool HasClip() const { return clipped_; }
    TRect ClipRect() const { return clip_; }

    void FillRect(const TRect& r);
    void Rectangle(const TRect& r);
    void Rectangle(int l, int t, int r, int b) { Rectangle(TRect(l, t, r, b)); }
    void Ellipse(const TRect& r);
    void Arc(const TRect& r, TPoint start, TPoint end);
    void Polyline(const QList<QPoint>& points);
    void Polygon(const QList<QPoint>& points);
    void MoveTo(int x, int y) { PenPos = {x, y}; }
    void LineTo(int x, int y);
    void TextOut(int x, int y, const QString& text);
    void TextRect(const TRect& r, int x, int y, const QString& text);
    int TextWidth(const QString& text);
    int TextHeight(const QString& text);
    void Draw(int x, int y, const QImage& image);
    void StretchDraw(const TRect& r, const QImage& image);
    // Copies a rectangle of another image into this canvas with the current copy mode.
    void CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect);
    QColor Pixel(int x, int y);

    // The painter with the pen, brush and font of the canvas applied.
    QPainter& Painter();
    void EndPaint();

private:
    void ApplyPen(QPainter& p) const;
    void ApplyBrush(QPainter& p) const;
    void ApplyCompositionForPen(QPainter& p) const;
    // The painter, its clip left as it is where the drawing's extent lies inside both the wanted
    // and the painter's clip.
    QPainter& PainterFor(const QRect* extent);
    void ApplyClip(QPainter& p, const QRect* extent);
    const QFont& CurrentFont();
    // The metrics of the current font on the device, and the width of a text in it. Widths are
    // remembered per font and device: reports and labels print the same values again and again,
    // and shaping a text costs far more than looking it up.
    const QFontMetrics& Metrics();
    int WidthOf(const QString& text);
    // The width of a text of Latin letters in the current font from its characters' advances,
    // without shaping it, for the test whether it fits; -1 for other texts.
    int WidthBound(const QString& text);
    // The advances of the Latin characters in the current font on the device.
    const TLatinAdvances& LatinAdvances();
    // Draws a text with its baseline at (x, baseline) in the current font.
    void DrawTextAt(QPainter& p, int x, int baseline, const QString& text);
    void ApplyFont(QPainter& p);
    QPaintDevice* device_ = nullptr;
    QPainter* external_ = nullptr;
    std::unique_ptr<QPainter> own_;
    TCanvasKind kind_;
    bool clipped_ = false;
    TRect clip_;
    // What was last handed to the painter. A printer or PDF engine writes its whole drawing state
    // again for every change, so the state is only set when it differs from what the painter holds.
    bool appliedClipped_ = false;
    TRect appliedClip_;
    bool fontKnown_ = false;
    TFont appliedFont_;
    QFont appliedQFont_;
    std::unique_ptr<QFontMetrics> metrics_;
    const QPaintDevice* metricsDevice_ = nullptr;
    int metricsDpi_ = 0;
    QHash<QString, int> widths_;
    std::shared_ptr<const TLatinAdvances> latinAdvances_;
};
