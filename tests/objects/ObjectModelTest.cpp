/*
 * Drives TDynPanel objects inside a yellow container panel on an 800 by 600 top widget and checks
 * their geometry, zoom mapping, dragging, docking, border growth, painting, printing, text
 * alignment and selection. Each test builds its objects through Child, which sets the global
 * DrawRect before constructing, because a new object takes its bounds from that rectangle, and
 * then adds the object to the container's Children list. SetUp fixes the screen at 96 dpi and
 * installs a recording designer so that handle and selection calls can be checked. TearDown undoes
 * these globals, so one test does not pass its screen, designer or printer state on to the next.
 */
#include "objects/BImage.h"
#include "objects/DYNPanel.h"
#include "objects/DesignerLink.h"
#include "tests/common/RecordingDesigner.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "shell/Variable.h"
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ObjectModel : public testing::Test {
protected:
    void SetUp() override
    {
        InitVariables(QDir::tempPath());
        // A fixed 96 dpi, 1280 by 1024 screen keeps every pixel number here, and the printer
        // test's 600 / 96 ratio, independent of the machine running the tests.
        TScreen::Override(96, 1280, 1024);
        SetDesignerLink(&designer);
        top = std::make_unique<QWidget>();
        top->resize(800, 600);
        // The container takes the last four values as its bounds: (0, 0) to (600, 400).
        DrawRect = TDrawRect{0, 0, 0, 0, 0, 0, 600, 400};
        container = new TDynPanel(nullptr, top.get());
        container->SetColor(clYellow);
        container->UpdateLayout();
        container->show();
        top->show();
    }
    void TearDown() override
    {
        // The container goes first: destroying top would free it as a Qt child and leave this raw
        // pointer dangling, so the reverse order would delete it twice.
        delete container;
        top.reset();
        SetDesignerLink(nullptr);
        TScreen::ClearOverride();
        // The printer is a shared singleton, and PrinterGeometryScalesByPrinterDpi changes its
        // resolution, so it is reset here.
        TPrinter::Get().Reset();
    }
    // A child object of the container at the given place.
    TDynPanel* Child(int l, int t, int w, int h)
    {
        // The last four values are left, top, right and bottom, so Child(30, 40, 100, 60) yields
        // the bounds (30, 40, 130, 100).
        DrawRect = TDrawRect{0, 0, 0, 0, l, t, l + w, t + h};
        auto* o = new TDynPanel(nullptr, container);
        container->Children->Add(o);
        o->UpdateLayout();
        // The object is shown so that QTest mouse events reach it.
        o->show();
        return o;
    }
    RecordingDesigner designer;
    std::unique_ptr<QWidget> top;
    TDynPanel* container = nullptr;
};
} // namespace

TEST_F(ObjectModel, NewObjectTakesTheRubberRectangleOrFortyPixels)
{
    TDynPanel* o = Child(30, 40, 100, 60);
    EXPECT_EQ(o->BoundsRect(), TRect(30, 40, 130, 100));
    // At zoom 1 the logical width pwidth equals the 100 pixels.
    EXPECT_EQ(o->pwidth, 100);
    // A rubber rectangle of only 3 by 3 pixels gives a 40 by 40 object of the simple kind whose
    // field name is "nil".
    DrawRect = TDrawRect{0, 0, 10, 10, 5, 5, 8, 8};
    TDynPanel small(nullptr, container);
    EXPECT_EQ(small.Width(), 40);
    EXPECT_EQ(small.Height(), 40);
    EXPECT_EQ(small.KindInfo.Code, kcSimpel);
    EXPECT_EQ(small.FieldName, QStringLiteral("nil"));
}

