// The graphic shapes: creation, painting onto the container's surface and onto pages, the hit
// test, the handle drags the container runs, the property operations and the record.
#include "content/DynGraphik.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "platform/MemoryStream.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {
// The property sets of the four shapes; the empty object has none.
TPropertySet LineSet() { return MakePropertySet({3, 4, 30, 33, 75, 100, 102, 103}); }
TPropertySet RectangleSet() { return MakePropertySet({3, 4, 5, 6, 30, 33, 71, 74, 75, 100}); }
TPropertySet CircleSet() { return MakePropertySet({3, 4, 30, 33, 71, 74, 75, 100, 101}); }
TPropertySet EllipseSet() { return MakePropertySet({3, 4, 5, 6, 30, 33, 74, 100}); }

// Grab distances of the hit test, in pixels.
constexpr double EndPointReach = 20;
// Width of the rectangle's edge bands in HitTest. A point more than 10 px inside every edge moves
// the whole rectangle. A point less than 10 px from the right edge drags the width. A point at
// most 9 px from the bottom edge drags the height.
constexpr int RectangleMargin = 10;
// A point whose distance from a circle's centre is within 10 px of the radius, on either side of
// the rim, grabs the radius handle.
constexpr double CircleEdgeReach = 10;

// Angles are kept and shown in degrees; the trigonometric calls need radians, so values are
// divided by this factor first.
constexpr double DegreesPerRadian = 180.0 / M_PI;

// Set by BeginHandleDrag and cleared by EndHandleDrag. Being a QPointer, it reads as null once the
// dragged shape is destroyed, so DraggedShape never hands out a dangling pointer.
QPointer<TDynGraphik> Dragged;

// A line starts at the box's left-top corner; its end is the opposite corner turned by the
// direction.
void TurnByDirection(Int32 direction, int x1, int y1, int& x2, int& y2)
{
    // Mirrors the end corner about the start point. With start (10,20), corner (50,60) and
    // ldUpRight, y2 becomes 40 - 60 = -20, so the end lies 40 right and 40 up. ldDownRight and
    // unknown values keep the corner.
    switch (direction) {
    case ldUpRight: y2 = 2 * y1 - y2; break;
    case ldUpLeft:
        x2 = 2 * x1 - x2;
        y2 = 2 * y1 - y2;
        break;
    case ldDownLeft: x2 = 2 * x1 - x2; break;
    default: break;
    }
}

// Distance of p from the segment a-b (not the infinite line: beyond its ends the distance to
// the nearer end).
double SegmentDistance(TPoint p, TPoint a, TPoint b)
{
    // t is where p projects onto the segment, measured from a (0) to b (1). For a=(0,0), b=(10,0),
    // p=(15,3): t = 150/100 = 1.5, so the distance to b is returned, about 5.83.
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    // A segment of zero length would divide by zero below, so its distance is simply the distance
    // to the point.
    if (len2 == 0)
        return PointDistance(p, a);
    const double t = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2;
    if (t <= 0)
        return PointDistance(p, a);
    if (t >= 1)
        return PointDistance(p, b);
    return PointLineDistance(p, a, b);
}

// Keeps NaN and infinities, for example from a loaded record, out of the trigonometry and rounding
// that follow.
double FiniteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

TPenStyle PenStyleOf(Int32 lineType)
{
    // Relies on the pen styles from solid to dash-dot-dot being contiguous. Any other stored line
    // type, which LoadFromStream does not reject, paints solid.
    return lineType >= psSolid && lineType <= psDashDotDot ? static_cast<TPenStyle>(lineType) : psSolid;
}

// Leaves the canvas's pen, brush and background colour as they were found.
class CanvasStateScope {
public:
    // Captures the pen, brush, background colour and clip when created; the destructor puts them
    // back. A shape can therefore set its clip and colours on a shared canvas without changing
    // what the container or later objects paint.
    explicit CanvasStateScope(TCanvas& c)
        : c_(c), pen_(c.Pen), brush_(c.Brush), background_(c.BackgroundColor), clipped_(c.HasClip()),
          clip_(c.ClipRect())
    {
    }
    ~CanvasStateScope()
    {
        c_.Pen = pen_;
        c_.Brush = brush_;
        c_.BackgroundColor = background_;
        if (clipped_)
            c_.SetClipRect(clip_);
        else
            c_.ClearClip();
    }
    CanvasStateScope(const CanvasStateScope&) = delete;
    CanvasStateScope& operator=(const CanvasStateScope&) = delete;

private:
    TCanvas& c_;
    TPen pen_;
    TBrush brush_;
    TColor background_;
    bool clipped_;
    TRect clip_;
};
} // namespace

