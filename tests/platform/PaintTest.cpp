/*
 * Checks TCanvas drawing on white QImage pictures (rectangle bounds, fills, hatching, NotXor,
 * clipping, text). It also covers PDF output of the shared TPrinter when no system printer is
 * present, panel alignment and mapping of Windows font names. TPrinter::Get returns one object for
 * all tests, so each printer test calls Reset first.
 */
#include "platform/Canvas.h"
#include "platform/Panel.h"
#include "platform/Printer.h"
#include "platform/Dialogs.h"
#include "platform/Font.h"
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// A white RGB32 picture, so any pixel a test draws shows as non-white.
QImage WhiteImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
} // namespace

// Rectangle(2, 3, 12, 9) covers x 2 to 11 and y 3 to 8: the pen draws the edge pixels and the
// brush fills the inside.
TEST(Canvas, RectangleCoversLeftToRightMinusOne)
{
    QImage img = WhiteImage(20, 20);
    {
        TCanvas c(&img, TCanvasKind::Surface);
        c.Pen.Color = clRed;
        c.Brush.Color = clBlue;
        c.Rectangle(2, 3, 12, 9);
    }
    EXPECT_EQ(img.pixelColor(2, 3), QColor(Qt::red));    // outline corner
    EXPECT_EQ(img.pixelColor(11, 8), QColor(Qt::red));   // last outline pixel
    EXPECT_EQ(img.pixelColor(12, 9), QColor(Qt::white)); // right/bottom are exclusive
    EXPECT_EQ(img.pixelColor(6, 6), QColor(Qt::blue));   // fill
    EXPECT_EQ(img.pixelColor(1, 3), QColor(Qt::white));
}

// FillRect(0, 0, 5, 5) covers pixels 0 to 4. clGreen reads back as (0, 128, 0). The clear-brush
// fill draws nothing, so (5, 5) stays white.
TEST(Canvas, FillRectAndClearBrush)
{
    QImage img = WhiteImage(10, 10);
    TCanvas c(&img, TCanvasKind::Surface);
    c.Brush.Color = clGreen;
    c.FillRect(TRect(0, 0, 5, 5));
    c.Brush.Style = bsClear;
    c.Brush.Color = clRed;
    c.FillRect(TRect(0, 0, 10, 10));
    EXPECT_EQ(c.Pixel(4, 4), QColor(0, 128, 0));
    EXPECT_EQ(c.Pixel(5, 5), QColor(Qt::white));
}