TEST_F(ObjectModel, ResizeHitZones)
{
    TDynPanel* o = Child(0, 0, 100, 80);
    const int W = 100, H = 80;
    // Cases near the bottom-right corner of a 100 by 80 object: 6 pixels from an edge counts as on
    // that edge, 9 pixels does not, and a point near neither edge misses; each call to
    // HitResizeEdge sets both edge flags.
    const struct { int x, y; bool hit, widthEdge, heightEdge; } cases[] = {
        {W - 6, H - 2, true, true, true},   {W - 9, H - 2, true, false, true}, {W - 2, H - 9, true, true, false},
        {W - 6, H - 9, false, false, false}, {10, 10, false, false, false},     {W - 1, H - 1, true, true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(o->HitResizeEdge(c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(o->OnWidthEdge, c.widthEdge) << c.x << "," << c.y;
        EXPECT_EQ(o->OnHeightEdge, c.heightEdge) << c.x << "," << c.y;
    }
    // With both sizing bits cleared, even the corner pixel misses and the hover cursor stays an
    // arrow.
    o->Interaction = ibAll & ~(ibSizeWidth | ibSizeHeight);
    EXPECT_FALSE(o->HitResizeEdge(W - 1, H - 1));
    o->UpdateHoverCursor(W - 1, H - 1);
    EXPECT_EQ(o->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ObjectModel, ZoomMapsLogicalValuesWithHalfEvenRounding)
{
    TDynPanel* o = Child(0, 0, 100, 80);
    // ApplyScale maps logical values to pixels and StoreLogicalBounds maps pixels back, both
    // rounding halves to the even neighbour.
    ZoomFactor = 1.5;
    o->pleft = 11;
    o->ApplyScale(ZoomFactor);
    EXPECT_EQ(o->Left(), 16); // 16.5 goes to the even neighbour
    o->SetLeft(31);
    o->StoreLogicalBounds();
    EXPECT_EQ(o->pleft, 21); // 20.67
    // A width of 0 is refused and pwidth stays at 100; 30 logical units then become 30 * 1.5 = 45
    // pixels.
    o->Setpwidth(0);
    EXPECT_EQ(o->pwidth, 100);
    o->Setpwidth(30);
    EXPECT_EQ(o->Width(), 45);
    // Once locked, Setpwidth leaves the logical width at 30.
    o->SetpLock(true);
    o->Setpwidth(50);
    EXPECT_EQ(o->pwidth, 30);
}

TEST_F(ObjectModel, DraggingMovesAndSnapsToTheGrid)
{
    // The object is selected first: a mouse move only drags the selected object.
    TDynPanel* o = Child(100, 100, 60, 40);
    // dy is the mouse move from (10, 10), which takes the top from 100 to 37 or 38 before
    // snapping.
    const struct { int dy; int expectedTop; } cases[] = {{-63, 20}, {-62, 40}};
    for (const auto& c : cases) {
        o->SetBounds(100, 100, 60, 40);
        QTest::mousePress(o, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(SelectedObject, o);
        QTest::mouseMove(o, QPoint(10, 10 + c.dy));
        QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(10, 10 + c.dy) - QPoint(0, o->Top() - 100 - c.dy));
        // 37 + 2 = 39 -> 20; 38 + 2 = 40 -> 40 (the grid is 20, the border 2 pixels)
        EXPECT_EQ(o->Top(), c.expectedTop) << c.dy;
        EXPECT_EQ(o->ptop, c.expectedTop);
        EXPECT_TRUE(o->TopChanged);
        // A drag hides the designer's selection handles at least once.
        EXPECT_GT(designer.handlesHidden, 0);
    }
    // With snapping off, the object moves by exactly the 7 pixels of the mouse move, and pleft
    // follows the pixels.
    SnapToGrid = false;
    o->SetBounds(100, 100, 60, 40);
    QTest::mousePress(o, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(o, QPoint(17, 10));
    QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(o->Left(), 107);
    EXPECT_EQ(o->pleft, 107);
}

TEST_F(ObjectModel, TopDockedObjectCannotBeDraggedButFullWidthCan)
{
    TDynPanel* o = Child(100, 100, 60, 40);
    // PositionRowBit makes Docking apply; with code 0 the object is pinned to the top, so a drag
    // leaves its bounds unchanged.
    o->PropertySet.set(PositionRowBit);
    o->Docking = 0;
    o->UpdateLayout();
    const TRect docked = o->BoundsRect();
    QTest::mousePress(o, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(o, QPoint(10, 60));
    QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(10, 60));
    EXPECT_EQ(o->BoundsRect(), docked);
    // With code 5 the object can still be moved vertically.
    o->Docking = 5;
    o->UpdateLayout();
    const int topBefore = o->Top();
    QTest::mousePress(o, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(o, QPoint(10, 90));
    QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_NE(o->Top(), topBefore);
}

TEST_F(ObjectModel, DockingInsideTheContainersContentFrame)
{
    // The container's content frame is (2, 2, 402, 302) with its border of 2 pixels.
    container->SetBounds(0, 0, 404, 304);
    container->UpdateLayout();
    ASSERT_EQ(container->ContentFrame->PixelRect(), TRect(2, 2, 402, 302));
    TDynPanel* o = Child(50, 50, 80, 50);
    o->PropertySet.set(PositionRowBit);
    // Per docking code within the frame: 1 a bottom band keeping the height of 50, 0 a top band, 3
    // a right band keeping the width of 80, and 6 filling the whole frame.
    const struct { int code; TRect expected; } cases[] = {
        {1, TRect(2, 252, 402, 302)}, {0, TRect(2, 2, 402, 52)}, {3, TRect(322, 2, 402, 302)},
        {6, TRect(2, 2, 402, 302)}};
    for (const auto& c : cases) {
        o->SetBounds(50, 50, 80, 50);
        o->Docking = c.code;
        o->UpdateLayout();
        EXPECT_EQ(o->BoundsRect(), c.expected) << c.code;
    }
}

TEST_F(ObjectModel, GrowWithBorderBySideCode)
{
    // The default border is 2 pixels, so raising it to 5 grows the object by 3 on the sides the
    // code selects: 6 the right, 4 every side (6 wider and taller), 5 the left, 2 the bottom and 0
    // none.
    const struct { int code; int dl, dt, dw, dh; } cases[] = {
        {6, 0, 0, 3, 0}, {4, -3, -3, 6, 6}, {5, -3, 0, 3, 0}, {2, 0, 0, 0, 3}, {0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        TDynPanel* o = Child(100, 100, 80, 60);
        o->SetBorderSides(static_cast<Int16>(c.code));
        o->SetBorderWidth(5);
        EXPECT_EQ(o->Left(), 100 + c.dl) << c.code;
        EXPECT_EQ(o->Top(), 100 + c.dt) << c.code;
        EXPECT_EQ(o->Width(), 80 + c.dw) << c.code;
        EXPECT_EQ(o->Height(), 60 + c.dh) << c.code;
        // Each case frees its object, so the next one starts from an empty container.
        delete o;
    }
}

TEST_F(ObjectModel, ResizeBeyondTheContainerIsClippedAndWidthlessResizeChangesHeight)
{
    SnapToGrid = false;
    TDynPanel* o = Child(10, 10, 100, 80);
    o->Select();
    // The point (98, 78) lies inside the resize zone of the 100 by 80 object, so the press starts
    // a resize rather than a drag.
    QTest::mousePress(o, Qt::LeftButton, {}, QPoint(98, 78)); // the corner
    ASSERT_TRUE(o->Resizing);
    QTest::mouseMove(o, QPoint(2000, 1500));
    // While resizing, the new size is shown as a rubber band on the container's background, and
    // the release removes it.
    EXPECT_TRUE(container->Background->RubberBand().has_value());
    QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(2000, 1500));
    EXPECT_FALSE(container->Background->RubberBand().has_value());
    // The far-away release is clipped to the container: width and height become the container's,
    // and so does the logical width.
    EXPECT_EQ(o->Width(), container->Width());
    EXPECT_EQ(o->Height(), container->Height());
    EXPECT_EQ(o->pwidth, container->Width());

    o->SetBounds(10, 10, 100, 80);
    // Without ibSizeWidth a corner drag of 32 by 22 changes only the height: 80 + 22 = 102, with
    // snapping off.
    o->Interaction = ibAll & ~ibSizeWidth;
    QTest::mousePress(o, Qt::LeftButton, {}, QPoint(98, 78));
    QTest::mouseMove(o, QPoint(130, 100));
    QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(130, 100));
    EXPECT_EQ(o->Width(), 100);
    EXPECT_EQ(o->Height(), 102);
}

TEST_F(ObjectModel, ColourThirtyChangesNothing)
{
    TDynPanel* o = Child(0, 0, 50, 50);
    o->SetColor(clRed);
    // NoColorChange leaves both background and border as they were; PreviousColor remains at its
    // default of white.
    o->SetColor(NoColorChange);
    EXPECT_EQ(o->BackColor, clRed);
    EXPECT_EQ(o->PreviousColor, clWhite);
    o->SetBorderColor(NoColorChange);
    EXPECT_EQ(o->BorderColor, clBlack);
}

TEST_F(ObjectModel, PaintsBorderAndFillOnItsSurface)
{
    TDynPanel* o = Child(10, 10, 60, 40);
    o->SetColor(clBlue);
    o->SetBorderColor(clRed);
    // Background holds the object's own painted surface, the same size as the object.
    const QImage& img = o->Background->Image();
    ASSERT_EQ(img.size(), QSize(60, 40));
    // With the default 2-pixel border, pixels 0 and 1 are border and pixel 2 is already fill.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(1, 20), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(59, 39), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(30, 20), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::blue));
    // A double border of 5 pixels draws lines of 2 pixels with a gap in the fill colour.
    o->ToggleDoubleBorder();
    // 5 = 2 + 1 + 2: red at 0 and 1, a fill gap at 2, red again at 3 and 4.
    o->SetBorderWidth(5);
    EXPECT_EQ(o->InnerBorderPixels, 2);
    const QImage& d = o->Background->Image();
    EXPECT_EQ(d.pixelColor(0, 20), QColor(Qt::red));
    EXPECT_EQ(d.pixelColor(2, 20), QColor(Qt::blue));
    EXPECT_EQ(d.pixelColor(4, 20), QColor(Qt::red));
}

TEST_F(ObjectModel, TransparentObjectShowsTheContainerBehindIt)
{
    TDynPanel* o = Child(100, 100, 60, 40);
    o->SetColor(clBlue);
    // Once transparent, the fill area shows the container's yellow, while the default black border
    // is still drawn.
    o->SetTransparent(true);
    EXPECT_EQ(o->Background->Image().pixelColor(30, 20), QColor(Qt::yellow));
    EXPECT_EQ(o->Background->Image().pixelColor(0, 0), QColor(Qt::black)); // the border stays
}

TEST_F(ObjectModel, PrinterGeometryScalesByPrinterDpi)
{
    // At 600 dpi each screen pixel is 600 / 96 = 6.25 printer dots.
    TPrinter::Get().SetPdfResolution(600);
    TDynPanel* o = Child(96, 48, 96, 96);
    QImage page(1200, 1200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    TCanvas canvas(&painter, TCanvasKind::Printer);
    // The global flag is raised only around PaintTo so that later screen painting is not done in
    // output mode.
    PaintingForOutput = true;
    o->PaintTo(canvas);
    PaintingForOutput = false;
    painter.end();
    // The container is a plain object at (0, 0): the object's border starts at x = 96 * 600 / 96.
    EXPECT_EQ(o->CanvasBorder.Left, 600);
    // Top 48 * 6.25 = 300 and right (96 + 96) * 6.25 = 1200.
    EXPECT_EQ(o->CanvasBorder.Top, 300);
    EXPECT_EQ(o->CanvasBorder.Right, 1200);
    EXPECT_EQ(o->CanvasBorderPixels, 12); // [2 x 6.25] = [12.5]
}

TEST_F(ObjectModel, DrawAlignedTextPlacesByAlignment)
{
    QImage img(300, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas c(&img, TCanvasKind::Surface);
    TFont f;
    f.Name = "DejaVu Sans";
    f.SetSize(10);
    c.Font = f;
    const QString text = "MMMM";
    const int w = c.TextWidth(text);
    const TRect r(100, 0, 200, 40);
    // Expected start of the text in the box from 100 to 200: alignment 0 starts 2 pixels in, 1
    // centres on 150, 2 ends 4 pixels before the right edge, and 7 falls back to the left
    // placement.
    const struct { int align; int x; } cases[] = {{0, 102}, {1, 150 - w / 2}, {2, 200 - w - 4}, {7, 102}};
    for (const auto& cs : cases) {
        img.fill(Qt::white);
        TDynPanel::DrawAlignedText(c, r, bsClear, cs.align, f, text);
        c.EndPaint();
        // Columns are scanned left to right for the first dark pixel; the break ends only the row
        // loop, and the first < 0 condition then ends the column loop.
        int first = -1;
        for (int x = 0; x < img.width() && first < 0; ++x)
            for (int y = 0; y < img.height(); ++y)
                if (img.pixelColor(x, y).lightness() < 128) {
                    first = x;
                    break;
                }
        // Two pixels of tolerance allow for the glyphs' side bearing.
        EXPECT_NEAR(first, cs.x, 2) << cs.align;
    }
}

TEST_F(ObjectModel, SelectionProtocol)
{
    TDynPanel* a = Child(0, 0, 50, 50);
    TDynPanel* b = Child(60, 0, 50, 50);
    a->Select();
    EXPECT_EQ(SelectedObject, a);
    b->PropertySet.set(3);
    b->Select();
    EXPECT_EQ(SelectedObject, b);
    // Selecting b records a as PreviousObject, the container and its Children as the current
    // parent and list, and moves the designer handles to b.
    EXPECT_EQ(PreviousObject, a);
    EXPECT_EQ(CurrentParent, container);
    EXPECT_EQ(CurrentList, container->Children.get());
    EXPECT_EQ(designer.handlesOn, b);
    // Deleting the selected object clears SelectedObject and takes it out of its container's
    // Children.
    delete b;
    EXPECT_EQ(SelectedObject, nullptr);
    EXPECT_FALSE(container->Children->Contains(b));
}