// ---- creation ----

TDynGraphik::TDynGraphik(TComponent* owner, QWidget* parent, Int32 shape) : TDynRichEdit(owner, parent)
{
    KindInfo = KindByCode(kcGraphik);
    SetHint(QString());
    hide();
    // Shape codes outside 0 to 4 make the empty object.
    Shape = shape >= gsNone && shape <= gsEllipse ? shape : gsNone;
    ApplyShapeKind(false);
    // The empty object takes no geometry from DrawRect; the list reader fills it through
    // LoadFromStream.
    if (Shape == gsNone)
        return;
    const TPoint first(DrawRect.X1, DrawRect.Y1), second(DrawRect.X2, DrawRect.Y2);
    if (Shape == gsLine)
        Direction = Quadrant(first, second);
    SetBounds(first.X, first.Y, std::abs(second.X - first.X), std::abs(second.Y - first.Y));
    LineType = psSolid;
    BrushStyle = bsClear;
    LineWidth = 1;
    // The pixel pen width for the logical width 1 at the current zoom.
    LineWidthPixels = RoundHalfEven(ZoomFactor * 1);
    BackColor = clBlack;
    // Must follow SetBounds: the logical bounds are taken from the pixel bounds just set.
    StoreLogicalBounds();
    CollectPropertyRows();
    UpdateLayout();
}

void TDynGraphik::ApplyShapeKind(bool loading)
{
    QString word;
    switch (Shape) {
    case gsLine:
        PropertySet = LineSet();
        // The word depends on whether the shape is being loaded or created; the name is that word
        // followed by NumberText, and the children list is named after it.
        word = Texts(loading ? 141 : 145);
        break;
    case gsRectangle:
        PropertySet = RectangleSet();
        word = Texts(142);
        break;
    case gsCircle:
        PropertySet = CircleSet();
        word = loading ? Texts(143) : QStringLiteral("Circle");
        break;
    case gsEllipse:
        PropertySet = EllipseSet();
        word = Texts(144);
        break;
    default:
        PropertySet.reset();
        word = KindInfo.Name;
        break;
    }
    Name = word + NumberText;
    Children->ListName = Name + Texts(130);
}

TDynGraphik* TDynGraphik::DraggedShape()
{
    // Null when no drag runs or the dragged shape no longer exists.
    return Dragged.data();
}

// ---- layout and painting ----

void TDynGraphik::PaintOnContainer()
{
    // The container repaints first, then the shape paints onto its surface, so the shape's picture
    // lies over what the container painted. The surface is presented only when the container is a
    // simple panel with a background.
    if (TDynPanel* c = ContainerObject())
        c->Repaint();
    if (TCanvas* surface = SurfaceCanvas()) {
        PaintTo(*surface);
        if (auto* c = dynamic_cast<TDYNSimpelPanel*>(Container); c && c->Background)
            c->Background->Present();
    }
}

void TDynGraphik::UpdateLayout()
{
    // While Loading is set, nothing is recalculated or painted.
    if (Loading)
        return;
    RecalcFrames();
    PaintOnContainer();
    // The shape's own window stays hidden; it is seen only as its picture on the container.
    hide();
}

void TDynGraphik::Repaint()
{
    // A shape's picture is part of its container's surface.
    PaintOnContainer();
}

void TDynGraphik::SurfaceGeometry(TPoint& start, TPoint& end) const
{
    // The box in container pixels; for a line, the far corner is then turned into the real end
    // point.
    const int x1 = Left(), y1 = Top();
    int x2 = x1 + Width(), y2 = y1 + Height();
    if (Shape == gsLine)
        TurnByDirection(Direction, x1, y1, x2, y2);
    start = TPoint(x1, y1);
    end = TPoint(x2, y2);
}

