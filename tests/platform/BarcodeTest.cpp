// Barcodes drawn by TBarcode are read back with zbarimg (zbar-tools), wherever zbar knows the
// symbology, from images and from a real PDF; check digits are compared with hand-computed ones.
#include "platform/Barcode.h"
#include "platform/Canvas.h"
#include "platform/Printer.h"
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// What zbarimg reads in a picture file, one "SYMBOLOGY:data" line per symbol, sorted and joined
// by "|". UPC-A and UPC-E are reported as such, not as the EAN-13 they are part of.
std::string Zbar(const QString& file)
{
    QProcess p;
    p.start(Tool("zbarimg"), {QStringLiteral("-q"), QStringLiteral("-Supca.enable=1"), QStringLiteral("-Supce.enable=1"), file});
    p.waitForFinished(60000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines.join(u'|').toStdString();
}

// The barcode drawn with its top left corner at (margin, margin) on a white picture.
QImage Render(const TBarcode& b, int margin = 40)
{
    const QRect r = b.PaintedRect();
    QImage img(r.right() + 1 + margin, r.bottom() + 1 + margin, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas canvas(&img, TCanvasKind::Surface);
    canvas.Font.Color = clBlack;
    b.Paint(canvas);
    canvas.EndPaint();
    return img;
}

std::string ZbarImage(const QImage& img)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    EXPECT_TRUE(img.save(file));
    return Zbar(file);
}

// Pixels of one colour in a rectangle of the picture.
int Count(const QImage& img, const QRect& r, QColor c)
{
    int n = 0;
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

struct Symbol {
    int typ;
    const char* text;
    bool checksum;
    int method;
    const char* code; // the code written under the bars, check digits included
    const char* zbar; // what zbarimg reads; empty where zbar does not know the symbology
};

// Check digits worked out by hand: EAN-13 400638133393 -> 1, EAN-8 9638507 -> 4, UPC-A
// 03600029145 -> 2, UPC-E 0123456 (01234500006) -> 5, UPC-E 1234567 (12345600007) -> 0,
// Interleaved 2 of 5 1234567 modulo 10 -> 0, Code 39 ABC modulo 43 (10+11+12) -> X,
// MSI 1234 modulo 10 -> 4.
const Symbol Symbols[] = {
    {bcCode_2_5_interleaved, "1234567890", false, csmModulo10, "1234567890", "I2/5:1234567890"},
    {bcCode_2_5_interleaved, "1234567", true, csmModulo10, "12345670", "I2/5:12345670"},
    {bcCode_2_5_interleaved, "1234567", true, csmNone, "01234567", "I2/5:01234567"},
    {bcCode_2_5_industrial, "1234567890", false, csmModulo10, "1234567890", ""},
    {bcCode_2_5_matrix, "1234567890", false, csmModulo10, "1234567890", ""},
    {bcCode39, "CODE-39", false, csmModulo10, "*CODE-39*", "CODE-39:CODE-39"},
    {bcCode39, "ABC", true, csmModulo10, "*ABCX*", "CODE-39:ABCX"},
    {bcCode39Extended, "Ab1", false, csmModulo10, "Ab1", "CODE-39:A+B1"},
    {bcCode128A, "ABC-123", false, csmModulo10, "ABC-123", "CODE-128:ABC-123"},
    {bcCode128B, "Kivotek 1.0", false, csmModulo10, "Kivotek 1.0", "CODE-128:Kivotek 1.0"},
    {bcCode128C, "12345678", false, csmModulo10, "12345678", "CODE-128:12345678"},
    {bcCode93, "CODE 93", false, csmModulo10, "CODE 93", "CODE-93:CODE 93"},
    {bcCode93Extended, "Code 93", false, csmModulo10, "Code 93", "CODE-93:Code 93"},
    {bcCodeMSI, "1234", true, csmModulo10, "12344", ""},
    {bcCodePostNet, "12345", false, csmModulo10, "12345", ""},
    {bcCodeCodabar, "1234567890", false, csmModulo10, "A1234567890B", "Codabar:A1234567890B"},
    {bcCodeEAN8, "9638507", false, csmModulo10, "96385074", "EAN-8:96385074"},
    {bcCodeEAN13, "400638133393", false, csmModulo10, "4006381333931", "EAN-13:4006381333931"},
    {bcCodeEAN13, "4006381333931+12", false, csmModulo10, "4006381333931+12", "EAN-13:4006381333931"},
    {bcCodeUPC_A, "03600029145", false, csmModulo10, "036000291452", "UPC-A:036000291452"},
    {bcCodeUPC_E0, "123456", false, csmModulo10, "01234565", "UPC-E:01234565"},
    // zbar reads UPC-E of number system 0 only.
    {bcCodeUPC_E1, "1234567", false, csmModulo10, "12345670", ""},
    {bcCodeUPC_Supp2, "12", false, csmModulo10, "12", ""},
    {bcCodeUPC_Supp5, "52495", false, csmModulo10, "52495", ""},
    {bcCodeEAN128A, "(01)09501101530003", false, csmModulo10, "(01)09501101530003", "CODE-128:0109501101530003"},
    {bcCodeEAN128B, "[01]09501101530003", false, csmModulo10, "(01)09501101530003", "CODE-128:0109501101530003"},
    {bcCodeEAN128C, "(00)123456789012345675", false, csmModulo10, "(00)123456789012345675",
     "CODE-128:00123456789012345675"},
};

void Configure(TBarcode& b, const Symbol& s)
{
    b.SetTyp(s.typ);
    b.SetText(QString::fromLatin1(s.text));
    b.SetChecksum(s.checksum);
    b.SetCheckSumMethod(s.method);
}

} // namespace

TEST(Barcode, EverySymbologyDrawsWhatZbarReadsBack)
{
    if (Tool("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    for (const Symbol& s : Symbols) {
        SCOPED_TRACE(TBarcode::TypeNames().at(s.typ).toStdString() + " " + s.text);
        TBarcode b;
        Configure(b, s);
        b.SetModul(3);
        b.SetShowText(bCode);
        b.Left = b.Top = 40;
        b.Height = 120;
        ASSERT_TRUE(b.Valid()) << b.ErrorText().toStdString();
        EXPECT_EQ(b.CodeText().toStdString(), s.code);
        const QImage img = Render(b);
        EXPECT_GT(Count(img, b.PaintedRect(), Qt::black), 0);
        if (*s.zbar) {
            EXPECT_EQ(ZbarImage(img), s.zbar);
        }
    }
}

TEST(Barcode, ValuesTheSymbologyCannotEncodeGiveTheErrorMark)
{
    struct Bad {
        int typ;
        const char* text;
        const char* error; // part of the error text; libzint's own where libzint refuses the value
    };
    const Bad cases[] = {
        {bcCodeEAN13, "40063813339A", "Invalid character in data (digits and \"+\" only)"},
        {bcCodeEAN13, "4006381333932", "Invalid check digit '2', expecting '1'"},
        {bcCodeEAN13, "1234567890", "Input wrong length for EAN-13"},
        {bcCodeEAN13, "400638133393+123", "Add-on wrong length"},
        {bcCodeEAN8, "1234567890+", "Add-on wrong length for EAN-8"},
        {bcCodeEAN8, "1234567890", "Input wrong length for EAN-8"},
        {bcCodeUPC_A, "0360002914", "Input wrong length for UPC-A"},
        {bcCodeUPC_E0, "1234567", "Invalid number system"},
        {bcCodeUPC_Supp5, "123", "Input wrong length"},
        {bcCodeUPC_Supp2, "1+2", "Invalid character"},
        {bcCodePostNet, "1234567890", "Input length is not standard"},
        {bcCode_2_5_interleaved, "12AB", "Invalid character in data"},
        {bcCode39, "abc", "Invalid character in data for Code 39"},
        {bcCode93, "abc", "Invalid character in data for Code 93"},
        {bcCode128A, "abc", "Invalid character in data for Code 128 subset A"},
        {bcCode128B, "tab\t", "Invalid character in data for Code 128 subset B"},
        {bcCode128C, "12345", "Input wrong length for Code 128 subset C"},
        {bcCodeCodabar, "A12X4B", "Invalid character in data"},
        {bcCodeEAN128A, "1234567890", "Data does not start with an AI"},
        {bcCodeEAN128B, "(01)09501101530004", "Bad checksum"},
        {bcCodeMSI, "", "No input data"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(TBarcode::TypeNames().at(c.typ).toStdString() + " " + c.text);
        TBarcode b;
        b.SetTyp(c.typ);
        b.SetText(QString::fromLatin1(c.text));
        b.Left = b.Top = 10;
        b.Width = 200;
        b.Height = 80;
        EXPECT_FALSE(b.Valid());
        EXPECT_TRUE(b.ErrorText().contains(QString::fromLatin1(c.error))) << b.ErrorText().toStdString();
        EXPECT_EQ(b.BarcodeWidth(), 0);
        // The mark fills the placed rectangle: a red cross on the space colour, no bars.
        EXPECT_EQ(b.PaintedRect(), QRect(10, 10, 200, 80));
        const QImage img = Render(b, 10);
        EXPECT_EQ(Count(img, img.rect(), Qt::black), 0);
        EXPECT_GT(Count(img, QRect(100, 40, 20, 20), Qt::red), 0) << "the cross passes the centre";
    }
    // A value the symbology takes again clears the error state.
    TBarcode b;
    b.SetTyp(bcCodeEAN13);
    b.SetText(QStringLiteral("ABC"));
    EXPECT_FALSE(b.Valid());
    b.SetText(QStringLiteral("400638133393"));
    EXPECT_TRUE(b.Valid());
    EXPECT_TRUE(b.ErrorText().isEmpty());
}

TEST(Barcode, ModulAndRatioAreCheckedAndSetTheWidth)
{
    TBarcode b;
    b.SetText(QStringLiteral("12"));
    // Interleaved 2 of 5 "12": a start of four narrow elements, the pair with two wide and three
    // narrow bars and as many spaces, a stop of one wide and two narrow: 12 narrow and 5 wide.
    const struct {
        int modul;
        double ratio;
        int width;
    } widths[] = {{1, 2.0, 22}, {1, 3.0, 27}, {2, 2.5, 49}, {4, 2.0, 88}};
    for (const auto& w : widths) {
        ASSERT_TRUE(b.SetModul(w.modul));
        ASSERT_TRUE(b.SetRatio(w.ratio));
        EXPECT_EQ(b.BarcodeWidth(), w.width) << w.modul << " " << w.ratio;
    }
    // Refused values leave the setting as it was; values out of range are held at the limit.
    for (int bad : {0, -1, -100})
        EXPECT_FALSE(b.SetModul(bad));
    EXPECT_EQ(b.Modul(), 4);
    EXPECT_TRUE(b.SetModul(100000));
    EXPECT_EQ(b.Modul(), TBarcode::MaxModul);
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(b.SetRatio(bad));
    EXPECT_EQ(b.Ratio(), 2.0);
    EXPECT_TRUE(b.SetRatio(1.2));
    EXPECT_EQ(b.Ratio(), TBarcode::MinRatio);
    EXPECT_TRUE(b.SetRatio(9));
    EXPECT_EQ(b.Ratio(), TBarcode::MaxRatio);
    EXPECT_FALSE(b.SetScaleY(0));
    EXPECT_FALSE(b.SetAngle(std::numeric_limits<double>::quiet_NaN()));

    // Code 128 has four element widths of its own: the ratio does not touch it.
    TBarcode c;
    c.SetTyp(bcCode128B);
    c.SetText(QStringLiteral("AB"));
    c.SetRatio(2);
    const int narrow = c.BarcodeWidth();
    c.SetRatio(3);
    EXPECT_EQ(c.BarcodeWidth(), narrow);
    EXPECT_EQ(narrow, 11 * 4 + 13); // start, two characters, check character, stop
}

TEST(Barcode, WideBarsAtAnyRatioAndTurnedSymbolsStayReadable)
{
    if (Tool("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    TBarcode b;
    b.SetTyp(bcCode39);
    b.SetText(QStringLiteral("KIVO-7"));
    b.SetModul(2);
    b.Left = b.Top = 40;
    b.Height = 90;
    for (double ratio : {2.0, 2.5, 3.0}) {
        b.SetRatio(ratio);
        EXPECT_EQ(ZbarImage(Render(b)), "CODE-39:KIVO-7") << ratio;
    }
    b.SetRatio(3.0);
    const int w = b.BarcodeWidth();
    for (double angle : {90.0, 180.0, 270.0, -90.0}) {
        SCOPED_TRACE(angle);
        b.SetAngle(angle);
        const QRect r = b.PaintedRect();
        // The symbol turns about its centre.
        EXPECT_EQ(r.center(), QRect(40, 40, w, 90).center());
        EXPECT_EQ(std::abs(std::lround(std::sin(angle * M_PI / 180))) == 1 ? r.height() : r.width(), w);
        // Moved so that the turned symbol lies on the picture with a margin.
        b.Left += std::max(0, 40 - r.left());
        b.Top += std::max(0, 40 - r.top());
        EXPECT_EQ(ZbarImage(Render(b)), "CODE-39:KIVO-7");
        b.Left = b.Top = 40;
    }
}

TEST(Barcode, StartValuesTextsAndColours)
{
    TLBarCode b;
    EXPECT_EQ(b.Text(), QStringLiteral("1234567890"));
    EXPECT_EQ(b.Typ(), bcCode_2_5_interleaved);
    EXPECT_EQ(b.ShowText(), bBoth);
    b.SetModul(2);
    b.Left = b.Top = 20;
    b.Height = 100;
    b.ColorBar = clBlue;
    b.Color = clYellow;
    const QRect box(20, 20, b.BarcodeWidth(), 100);
    const QRect topBand(box.left(), box.top(), box.width(), 10);
    const QRect bottomBand(box.left(), box.bottom() - 9, box.width(), 10);
    // Text ink: dark pixels that are neither bar nor space.
    auto ink = [](const QImage& img, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() < 110 && c.green() < 110 && c.blue() < 110;
            }
        return n;
    };
    for (int show : {bNone, bCode, bTyp, bBoth}) {
        SCOPED_TRACE(show);
        b.SetShowText(show);
        const QImage img = Render(b, 20);
        const bool name = show == bTyp || show == bBoth;
        const bool code = show == bCode || show == bBoth;
        EXPECT_EQ(Count(img, topBand, Qt::blue) > 0, !name) << "bars reach the top unless the name is there";
        EXPECT_EQ(ink(img, topBand) > 0, name);
        EXPECT_EQ(Count(img, bottomBand, Qt::blue) > 0, !code) << "bars reach the bottom unless the code is there";
        EXPECT_EQ(ink(img, bottomBand) > 0, code);
        EXPECT_EQ(img.pixelColor(box.left() + 2, box.center().y()), QColor(Qt::yellow)) << "the start's first space";
        EXPECT_EQ(Count(img, box.adjusted(0, 0, 0, -box.height() + 1), Qt::white), 0);
        if (!Tool("zbarimg").isEmpty()) {
            EXPECT_EQ(ZbarImage(img), "I2/5:1234567890");
        }
    }
}

TEST(Barcode, PrintedIntoAPdfAsVectorsAndReadBack)
{
    for (const char* tool : {"zbarimg", "pdftoppm", "pdftotext", "pdfimages"}) {
        if (Tool(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("codes.pdf"));
    TPrinter& printer = TPrinter::Get();
    printer.Reset();
    printer.SetPrinterIndex(-1);
    printer.SetOutputFile(pdf);
    ASSERT_TRUE(printer.BeginDoc(QStringLiteral("codes")));
    const double scale = printer.DpiY() / 96.0; // printer dots per screen pixel
    QStringList expected;
    int n = 0;
    for (const Symbol& s : Symbols) {
        if (!*s.zbar)
            continue;
        TBarcode b;
        Configure(b, s);
        b.SetModul(2);
        b.SetScaleY(scale);
        b.SetShowText(bBoth);
        // Two columns of ten symbols, 70 screen pixels high each, 30 apart.
        b.Left = int((40 + (n / 10) * 380) * scale);
        b.Top = int((40 + (n % 10) * 100) * scale);
        b.Height = int(70 * scale);
        b.Paint(*printer.Canvas());
        expected << QString::fromLatin1(s.zbar);
        ++n;
    }
    ASSERT_TRUE(printer.EndDoc());
    expected.sort();
    expected.removeDuplicates(); // zbarimg names a symbol it finds twice once

    // Vectors and text only: no picture in the file.
    QProcess images;
    images.start(Tool("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(images.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size(), 2)
        << "only the two heading lines of the list";
    QProcess text;
    text.start(Tool("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains(QStringLiteral("Kivotek 1.0"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Code128B")));

    QProcess render;
    render.start(Tool("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                    QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    EXPECT_EQ(Zbar(dir.filePath(QStringLiteral("page.png"))), expected.join(u'|').toStdString());
    printer.Reset();
}