// Every one of the 16 pixels in column 5 must be hatch line or background colour, none white;
// lines are fewer than background rows.
TEST(Canvas, HatchDrawsLinesOnTheBackgroundColour)
{
    QImage img = WhiteImage(16, 16);
    TCanvas c(&img, TCanvasKind::Surface);
    c.Brush.Color = clBlack;
    c.Brush.Style = bsHorizontal;
    c.BackgroundColor = clYellow;
    c.FillRect(TRect(0, 0, 16, 16));
    int black = 0, yellow = 0;
    for (int y = 0; y < 16; ++y) {
        const QColor p = c.Pixel(5, y);
        black += p == QColor(Qt::black);
        yellow += p == QColor(Qt::yellow);
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(yellow, black);
    EXPECT_EQ(black + yellow, 16);
}

// The red pixel at (10, 5) lies on the top edge, so the second pass must also restore a pixel that
// was not white.
TEST(Canvas, NotXorOutlineDrawnTwiceVanishes)
{
    QImage img = WhiteImage(30, 30);
    img.setPixelColor(10, 5, Qt::red);
    const QImage before = img.copy();
    TCanvas c(&img, TCanvasKind::Surface);
    c.Pen.Mode = TPenMode::pmNotXor;
    c.Brush.Style = bsClear;
    c.Rectangle(5, 5, 25, 25);
    EXPECT_NE(c.Pixel(5, 10), QColor(Qt::white));
    c.Rectangle(5, 5, 25, 25);
    c.EndPaint();
    EXPECT_EQ(img, before);
}

TEST(Canvas, ClipRectLimitsPainting)
{
    QImage img = WhiteImage(20, 20);
    TCanvas c(&img, TCanvasKind::Surface);
    c.SetClipRect(TRect(0, 0, 10, 10));
    c.Brush.Color = clRed;
    c.FillRect(TRect(0, 0, 20, 20));
    EXPECT_EQ(c.Pixel(9, 9), QColor(Qt::red));
    EXPECT_EQ(c.Pixel(10, 10), QColor(Qt::white));
}

// A text in a rectangle draws as the painter draws it where it fits (padding spaces and kerned
// pairs too) and is cut at the rectangle where it does not.
TEST(Canvas, TextRectDrawsWhatFitsAsThePainterAndCutsWhatDoesNot)
{
    TFont font;
    font.SetHeight(-20);
    font.Color = clBlack;
    const QFont qfont = font.ToQFont();
    const struct {
        const char* what;
        QString text;
        int right; // of the rectangle, which starts at x 4
    } cases[] = {
        {"padded number", QStringLiteral("     1105"), 190},
        {"kerned pairs", QStringLiteral("AVATAR Ta Wo"), 190},
        {"letters beyond Latin", QStringLiteral("Ωμέγα 42"), 190},
        {"too wide", QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWW"), 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage canvasImage = WhiteImage(200, 40);
        {
            TCanvas canvas(&canvasImage, TCanvasKind::Surface);
            canvas.Font = font;
            canvas.Brush.Style = bsClear;
            canvas.TextRect(TRect(4, 5, c.right, 35), 6, 8, c.text);
        }
        QImage painterImage = WhiteImage(200, 40);
        {
            QPainter p(&painterImage);
            p.setFont(qfont);
            p.setClipRect(QRect(4, 5, c.right - 4, 30));
            p.drawText(6, 8 + QFontMetrics(qfont, &painterImage).ascent(), c.text);
        }
        EXPECT_EQ(canvasImage, painterImage);
        bool inked = false, beyond = false;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (canvasImage.pixelColor(x, y) != QColor(Qt::white))
                    (x < c.right ? inked : beyond) = true;
        EXPECT_TRUE(inked);
        EXPECT_FALSE(beyond);
    }
}

// A4 at 180 dpi: 210 mm is 8.27 in, giving 1488 dots, and 297 mm is 11.69 in, giving 2104 dots. A
// PDF page of 842 whole points gives 842 / 72 * 180 = 2105 rows.
TEST(Printer, WithoutSystemPrinterIsA4PdfAt180Dpi)
{
    TPrinter& p = TPrinter::Get();
    p.Reset();
    ASSERT_FALSE(p.HasPrinters()) << "this test expects a machine without printers";
    EXPECT_TRUE(p.IsPdf());
    EXPECT_EQ(p.DpiX(), 180);
    EXPECT_EQ(p.PageWidthDots(), 1488);
    EXPECT_EQ(p.PageHeightDots(), 2104);
    QTemporaryDir dir;
    const QString file = dir.filePath("out.pdf");
    p.SetOutputFile(file);
    ASSERT_TRUE(p.BeginDoc("doc"));
    // The PDF page holds the whole 1488 x 2104 page (PDF sizes are whole points: 2105 rows).
    EXPECT_EQ(p.Canvas()->Device()->width(), 1488);
    EXPECT_GE(p.Canvas()->Device()->height(), 2104);
    EXPECT_LE(p.Canvas()->Device()->height(), 2105);
    p.Canvas()->Brush.Color = clBlack;
    p.Canvas()->FillRect(TRect(100, 100, 400, 300));
    ASSERT_TRUE(p.NewPage());
    EXPECT_EQ(p.PageNumber(), 2);
    ASSERT_TRUE(p.EndDoc());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // Each page object counts once. The three endings after "/Type /Page" keep "/Type /Pages" from
    // being counted.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
}

// After Reset no output file is set, so BeginDoc asks for one; the queued cancel answers that
// dialog.
TEST(Printer, PdfWithoutFileAsksAndCancelStopsTheDocument)
{
    TPrinter& p = TPrinter::Get();
    p.Reset();
    ScriptedDialogs()->QueueCancel();
    EXPECT_FALSE(p.BeginDoc("doc"));
    EXPECT_FALSE(p.Printing());
}

// The top panel takes 30 rows across the whole width and the client panel gets the rest, which
// follows the parent when it is resized.
TEST(Panel, ClientAlignedPanelFillsWhatTheEdgesLeave)
{
    QWidget parent;
    parent.resize(300, 200);
    TPanel top(nullptr, &parent), client(nullptr, &parent);
    top.SetHeight(30);
    top.SetAlign(TAlign::alTop);
    client.SetAlign(TAlign::alClient);
    parent.show();
    EXPECT_EQ(top.BoundsRect(), TRect(0, 0, 300, 30));
    EXPECT_EQ(client.BoundsRect(), TRect(0, 30, 300, 200));
    parent.resize(400, 250);
    EXPECT_EQ(client.BoundsRect(), TRect(0, 30, 400, 250));
}

// Setting NoColorChange keeps the colour that was set before.
TEST(Panel, ColourThirtyChangesNothing)
{
    TPanel p(nullptr, nullptr);
    p.SetColor(clRed);
    p.SetColor(NoColorChange);
    EXPECT_EQ(p.Color(), clRed);
}

// Windows names, in any letter case, must be drawn with the Liberation family listed next to them.
TEST(Font, WindowsNamesResolveToTheInstalledMetricCompatibleFonts)
{
    struct Case {
        const char* stored;
        const char* drawnWith;
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const Case& c : cases) {
        TFont f;
        f.Name = QString::fromLatin1(c.stored);
        f.SetSize(10);
        EXPECT_EQ(QFontInfo(f.ToQFont()).family(), QString::fromLatin1(c.drawnWith)) << c.stored;
        // Fonts made straight from the name (rich text) resolve the same way.
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.stored))).family(), QString::fromLatin1(c.drawnWith))
            << c.stored;
    }
    // The program's own controls use an installed font, the one the designer's texts are measured in.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), DefaultFontFamily());
    // The default family is fixed, so the designer's text is measured in the font the controls
    // draw with.
    EXPECT_EQ(DefaultFontFamily(), QStringLiteral("Liberation Sans"));
    // Other names are left alone.
    EXPECT_EQ(MappedFontFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}