void TDynGraphik::PaintTo(TCanvas& canvas)
{
    PaintBody(canvas); // the paint geometry; a shape paints itself

    // The derived values always describe the shape on its container's surface, whatever the
    // canvas: the hit tests and the designer work there.
    SurfaceGeometry(StartPoint, EndPoint);
    Angle = LineAngle(StartPoint, EndPoint);
    Length = PointDistance(StartPoint, EndPoint);
    // For a circle, the box's diagonal is side × √2, so this gives side / 2. For example, a 40 px
    // box has a length of 56.57, and 56.57 × 0.25 × 1.414 gives a radius of 20.
    Radius = RoundHalfEven(Length * 0.25 * std::sqrt(2.0));

    TRect r;
    int penWidth;
    // Pages and the printer use the scaled border, and the logical width times ScaleX: a width of
    // 3 at ScaleX 4.2 gives 12.6, which becomes 13. The screen uses the pixel box and the zoomed
    // pixel width.
    if (PaintingForOutput) {
        r = CanvasBorder;
        penWidth = RoundHalfEven(LineWidth * ScaleX);
    } else {
        r = BoundsRect();
        penWidth = LineWidthPixels;
    }
    // Created before the clip is set, so the clip is undone when PaintTo returns.
    CanvasStateScope state(canvas);
    ClipToContainer(canvas);
    DrawShape(canvas, r, penWidth);
}

void TDynGraphik::DrawShape(TCanvas& c, TRect r, int penWidth)
{
    c.Pen.Mode = TPenMode::pmCopy;
    c.Pen.Width = penWidth;
    c.Pen.Style = PenStyleOf(LineType);
    if (Shape == gsLine) {
        int x2 = r.Right, y2 = r.Bottom;
        TurnByDirection(Direction, r.Left, r.Top, x2, y2);
        // A line is stroked in BackColor, the colour SetColor sets; the other shapes use
        // OutlineColor for their outline.
        c.Pen.Color = BackColor;
        c.MoveTo(r.Left, r.Top);
        c.LineTo(x2, y2);
        return;
    }
    if (Shape != gsRectangle && Shape != gsCircle && Shape != gsEllipse)
        return;
    c.Pen.Color = OutlineColor;
    c.Brush.Style = static_cast<TBrushStyle>(BrushStyle);
    const TPoint corner(r.Left, r.Top);
    // With a clear brush only the outline is drawn. The rectangle uses a closed polyline, and
    // circles and ellipses use an arc whose start and end points coincide.
    if (BrushStyle == bsClear) {
        if (Shape == gsRectangle)
            c.Polyline({QPoint(r.Left, r.Top), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom),
                        QPoint(r.Left, r.Bottom), QPoint(r.Left, r.Top)});
        else
            c.Arc(r, corner, corner);
        return;
    }
    // The brush and background colours come from BackColor, OutlineColor and the hatch flag
    // together.
    const TFillColors fill = FillColorsOf(BackColor, OutlineColor, Hatched);
    c.Brush.Color = fill.Brush;
    c.BackgroundColor = fill.Background;
    if (Shape == gsRectangle)
        c.Rectangle(r);
    else if (Shape == gsCircle)
        c.Ellipse(r);
    else
        c.Arc(r, corner, corner); // an ellipse shows its outline only
}

void TDynGraphik::Activate()
{
    SelectedObject = this;
    hide();
}

void TDynGraphik::ApplyZoom(double factor)
{
    ApplyScale(factor);
    // The pixel width follows the new zoom: a width of 3 at 1.5 gives 4.5, which becomes 4 because
    // halves round to even.
    LineWidthPixels = RoundHalfEven(LineWidth * ZoomFactor);
    hide();
}

void TDynGraphik::StoreLogicalBounds()
{
    TDynRichEdit::StoreLogicalBounds();
    // A zoom that is zero, negative or NaN would make the logical conversion meaningless, so the
    // width is left alone.
    if (KeepLogicalValues || !(ZoomFactor > 0))
        return;
    // The logical width follows the pixels only when they no longer show it: a width of 1 at
    // 50 % has 0 pixels and stays 1.
    if (ToPixels(LineWidth) != LineWidthPixels)
        LineWidth = ToLogical(LineWidthPixels);
}

// ---- appearance and position ----

void TDynGraphik::SetColor(TColor color)
{
    // NoColorChange means "keep the colour". Any real colour also switches the fill to solid and
    // drops the hatch, keeping the previous colour in PreviousColor.
    if (color == NoColorChange)
        return;
    PreviousColor = BackColor;
    BackColor = color;
    BrushStyle = bsSolid;
    Hatched = false;
    hide();
    UpdateLayout();
}

void TDynGraphik::SetBorderColor(TColor color)
{
    if (color == NoColorChange)
        return;
    PreviousBorderColor = BorderColor;
    // The outline, the border colour and the border frame's colour are kept equal.
    OutlineColor = color;
    BorderColor = color;
    BorderFrame->Color = color;
    hide();
    UpdateLayout();
}

