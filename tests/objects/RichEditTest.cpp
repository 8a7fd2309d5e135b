// The container and the rich-text object: lines, painting through the text image, the rich-text
// layer of the record, children inside a container's record, and placing a pending kind.
#include "objects/BImage.h"
#include "objects/DynRichEdit.h"
#include "objects/ObjectList.h"
#include "platform/MemoryStream.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QDir>
#include <QPicture>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Fixture that gives each test a shown 800x600 top widget holding a yellow container, which is
// also the current parent for new objects; TearDown puts back every global that SetUp or a test
// changes, so one test cannot leak state into the next.
class RichEdit : public testing::Test {
protected:
    void SetUp() override
    {
        InitVariables(QDir::tempPath());
        FillTextDefaults();
        // The screen is fixed at 96 dpi and 1280x1024 so that pixel sizes and the painted images
        // are the same on every machine.
        TScreen::Override(96, 1280, 1024);
        top = std::make_unique<QWidget>();
        top->resize(800, 600);
        // The last four fields are the left, top, right and bottom of the next object made; here
        // the container spans 600 by 400.
        DrawRect = TDrawRect{0, 0, 0, 0, 0, 0, 600, 400};
        container = TDynMultiPanel::CreateMultiPanel(nullptr, top.get());
        container->SetColor(clYellow);
        container->show();
        top->show();
        // Tests set CurrentParent to the panel they load into before loading, so it must point at
        // a live panel; it starts as the container.
        CurrentParent = container;
    }
    void TearDown() override
    {
        // The creation callback captures test locals by reference, so it is cleared before those
        // locals' test ends for good.
        TDynMultiPanel::CreatePendingObject() = nullptr;
        PaintingForOutput = false;
        CurrentParent = nullptr;
        SharedStream = nullptr;
        // The container is deleted before its parent widget; Qt removes a deleted child from its
        // parent, so top.reset does not delete it again.
        delete container;
        top.reset();
        TScreen::ClearOverride();
        // Printer settings such as the PDF resolution set by the painting test are reset here.
        TPrinter::Get().Reset();
    }
    // A rich-text object in the container at the given place.
    TDynRichEdit* Child(int l, int t, int w, int h, TDynMultiPanel* parent = nullptr)
    {
        parent = parent ? parent : container;
        // The rectangle is given as left, top, width and height; for example Child(40, 40, 300,
        // 120) gives right 340 and bottom 160.
        DrawRect = TDrawRect{0, 0, 0, 0, l, t, l + w, t + h};
        auto* o = new TDynRichEdit(nullptr, parent);
        // Adding the object to the parent's list is what puts it into the parent's saved record;
        // being a child widget alone is not enough.
        parent->Children->Add(o);
        o->UpdateLayout();
        o->show();
        return o;
    }
    // Text with a bold run, a red italic run and a centred second paragraph.
    static void WriteFormattedText(TDynRichEdit* o)
    {
        // EnsureRichText makes the text control on a fresh object, which has none until then.
        // "Plain " fills positions 0 to 5, "Bold" 6 to 9 and " Red" 10 to 13, the ranges the
        // record test checks.
        QTextCursor c(o->EnsureRichText()->document());
        c.insertText(QStringLiteral("Plain "));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("Bold"), bold);
        QTextCharFormat red;
        red.setForeground(QColor(Qt::red));
        red.setFontItalic(true);
        c.insertText(QStringLiteral(" Red"), red);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        // The new block carries the centring; the empty char format on the next insert keeps the
        // second paragraph from inheriting the red italic run.
        c.insertBlock(centred);
        c.insertText(QStringLiteral("Second paragraph"), QTextCharFormat());
        // The lines are laid out again after editing so that the object's line table matches the
        // new text.
        o->LayoutLines();
    }
    // Large red text that fills most of the object.
    static void WriteRedText(TDynRichEdit* o)
    {
        // A 28-point black-weight run makes enough red pixels for the painting test to count more
        // than 200 of them inside the object.
        QTextCursor c(o->EnsureRichText()->document());
        QTextCharFormat f;
        f.setForeground(QColor(Qt::red));
        f.setFontWeight(QFont::Black);
        f.setFontPointSize(28);
        c.insertText(QStringLiteral("MMMM"), f);
        o->LayoutLines();
    }
    // Where the rich-text block of the first rich-text object in a stream starts: the offset of
    // its RTF bytes, whose size is the Int32 before them.
    static qsizetype RtfOffset(const TMemoryStream& s) { return s.Data().indexOf("{\\rtf"); }
    // Reads four bytes at the given offset in host byte order; the caller must keep at + 4 within
    // the array.
    static qint32 Int32At(const QByteArray& b, qsizetype at)
    {
        qint32 v = 0;
        std::memcpy(&v, b.constData() + at, 4);
        return v;
    }

    std::unique_ptr<QWidget> top;
    TDynMultiPanel* container = nullptr;
};