void TDynGraphik::Setpleft(Int32 value)
{
    // A locked shape, or a value of zero or less, changes nothing.
    if (Locked() || value <= 0)
        return;
    // A circle is placed by its centre.
    pleft = Shape == gsCircle ? value - pheight / 2 : value;
    SetLeft(ToPixels(pleft));
    UpdateLayout();
}

void TDynGraphik::Setptop(Int32 value)
{
    if (Locked() || value <= 0)
        return;
    ptop = Shape == gsCircle ? value - pwidth / 2 : value;
    SetTop(ToPixels(ptop));
    UpdateLayout();
}

// ---- property rows ----

void TDynGraphik::SetLineWidth(Int32 value)
{
    // Only the pen changes, so the shape is repainted without a layout recalculation.
    if (value < 0 || value > MaxLineWidth)
        return;
    LineWidth = value;
    LineWidthPixels = RoundHalfEven(value * ZoomFactor);
    PaintOnContainer();
}

void TDynGraphik::SetLineType(Int32 value)
{
    if (value < psSolid || value > psDashDotDot)
        return;
    LineType = value;
    PaintOnContainer();
}

void TDynGraphik::SetLength(double value)
{
    // A vertical line has no width and takes a length all the same.
    if (Shape != gsLine || Locked() || !(value > 0) || value > MaxExtent)
        return;
    // The current angle decides how the length splits into extents. A length of 100 at 30° gives a
    // height of 50 and a width of round(86.6) = 87. Direction is unchanged, so the end stays in
    // the same quadrant.
    const double a = FiniteOrZero(Angle) / DegreesPerRadian;
    pheight = std::abs(RoundHalfEven(value * std::sin(a)));
    pwidth = std::abs(RoundHalfEven(value * std::cos(a)));
    SetBounds(Left(), Top(), ToPixels(pwidth), ToPixels(pheight));
    UpdateLayout();
}

void TDynGraphik::SetAngle(double value)
{
    // The check !(value >= 0) also rejects NaN.
    if (Shape != gsLine || Locked() || !(value >= 0) || !std::isfinite(value))
        return;
    // Whole turns are dropped: 450 becomes 90.
    value = std::fmod(value, 360.0);
    const double a = value / DegreesPerRadian;
    // Length is the pixel length derived at the last paint, capped at MaxExtent. At 90° a length
    // of 80 gives a box 0 wide and 80 high.
    const double length = std::min(FiniteOrZero(Length), MaxExtent);
    Angle = value;
    Direction = AngleQuadrant(a);
    // The box holds the extents; the direction says where the end lies.
    const int h = std::abs(RoundHalfEven(std::sin(a) * length));
    const int w = std::abs(RoundHalfEven(std::cos(a) * length));
    pheight = ToLogical(h);
    pwidth = ToLogical(w);
    SetBounds(Left(), Top(), w, h);
    UpdateLayout();
}

void TDynGraphik::SetRadius(double value)
{
    if (Shape != gsCircle || Locked() || !(value > 0) || value > MaxExtent)
        return;
    // Radius is the pixel radius derived at the last paint. From 20 to 30 at zoom 1, the shift is
    // -5, so pleft and ptop move 5 left and up, and the width becomes 60.
    const double shift = (FiniteOrZero(Radius) - value * ZoomFactor) * 0.5;
    ptop = RoundHalfEven(shift + ptop);
    pleft = RoundHalfEven(shift + pleft);
    pwidth = RoundHalfEven(value * 2);
    pheight = pwidth;
    const int size = ToPixels(pwidth);
    SetBounds(ToPixels(pleft), ToPixels(ptop), size, size);
    // Holds the new radius until the next paint derives it again.
    Radius = value * ZoomFactor;
    UpdateLayout();
}

// ---- hit test ----

Int32 TDynGraphik::HitTest(int x, int y) const
{
    const TPoint p(x, y);
    const int left = Left(), top = Top(), right = left + Width(), bottom = top + Height();
    switch (Shape) {
    case gsLine: {
        TPoint start, end;
        SurfaceGeometry(start, end);
        const double toEnd = PointDistance(p, end);
        // The end point is tested before the body, so near the end the end handle wins. Its reach
        // is the larger of the pixel line width and 20 px.
        if (toEnd < LineWidthPixels || toEnd < EndPointReach)
            return shEndPoint;
        // On the body of the line: the line is moved as a whole.
        const double reach = std::max(4.0, LineWidthPixels / 2.0 + 3.0);
        return SegmentDistance(p, start, end) <= reach ? shWhole : shNone;
    }
    case gsRectangle:
        // The interior is tested first, then the right band, then the bottom band. In a box from 0
        // to 100, the point (95,50) is not interior but lies 5 px from the right edge, giving
        // shWidth.
        if (x > left + RectangleMargin && x < right - RectangleMargin && y > top + RectangleMargin
            && y < bottom - RectangleMargin)
            return shWhole;
        if (y > top && y < bottom && std::abs(right - x) < RectangleMargin)
            return shWidth;
        if (x > left && x < right && std::abs(bottom - y) <= RectangleMargin - 1)
            return shHeight;
        return shNone;
    case gsCircle: {
        // Half the box width is the radius, measured from the box centre.
        const int r = Width() / 2;
        const double d = PointDistance(p, TPoint(left + Width() / 2, top + Height() / 2));
        if (std::abs(d - r) < CircleEdgeReach)
            return shRadius;
        return d < r ? shWhole : shNone;
    }
    default:
        return shNone; // an ellipse is never grabbed
    }
}

TDynGraphik* TDynGraphik::FindAt(const TObjectList& children, int x, int y, Int32& handleCode)
{
    // The graphic shapes are the only shapes that paint onto their container's surface.
    return dynamic_cast<TDynGraphik*>(FindSurfaceShape(children, x, y, handleCode));
}

// ---- handle drags ----

void TDynGraphik::BeginHandleDrag(Int32 handleCode)
{
    TPoint first, second;
    if (Shape == gsLine) {
        // A line's raw points are its real start and end, so a drag of the end handle moves the
        // true end.
        SurfaceGeometry(first, second);
    } else {
        first = TPoint(Left(), Top());
        second = TPoint(Left() + Width(), Top() + Height());
    }
    DrawRect.X1 = first.X;
    DrawRect.Y1 = first.Y;
    DrawRect.X2 = second.X;
    DrawRect.Y2 = second.Y;
    // The raw points stay as dragged, with a normalized rectangle kept next to them.
    const TDrawRect n = NormalizeRect(DrawRect);
    DrawRect.Left = n.Left;
    DrawRect.Top = n.Top;
    DrawRect.Right = n.Right;
    DrawRect.Bottom = n.Bottom;
    // Cleared so values from an earlier drag are never shown.
    DragValues = TShapeDragValues{};
    DragValues.Handle = handleCode;
    Dragged = this;
}

void TDynGraphik::MoveHandle(Int32 handleCode, int dx, int dy)
{
    // dx and dy are offsets since the last move, so they are added cumulatively to the raw points.
    TDrawRect& d = DrawRect;
    switch (handleCode) {
    case shEndPoint:
        d.X2 += dx;
        d.Y2 += dy;
        break;
    case shWhole:
        d.X1 += dx;
        d.Y1 += dy;
        d.X2 += dx;
        d.Y2 += dy;
        break;
    case shWidth: d.X2 += dx; break;
    case shHeight: d.Y2 += dy; break;
    case shRadius:
        d.X2 += dx;
        // Keeps the circle's box square: with X1 10 and X2 50, Y2 becomes Y1 + 40.
        d.Y2 = d.Y1 + std::abs(d.X2 - d.X1);
        break;
    // An unknown handle changes nothing and does not refresh the designer.
    default: return;
    }
    const TDrawRect n = NormalizeRect(d);
    d.Left = n.Left;
    d.Top = n.Top;
    d.Right = n.Right;
    d.Bottom = n.Bottom;

    const TPoint first(d.X1, d.Y1), second(d.X2, d.Y2);
    DragValues.Handle = handleCode;
    switch (handleCode) {
    case shEndPoint:
        DragValues.Length = PointDistance(first, second);
        DragValues.Angle = LineAngle(first, second);
        break;
    case shWhole:
        if (Shape == gsCircle) {
            // A circle reports its centre, taken from the normalized rectangle.
            DragValues.X = n.Left + (n.Right - n.Left) / 2;
            DragValues.Y = n.Top + (n.Bottom - n.Top) / 2;
        } else {
            DragValues.X = d.X1;
            DragValues.Y = d.Y1;
        }
        break;
    case shWidth: DragValues.Width = std::abs(d.X2 - d.X1); break;
    case shHeight: DragValues.Height = std::abs(d.Y2 - d.Y1); break;
    // Integer division: a width of 41 gives a radius of 20.
    case shRadius: DragValues.Radius = std::abs(d.X2 - d.X1) / 2; break;
    default: break;
    }
    if (auto* designer = Designer())
        designer->RefreshDesigner();
}