struct PixelCount {
    // Pure counts the asked colour, Black counts black, and Other counts every other pixel,
    // including anti-aliased edges.
    int Pure = 0, Black = 0, Other = 0;
};

// Counts the pixels of one colour, the black ones and the rest within a rectangle.
PixelCount CountPixels(const QImage& image, const QRect& r, QColor pure)
{
    PixelCount n;
    // QRect bounds are inclusive: right() is left + width - 1, so QRect(20, 10, 40, 40) covers x
    // 20 to 59.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == pure)
                ++n.Pure;
            else if (c == QColor(Qt::black))
                ++n.Black;
            else
                ++n.Other;
        }
    return n;
}

// Checks rows from up to, but not including, to, clipped to the image; an empty range gives true.
bool RowsWhite(const QImage& image, int from, int to)
{
    for (int y = std::max(0, from); y < std::min(to, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return false;
    return true;
}

} // namespace

// ---- lines and painting ----

TEST_F(RichEdit, TwoHundredFiftyLinesLayOutAndPaintOnlyTheFirstTwoHundred)
{
    // At 6000 pixels the object is tall enough for all 250 lines, so only the line limit, not the
    // object's size, can stop the painting.
    TDynRichEdit* o = Child(0, 0, 300, 6000);
    QStringList lines;
    for (int i = 1; i <= 250; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    const QString text = lines.join('\n');
    o->EnsureRichText()->setPlainText(text);
    EXPECT_EQ(o->RichText->LineCount(), 0 + 250);
    o->LayoutLines();

    EXPECT_TRUE(o->LinesLaidOut);
    ASSERT_EQ(o->LineCount, 199);
    // The control stays hidden; the text is shown only through the object's own painting.
    EXPECT_FALSE(o->RichText->isVisible());
    const TRichLine& last = o->Lines[199];
    EXPECT_EQ(last.First, text.indexOf(QStringLiteral("Line 200")));
    EXPECT_EQ(last.End - last.First, 8);
    // Each top is greater than the one before, and each height equals the gap to the next top, so
    // the laid-out lines tile with no gaps or overlaps.
    for (int i = 1; i < MaxRichLines; ++i) {
        ASSERT_GT(o->Lines[size_t(i)].Y, o->Lines[size_t(i - 1)].Y) << i;
        ASSERT_EQ(o->Lines[size_t(i - 1)].Height, o->Lines[size_t(i)].Y - o->Lines[size_t(i - 1)].Y) << i;
    }
    // The text of the document goes on below line 200, but nothing of it is painted.
    ASSERT_GT(o->RichText->document()->size().height(), last.Y + 40 * last.Height);

    o->Repaint();
    // After Repaint the test expects the laid-out flag to be cleared.
    EXPECT_FALSE(o->LinesLaidOut);
    const QImage& cache = o->TextCache;
    ASSERT_EQ(cache.size(), QSize(o->ContentFrame->LogicalWidth, o->ContentFrame->LogicalHeight));
    EXPECT_FALSE(RowsWhite(cache, last.Y, last.Y + last.Height)) << "line 200 is painted";
    EXPECT_TRUE(RowsWhite(cache, last.Y + last.Height, last.Y + 40 * last.Height)) << "line 201 on is not";
    // The own surface shows the same: its fill is white, the border 2 pixels.
    const QImage& surface = o->Background->Image();
    // The surface has a 2-pixel border, so cache row y shows at surface row y + 2, and copy(2, 0,
    // 296, 6000) drops the border columns of the 300-pixel width.
    EXPECT_TRUE(RowsWhite(surface.copy(2, 0, 296, 6000), last.Y + last.Height + 2, last.Y + 40 * last.Height));
    EXPECT_FALSE(RowsWhite(surface.copy(2, 0, 296, 6000), last.Y + 2, last.Y + last.Height + 2));
}

TEST_F(RichEdit, LimitZoomKeepsAZoomedFormWithinFourMillionPixels)
{
    TDynRichEdit* o = Child(0, 0, 50, 50);
    // 2000x1500 is 3 million pixels. At p percent this becomes 3e6 * (p/100)^2, and keeping that
    // within 4e6 gives p at most 100 * sqrt(4/3) = 115.47. For 1000x1000, 250% would give 6.25e6
    // pixels, so it is cut to 200%. Zooms already within the limit stay as asked.
    const struct { Int32 w, h; double asked, expected; } cases[] = {
        {2000, 1500, 200, 115.47}, {2000, 1500, 100, 100}, {1000, 1000, 250, 200}, {1000, 1000, 200, 200}};
    for (const auto& c : cases) {
        o->pwidth = c.w;
        o->pheight = c.h;
        double percent = c.asked;
        o->LimitZoom(percent);
        EXPECT_NEAR(percent, c.expected, 0.005) << c.w << "x" << c.h << " at " << c.asked;
    }
}

TEST_F(RichEdit, TextIsAndedOntoTheFillThroughTheCachedImage)
{
    // At 96 dots per inch the printer coordinates equal the screen's logical pixels, so InnerRect
    // can be used directly on the page image.
    TPrinter::Get().SetPdfResolution(96); // one printer dot per logical pixel
    // On the printer: a transparent object goes through the image, an opaque one prints its
    // lines directly.
    for (const bool transparent : {true, false}) {
        TDynRichEdit* o = Child(40, 40, 300, 120);
        WriteRedText(o);
        o->Transparent = transparent;
        QImage page(800, 600, QImage::Format_RGB32);
        // Red (255,0,0) ANDed with cyan (0,255,255) gives (0,0,0), so text that is ANDed on turns
        // black, while text that is copied stays pure red.
        page.fill(Qt::cyan);
        QPainter painter(&page);
        TCanvas canvas(&painter, TCanvasKind::Printer);
        // The output flag is raised only around the paint call; TearDown also clears it in case an
        // expectation aborts the test.
        PaintingForOutput = true;
        o->PaintTo(canvas);
        PaintingForOutput = false;
        painter.end();
        const QRect inner = o->InnerRect.ToQRect();
        const PixelCount n = CountPixels(page, inner, Qt::red);
        if (transparent) {
            EXPECT_EQ(o->TextCache.size(), QSize(o->ContentFrame->LogicalWidth, o->ContentFrame->LogicalHeight));
            EXPECT_EQ(n.Pure, 0);
            EXPECT_GT(n.Black, 200) << "red AND cyan is black";
            EXPECT_EQ(page.pixelColor(inner.right() - 2, inner.bottom() - 2), QColor(Qt::cyan)) << "no fill painted";
        } else {
            // An opaque object on the printer draws its lines directly, so no cached image is made
            // and its white fill covers the page.
            EXPECT_TRUE(o->TextCache.isNull());
            EXPECT_GT(n.Pure, 200);
            EXPECT_EQ(page.pixelColor(inner.right() - 2, inner.bottom() - 2), QColor(Qt::white));
        }
        delete o;
    }
    // A printer without raster operations (a PDF file) gets the image with its white made
    // transparent: the page under it stays visible.
    {
        TDynRichEdit* o = Child(40, 40, 300, 120);
        WriteRedText(o);
        o->Transparent = true;
        // A QPicture records the calls for later replay; the test expects the image to arrive with
        // its white transparent rather than ANDed, so the red stays pure and the cyan page shows.
        QPicture recording;
        QPainter painter(&recording);
        TCanvas canvas(&painter, TCanvasKind::Printer);
        PaintingForOutput = true;
        o->PaintTo(canvas);
        PaintingForOutput = false;
        painter.end();
        QImage page(800, 600, QImage::Format_RGB32);
        page.fill(Qt::cyan);
        QPainter player(&page);
        recording.play(&player);
        player.end();
        const QRect inner = o->InnerRect.ToQRect();
        EXPECT_GT(CountPixels(page, inner, Qt::red).Pure, 200);
        EXPECT_EQ(page.pixelColor(inner.right() - 2, inner.bottom() - 2), QColor(Qt::cyan));
        delete o;
    }
    // On its own surface the object's fill shows through the white of the image.
    TDynRichEdit* o = Child(40, 40, 300, 120);
    WriteRedText(o);
    // The lime fill is (0,255,0), the colour Qt::green gives; red AND lime is black, and the white
    // of the image lets the lime through.
    o->SetColor(clLime);
    const QImage& surface = o->Background->Image();
    const QRect inner = o->InnerRect.ToQRect();
    const PixelCount n = CountPixels(surface, inner, Qt::red);
    EXPECT_EQ(n.Pure, 0);
    EXPECT_GT(n.Black, 200) << "red AND lime is black";
    EXPECT_EQ(surface.pixelColor(inner.right() - 2, inner.bottom() - 2), QColor(Qt::green));
    // A transparent one shows its container's fill.
    container->SetColor(clAqua);
    o->SetTransparent(true);
    EXPECT_EQ(o->Background->Image().pixelColor(inner.right() - 2, inner.bottom() - 2), QColor(Qt::cyan));
    EXPECT_GT(CountPixels(o->Background->Image(), inner, Qt::red).Black, 200);
}

TEST_F(RichEdit, ChangedTextRendersTheCacheAgain)
{
    TDynRichEdit* o = Child(0, 0, 200, 60);
    // Eight M's reach well past x = 20, so any of them left behind in the cache would show in the
    // check below.
    o->EnsureRichText()->setPlainText(QStringLiteral("MMMMMMMM"));
    o->LayoutLines();
    o->Repaint();
    ASSERT_FALSE(RowsWhite(o->TextCache, 0, o->TextCache.height()));
    o->RichText->setPlainText(QStringLiteral("."));
    o->LayoutLines();
    o->Repaint();
    // Only the dot is left at the start of the line.
    const QImage& cache = o->TextCache;
    // Everything right of x = 20 being white shows that the cache was cleared and rendered again,
    // not painted over the old text.
    EXPECT_TRUE(RowsWhite(cache.copy(20, 0, cache.width() - 20, cache.height()), 0, cache.height()));
}

// ---- the record ----

TEST_F(RichEdit, FormattedTextSurvivesASaveAndSavesToTheSameBytes)
{
    TDynRichEdit* o = Child(10, 10, 300, 100);
    WriteFormattedText(o);
    const QByteArray rtf = o->RichText->SaveRtf();
    ASSERT_TRUE(rtf.startsWith("{\\rtf"));
    TMemoryStream first;
    // The whole list is saved; the object's record ends with its rich-text block.
    container->Children->SaveToStream(first);
    // The block: line count, size, then the RTF bytes ending the record.
    const qsizetype at = RtfOffset(first);
    ASSERT_GT(at, 8);
    // The block is the control's line count, then the byte size, then the RTF itself; mid(at)
    // equalling the RTF shows that nothing follows it in the record.
    EXPECT_EQ(Int32At(first.Data(), at - 4), rtf.size());
    EXPECT_EQ(Int32At(first.Data(), at - 8), o->RichText->LineCount());
    EXPECT_EQ(first.Data().mid(at), rtf);

    TDynMultiPanel* other = TDynMultiPanel::CreateMultiPanel(nullptr, top.get());
    std::unique_ptr<TDynMultiPanel> guard(other);
    CurrentParent = other;
    // Saving left the position at the end, so it is rewound before loading.
    first.SetPosition(0);
    other->Children->LoadFromStream(first);
    ASSERT_EQ(other->Children->Count(), 1);
    auto* loaded = dynamic_cast<TDynRichEdit*>(other->Children->Panel(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->RichText, nullptr);
    EXPECT_EQ(loaded->RichText->toPlainText(), QStringLiteral("Plain Bold Red\nSecond paragraph"));
    QTextCursor c(loaded->RichText->document());
    // QTextCursor::charFormat gives the format of the character before the position: 8 reads the
    // 'o' of "Bold" and 13 the 'e' of " Red".
    c.setPosition(8);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(13);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(c.charFormat().fontItalic());
    EXPECT_EQ(loaded->RichText->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    // 1 is the last line index, so the two paragraphs gave two laid-out lines.
    EXPECT_EQ(loaded->LineCount, 1) << "the lines are laid out after loading";
    EXPECT_EQ(loaded->BaseTop, loaded->ptop);
    EXPECT_EQ(loaded->BaseLeft, loaded->pleft);

    TMemoryStream second;
    other->Children->SaveToStream(second);
    // Saving the loaded object again gives the same RTF bytes, so a load and save round trip does
    // not drift.
    EXPECT_EQ(second.Data().mid(RtfOffset(second)), rtf);

    // Without a control the block is the count -1 alone.
    TDynRichEdit* plain = Child(0, 0, 40, 40);
    TMemoryStream s;
    // SaveToStream writes into SharedStream, so it is pointed at the local stream only for this
    // call.
    SharedStream = &s;
    plain->SaveToStream();
    SharedStream = nullptr;
    // The last four bytes of the record are the count -1, with no size or bytes after it.
    EXPECT_EQ(Int32At(s.Data(), s.Size() - 4), -1);
}

TEST_F(RichEdit, UnreadableRichTextIsSkippedBySizeAndTheNextObjectStillLoads)
{
    TDynRichEdit* a = Child(10, 10, 200, 50);
    a->EnsureRichText()->setPlainText(QStringLiteral("First text"));
    TDynRichEdit* b = Child(10, 70, 200, 50);
    b->EnsureRichText()->setPlainText(QStringLiteral("Next object"));
    TMemoryStream saved;
    container->Children->SaveToStream(saved);
    const qsizetype at = RtfOffset(saved);
    // n is the size field of the first object's block and is kept, so the loader can skip the
    // damaged bytes by size.
    const qint32 n = Int32At(saved.Data(), at - 4);

    // Binary bytes in place of the RTF: the control cannot read them.
    QByteArray bytes = saved.Data();
    // The bytes 0 to 6 repeat in place of the RTF; the length is unchanged, so the next record
    // still starts where the size says.
    for (qint32 i = 0; i < n; ++i)
        bytes[at + i] = char(i % 7);
    TMemoryStream damaged(bytes);
    TDynMultiPanel* other = TDynMultiPanel::CreateMultiPanel(nullptr, top.get());
    std::unique_ptr<TDynMultiPanel> guard(other);
    CurrentParent = other;
    other->Children->LoadFromStream(damaged);
    // The whole stream is read, which shows that the skip landed on the second record.
    EXPECT_EQ(damaged.Position(), damaged.Size());
    ASSERT_EQ(other->Children->Count(), 2);
    auto* first = dynamic_cast<TDynRichEdit*>(other->Children->Panel(0));
    auto* next = dynamic_cast<TDynRichEdit*>(other->Children->Panel(1));
    ASSERT_TRUE(first && next);
    ASSERT_NE(first->RichText, nullptr);
    EXPECT_TRUE(first->RichText->document()->isEmpty());
    // An unread block leaves an empty document and a line count of -1.
    EXPECT_EQ(first->LineCount, -1);
    EXPECT_EQ(next->RichText->toPlainText(), QStringLiteral("Next object"));
    // The second object's top of 70 comes through as saved, so its fields were read from the right
    // offset.
    EXPECT_EQ(next->ptop, 70);

    // A size beyond the end of the stream is refused, and no object is left behind.
    bytes = saved.Data();
    // This size is far beyond the stream's end; loading must throw EStreamError.
    const qint32 huge = 0x7FFFFFF0;
    std::memcpy(bytes.data() + at - 4, &huge, 4);
    TMemoryStream oversize(bytes);
    TDynMultiPanel* third = TDynMultiPanel::CreateMultiPanel(nullptr, top.get());
    std::unique_ptr<TDynMultiPanel> guard3(third);
    CurrentParent = third;
    EXPECT_THROW(third->Children->LoadFromStream(oversize), EStreamError);
    EXPECT_EQ(third->Children->Count(), 0);
    // findChildren also checks the widget tree, so a half-made object must be neither in the list
    // nor left as a child widget.
    EXPECT_TRUE(third->findChildren<TDynRichEdit*>().isEmpty());
}

TEST_F(RichEdit, PlainTextLoadsAndBinaryBytesLeaveTheTextAsItWas)
{
    TDynRichEdit* o = Child(0, 0, 100, 40);
    TLRichEdit* r = o->EnsureRichText();
    // The cases run in order: the binary case relies on the text that the case before it loaded
    // and expects it to stay unchanged.
    const struct { QByteArray bytes; bool loads; QString text; } cases[] = {
        {QByteArray("one\r\ntwo"), true, QStringLiteral("one\ntwo")},
        {QByteArray("caf\xe9"), true, QStringLiteral("caf\u00e9")},            // Windows-1252
        {QByteArray("caf\xc3\xa9"), true, QStringLiteral("caf\u00e9")},        // UTF-8
        {QByteArray("\x01\x02\x00x", 4), false, QStringLiteral("caf\u00e9")},  // binary: unchanged
        {QByteArray("{\\rtf1 {\\b rich}}"), true, QStringLiteral("rich")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r->LoadRtf(c.bytes), c.loads) << c.bytes.toHex().constData();
        EXPECT_EQ(r->toPlainText(), c.text) << c.bytes.toHex().constData();
    }
}

// ---- the container ----

TEST_F(RichEdit, LoadedContainerMakesItsChildrenInsideItselfAndRestoresTheCurrentParent)
{
    DrawRect = TDrawRect{0, 0, 0, 0, 20, 20, 320, 220};
    TDynMultiPanel* outer = TDynMultiPanel::CreateMultiPanel(nullptr, container);
    container->Children->Add(outer);
    EXPECT_EQ(outer->KindInfo.Code, kcMultiPanel);
    EXPECT_TRUE(outer->Name.startsWith(QStringLiteral("DynMultiPanel")));
    // The list's name is the container's name followed by "_List".
    EXPECT_EQ(outer->Children->ListName, outer->Name + QStringLiteral("_List"));
    TDynRichEdit* text = Child(10, 10, 100, 30, outer);
    text->EnsureRichText()->setPlainText(QStringLiteral("inside"));
    // The inner container sits at 10,60 to 210,160 inside the outer one and gets one child of its
    // own.
    DrawRect = TDrawRect{0, 0, 0, 0, 10, 60, 210, 160};
    TDynMultiPanel* inner = TDynMultiPanel::CreateMultiPanel(nullptr, outer);
    outer->Children->Add(inner);
    Child(5, 5, 60, 30, inner);

    TMemoryStream saved;
    container->Children->SaveToStream(saved);

    auto* host = TDynMultiPanel::CreateMultiPanel(nullptr, top.get());
    std::unique_ptr<TDynMultiPanel> guard(host);
    CurrentParent = host;
    saved.SetPosition(0);
    host->Children->LoadFromStream(saved);
    // Loading nested containers must leave CurrentParent back at the panel that was loaded into.
    EXPECT_EQ(CurrentParent, host);
    ASSERT_EQ(host->Children->Count(), 1);
    auto* loaded = dynamic_cast<TDynMultiPanel*>(host->Children->Panel(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->KindInfo.Code, kcMultiPanel);
    ASSERT_EQ(loaded->Children->Count(), 2);
    // Each loaded child has the loaded container as its widget parent and its Container, and the
    // container's list as its OwnerList.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded->Children->Panel(i)->parentWidget(), loaded) << i;
        EXPECT_EQ(loaded->Children->Panel(i)->Container, loaded) << i;
        EXPECT_EQ(loaded->Children->Panel(i)->OwnerList, loaded->Children.get()) << i;
    }
    auto* loadedInner = dynamic_cast<TDynMultiPanel*>(loaded->Children->Panel(1));
    ASSERT_NE(loadedInner, nullptr);
    ASSERT_EQ(loadedInner->Children->Count(), 1);
    EXPECT_EQ(loadedInner->Children->Panel(0)->parentWidget(), loadedInner);
    EXPECT_EQ(dynamic_cast<TDynRichEdit*>(loaded->Children->Panel(0))->RichText->toPlainText(), "inside");

    // A stream that breaks off inside the inner container still gives the current parent back.
    TMemoryStream cut(saved.Data().left(saved.Size() - 30));
    auto* host2 = TDynMultiPanel::CreateMultiPanel(nullptr, top.get());
    std::unique_ptr<TDynMultiPanel> guard2(host2);
    CurrentParent = host2;
    EXPECT_THROW(host2->Children->LoadFromStream(cut), EStreamError);
    // Even when loading throws, the current parent is given back and nothing is added to the list.
    EXPECT_EQ(CurrentParent, host2);
    EXPECT_EQ(host2->Children->Count(), 0);
}

TEST_F(RichEdit, ContainerPassesZoomOnAndBecomesTheTargetOfNewObjects)
{
    DrawRect = TDrawRect{0, 0, 0, 0, 10, 10, 210, 110};
    TDynMultiPanel* mp = TDynMultiPanel::CreateMultiPanel(nullptr, container);
    container->Children->Add(mp);
    TDynRichEdit* child = Child(4, 6, 50, 20, mp);
    // Zoom 2 doubles the container, 10,10,210,110 becoming 20,20,420,220, and passes on to its
    // child, whose 4,6,54,26 inside it becomes 8,12,108,52.
    mp->ApplyZoom(2.0);
    EXPECT_EQ(mp->BoundsRect(), TRect(20, 20, 420, 220));
    EXPECT_EQ(child->BoundsRect(), TRect(8, 12, 108, 52));
    // Selecting a container makes it the selected object, the current parent and, through its
    // list, the target of new objects.
    mp->Select();
    EXPECT_EQ(SelectedObject, mp);
    EXPECT_EQ(CurrentParent, mp);
    EXPECT_EQ(CurrentList, mp->Children.get());
}

// ---- the mouse ----

TEST_F(RichEdit, PlacingThePendingKindCallsTheCreationWithTheRubberRectangle)
{
    std::vector<std::pair<TDynMultiPanel*, TDrawRect>> created;
    std::vector<int> kindsSeen;
    // CreatePendingObject gives the slot that is called on placement; the callback records the
    // panel, the rectangle and the kind still pending during the call.
    TDynMultiPanel::CreatePendingObject() = [&](TDynMultiPanel* p, const TDrawRect& r) {
        created.emplace_back(p, r);
        kindsSeen.push_back(PendingKind);
    };
    struct Case {
        int kind;
        QPoint press;
        std::optional<QPoint> move;
        std::optional<QRect> band; // the outline shown after the move
        TDrawRect expected;
    };
    // The first four numbers are the normalised left, top, right and bottom. The last four hold
    // the press and release points in order for the line (20,30 then 80,10), but are normalised
    // for the panel. The circle's outline is a 60-pixel square from the press even though the
    // release is 60 wide and 20 high.
    const Case cases[] = {
        {pkPanel, {60, 50}, QPoint(20, 10), QRect(20, 10, 40, 40), {20, 10, 60, 50, 20, 10, 60, 50}},
        {pkLine, {20, 30}, QPoint(80, 10), QRect(QPoint(20, 30), QPoint(80, 10)), {20, 10, 80, 30, 20, 30, 80, 10}},
        {pkCircle, {20, 20}, QPoint(80, 40), QRect(20, 20, 60, 60), {20, 20, 80, 40, 20, 20, 80, 40}},
        // Placing without moving: both corners at the mouse; the object takes its 40-pixel default.
        {pkEditfield, {30, 40}, std::nullopt, std::nullopt, {30, 40, 30, 40, 30, 40, 30, 40}},
    };
    for (const Case& c : cases) {
        created.clear();
        kindsSeen.clear();
        SelectedObject = nullptr;
        PendingKind = c.kind;
        // Pressing with a kind pending selects the container and starts the rubber band.
        QTest::mousePress(container, Qt::LeftButton, {}, c.press);
        EXPECT_EQ(SelectedObject, container) << c.kind;
        EXPECT_TRUE(container->RubberActive);
        QPoint release = c.press;
        if (c.move) {
            QTest::mouseMove(container, *c.move);
            release = *c.move;
        }
        // With no move, no outline is shown and RubberBand is empty.
        EXPECT_EQ(container->Background->RubberBand(), c.band) << c.kind;
        if (c.band) {
            EXPECT_EQ(container->Background->Canvas().Pen.Style, psDashDotDot);
        }
        QTest::mouseRelease(container, Qt::LeftButton, {}, release);
        // Releasing makes exactly one creation call on the container, then clears the pending
        // kind, the outline and the rubber band.
        ASSERT_EQ(created.size(), 1u) << c.kind;
        EXPECT_EQ(created[0].first, container);
        EXPECT_EQ(created[0].second, c.expected) << c.kind;
        EXPECT_EQ(kindsSeen[0], c.kind);
        EXPECT_EQ(PendingKind, NoPendingKind);
        EXPECT_EQ(container->Background->RubberBand(), std::nullopt);
        EXPECT_FALSE(container->RubberActive);
    }
    // With nothing pending a click only selects.
    created.clear();
    SelectedObject = nullptr;
    QTest::mousePress(container, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(container, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(SelectedObject, container);
}

namespace {
// A container of kind "Grid" that records the clicks its cells pass on.
class TGridStandIn : public TDynRichEdit {
public:
    // TGridStandIn takes the grid kind, so objects made inside it are built as its cells.
    TGridStandIn(TComponent* owner, QWidget* parent) : TDynRichEdit(owner, parent) { KindInfo = KindByCode(kcGrid); }
    // Records the clicked cell and the object selected before the click, so the test can check
    // what the cell passed on.
    void CellClicked(TDynPanel* cell, TDynPanel* previous) override
    {
        clickedCell = cell;
        previouslySelected = previous;
    }
    TDynPanel* clickedCell = nullptr;
    TDynPanel* previouslySelected = nullptr;
};
} // namespace

TEST_F(RichEdit, GridCellIsBuiltAsACellAndPassesClicksAwayFromItsRightEdgeToTheGrid)
{
    DrawRect = TDrawRect{0, 0, 0, 0, 20, 20, 320, 220};
    auto* grid = new TGridStandIn(nullptr, container);
    container->Children->Add(grid);
    grid->UpdateLayout();
    grid->show();
    // A child made inside a grid-kind host is a cell: it has no border, does not grow with a
    // border, and uses the cell property set, while the host keeps the plain one.
    TDynRichEdit* cell = Child(4, 4, 80, 24, grid);
    EXPECT_TRUE(cell->IsGridCell);
    EXPECT_EQ(cell->Interaction, 36);
    EXPECT_EQ(cell->Host, grid);
    EXPECT_EQ(cell->BorderWidth, 0);
    EXPECT_EQ(cell->BorderPixels, 0);
    EXPECT_FALSE(cell->GrowWithBorder);
    EXPECT_EQ(cell->PropertySet, PropertySets::RichEditCell());
    EXPECT_EQ(grid->PropertySet, PropertySets::RichEdit());
    EXPECT_FALSE(grid->IsGridCell);

    // The container is selected first so that the grid can be told which object was selected
    // before the click.
    container->Select();
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(SelectedObject, grid);
    EXPECT_EQ(grid->clickedCell, cell);
    EXPECT_EQ(grid->previouslySelected, container);

    // On the right edge the cell itself takes the click (to size its column).
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(78, 10));
    EXPECT_EQ(SelectedObject, cell);
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(78, 10));
}