void TDynGraphik::DraggedBox(TRect& box, Int32& direction) const
{
    if (Shape == gsLine) {
        // The box starts at the start point and holds the extents; the direction says where the
        // end lies.
        const TPoint s(DrawRect.X1, DrawRect.Y1), e(DrawRect.X2, DrawRect.Y2);
        // The direction is recomputed from the dragged points, so dragging the end across the
        // start flips the quadrant.
        direction = Quadrant(s, e);
        box = TRect::FromBounds(s.X, s.Y, std::abs(e.X - s.X), std::abs(e.Y - s.Y));
        return;
    }
    direction = Direction;
    const TDrawRect n = NormalizeRect(DrawRect);
    box = TRect(n.Left, n.Top, n.Right, n.Bottom);
}

bool TDynGraphik::EndHandleDrag(Int32)
{
    TRect box;
    Int32 direction = Direction;
    // The box is taken before the drag state is cleared.
    DraggedBox(box, direction);
    // Cleared only when this shape is the one recorded, so another shape's drag is left running.
    if (Dragged == this)
        Dragged = nullptr;
    DragValues.Handle = shNone;
    // A locked shape never takes the dragged geometry but is still selected.
    const bool changed = !Locked() && (box != BoundsRect() || direction != Direction);
    if (changed) {
        Direction = direction;
        SetBounds(box.Left, box.Top, box.Width(), box.Height());
        // After SetBounds, so the logical bounds follow the new pixels.
        StoreLogicalBounds();
        UpdateLayout();
        if (auto* d = Designer())
            d->RefreshDesigner();
    }
    Select();
    return changed;
}

// ---- record ----

void TDynGraphik::SaveToStream()
{
    // The eight fields follow the base record in this order, which LoadFromStream reads in the
    // same order. This method closes the record itself, and the registrar's save routine only
    // calls it.
    TDynRichEdit::SaveToStream();
    WriteFieldValue(Shape);        // 1
    WriteFieldValue(LineWidth);    // 2
    WriteFieldValue(LineType);     // 3
    WriteFieldValue(Direction);    // 4
    WriteFieldValue(OutlineColor); // 5
    WriteFieldValue(Radius);       // 6
    WriteFieldValue(Angle);        // 7
    WriteFieldValue(Length);       // 8
    CloseRecord();
}

void TDynGraphik::LoadFromStream()
{
    TDynRichEdit::LoadFromStream();
    // Everything is read before anything changes.
    Int32 shape = Shape, lineWidth = LineWidth, lineType = LineType, direction = Direction;
    TColor outline = OutlineColor;
    double radius = Radius, angle = Angle, length = Length;
    TNullPanel::ReadFieldValue(shape);
    TNullPanel::ReadFieldValue(lineWidth);
    TNullPanel::ReadFieldValue(lineType);
    TNullPanel::ReadFieldValue(direction);
    TNullPanel::ReadFieldValue(outline);
    TNullPanel::ReadFieldValue(radius);
    TNullPanel::ReadFieldValue(angle);
    TNullPanel::ReadFieldValue(length);
    // Both checks throw before any field is assigned, so a rejected record does not change the
    // shape's own fields.
    if (shape < gsNone || shape > gsEllipse)
        throw EStreamError("graphic '" + Name.toStdString() + "' has the unknown shape " + std::to_string(shape));
    if (lineWidth < 0 || lineWidth > MaxLineWidth)
        throw EStreamError("graphic '" + Name.toStdString() + "' has the line width " + std::to_string(lineWidth)
                           + ", outside 0 to " + std::to_string(MaxLineWidth));
    Shape = shape;
    LineWidth = lineWidth;
    LineType = lineType;
    Direction = direction;
    OutlineColor = outline;
    // Non-finite reals are stored as 0.
    Radius = FiniteOrZero(radius);
    Angle = FiniteOrZero(angle);
    Length = FiniteOrZero(length);

    // The name and property set come first, then the pixel pen width for the current zoom, the
    // logical bounds, the rows and finally the layout.
    ApplyShapeKind(true);
    ApplyZoom(ZoomFactor);
    StoreLogicalBounds();
    CollectPropertyRows();
    UpdateLayout();
}

namespace {
// A shape is always created new; its record is closed by its own save.
const TKindRegistrar GraphikKind(PanelKind<TDynGraphik>(
    kcGraphik, [](TDynGraphik& o) { o.SaveToStream(); }, [](TDynGraphik& o) { o.LoadFromStream(); },
    TCreationRule::AlwaysNew));
} // namespace
