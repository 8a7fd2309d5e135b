// Label sheets and database labels over a real SQLite table: the catalogue's gap arithmetic and
// geometry, its settings file (read back, refused when damaged, the protection copy offered), the
// gLabels import, where the copies of a label stand on a page, and a printed sheet read back from
// the PDF.
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ObjectList.h"
#include "objects/PageOutput.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStream.h"
#include "platform/Printer.h"
#include "platform/Canvas.h"
#include <QImage>
#include "report/DynDBSum.h"
#include "report/DynEtikett.h"
#include "report/EtikettenTabelle.h"
#include "shell/Texts.h"
#include "tests/common/DataFixture.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// ---- the catalogue ----

class LabelCatalogue : public DataTest {};

TEST_F(LabelCatalogue, DefaultGapsFitTheMostLabelsWhateverTheDecimalSeparator)
{
    struct Case {
        const char* size;
        double extent;
        std::optional<double> gap;
    };
    const Case cases[] = {
        {"38,1", 199.6, 1.8}, {"38.1", 199.6, 1.8}, {"21,2", 289.1, 1.0}, {"99,1", 199.6, 0.7},
        {"63,5", 199.6, 3.0}, {"199,6", 199.6, 0.0}, {"143,5", 289.1, 1.0}, {"", 199.6, std::nullopt},
        {"abc", 199.6, std::nullopt}, {"0", 199.6, std::nullopt}, {"250", 199.6, std::nullopt},
    };
    for (const char sep : {'.', ','}) {
        FormatSettings().DecimalSeparator = QLatin1Char(sep);
        for (const Case& c : cases) {
            const std::optional<double> gap = TEtikettenTabelle::DefaultGap(QString::fromLatin1(c.size), c.extent);
            ASSERT_EQ(gap.has_value(), c.gap.has_value()) << c.size << " separator " << sep;
            if (gap) {
                EXPECT_NEAR(*gap, *c.gap, 1e-9) << c.size << " separator " << sep;
            }
        }
    }
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    // The built-in rows carry them.
    TEtikettenTabelle catalogue;
    ASSERT_EQ(catalogue.RowCount(), TEtikettenTabelle::StartRows);
    EXPECT_EQ(catalogue.Cell(TEtikettenTabelle::colGapX, 1), QStringLiteral("1.8"));
    EXPECT_EQ(catalogue.Cell(TEtikettenTabelle::colGapY, 2), QStringLiteral("3.2"));
    EXPECT_EQ(catalogue.Cell(TEtikettenTabelle::colName, 2), QString());
    EXPECT_EQ(catalogue.Cell(TEtikettenTabelle::colLength, 12), QStringLiteral("289.1"));
}

TEST_F(LabelCatalogue, RowsGiveTheirGeometryOrNone)
{
    TEtikettenTabelle catalogue;
    // 96 pixels per inch: "21,2" mm are 80.13 pixels, 80 taken.
    const std::optional<TSheetGeometry> first = catalogue.Geometry(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Height, 80);
    EXPECT_EQ(first->Width, 144);
    EXPECT_EQ(first->GapX, 6); // 1.8 mm
    EXPECT_EQ(first->Horizontal, std::optional<Int32>(754));

    catalogue.NewRow();
    const int row = catalogue.RowCount() - 1;
    using C = TEtikettenTabelle;
    struct Case {
        const char *l, *b, *gapX;
        bool valid;
        Int32 gap;
    };
    const Case cases[] = {
        {"50", "30", "", true, 0},      // an empty gap is no gap
        {"50", "30", "x", true, 0},
        {"50", "", "2", false, 0},      // a label needs both sizes
        {"", "30", "2", false, 0},
        {"50", "0", "2", false, 0},
        {"50 mm", "30,5", "2.5", true, 9},
    };
    for (const Case& c : cases) {
        catalogue.SetCell(C::colL, row, QString::fromLatin1(c.l));
        catalogue.SetCell(C::colB, row, QString::fromLatin1(c.b));
        catalogue.SetCell(C::colGapX, row, QString::fromLatin1(c.gapX));
        const std::optional<TSheetGeometry> g = catalogue.Geometry(row);
        ASSERT_EQ(g.has_value(), c.valid) << c.l << " x " << c.b;
        if (g) {
            EXPECT_EQ(g->GapX, c.gap) << c.gapX;
        }
    }
    EXPECT_FALSE(catalogue.Geometry(0));
    EXPECT_FALSE(catalogue.Geometry(row + 1));
}

TEST_F(LabelCatalogue, EditsStayOffTheBuiltInRowsAndCompactingRemovesEveryEmptyRow)
{
    TEtikettenTabelle catalogue;
    using C = TEtikettenTabelle;
    // Rows 1 to 10 come back from the program, so they are not edited or deleted.
    catalogue.SetCell(C::colL, 5, QStringLiteral("1"));
    EXPECT_EQ(catalogue.Cell(C::colL, 5), QStringLiteral("63,5"));
    EXPECT_FALSE(catalogue.DeleteRow(5));
    // Rows 11 .. 18: two sheets with empty rows between them, compacted to the sheets and the
    // empty last row.
    for (int i = 0; i < 5; ++i)
        catalogue.NewRow();
    ASSERT_EQ(catalogue.RowCount(), 19);
    catalogue.SetCell(C::colName, 15, QStringLiteral("Mine"));
    catalogue.SetCell(C::colL, 15, QStringLiteral("40"));
    ASSERT_TRUE(catalogue.DeleteRow(11));
    EXPECT_EQ(catalogue.RowCount(), 14);
    EXPECT_EQ(catalogue.Cell(C::colName, 11), Texts(223));
    EXPECT_EQ(catalogue.Cell(C::colL, 12), QStringLiteral("40"));
    EXPECT_EQ(catalogue.Cell(C::colL, 13), QString());
}

class LabelSettings : public DataTest {
protected:
    QString File() const { return dir.filePath(TEtikettenTabelle::SettingsName()); }
    QString Backup() const { return dir.filePath(QStringLiteral("EtikettenTabelle~KVE")); }
    QStringList Messages() const { return ScriptedDialogs()->Texts(); }
};

TEST_F(LabelSettings, FourteenRowsAreWrittenAndReadBackWithoutTouchingTheVersion)
{
    TEtikettenTabelle catalogue;
    using C = TEtikettenTabelle;
    catalogue.SetCell(C::colName, 13, QStringLiteral("Ordner Rücken"));
    catalogue.SetCell(C::colL, 13, QStringLiteral("190"));
    catalogue.SetCell(C::colB, 13, QStringLiteral("61"));
    catalogue.NewRow(); // empty at the end: compacted away but for the last row
    ASSERT_TRUE(catalogue.Save(File()));
    EXPECT_FALSE(catalogue.Modified);
    EXPECT_EQ(catalogue.RowCount(), 15);
    // Head, marker, count, then eleven columns of rows 11 to 14.
    TMemoryStream s(ReadAll(File()));
    EXPECT_DOUBLE_EQ(s.ReadDouble(), DesignerVersion.Number);
    EXPECT_DOUBLE_EQ(s.ReadDouble(), DesignerVersion.Date);
    EXPECT_EQ(ReadText(s), QStringLiteral("EtikketenTabelle"));
    EXPECT_EQ(s.ReadInt32(), 15);
    QStringList cells;
    while (s.Remaining() > 0)
        cells << ReadText(s);
    ASSERT_EQ(cells.size(), 44);
    EXPECT_EQ(cells[C::colName * 4 + 2], QStringLiteral("Ordner Rücken"));

    // A file written by another version leaves the program's own version alone.
    TMemoryStream other(ReadAll(File()));
    other.WriteDouble(9.5);
    WriteAll(File(), other.Data());
    const TVersion own = DesignerVersion;
    TEtikettenTabelle read;
    ASSERT_TRUE(read.Load(File()));
    EXPECT_EQ(read.RowCount(), 15);
    for (int row = 0; row < 15; ++row)
        EXPECT_EQ(read.Row(row), catalogue.Row(row)) << "row " << row;
    EXPECT_EQ(DesignerVersion.Number, own.Number);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();

    // The second save keeps the first file as the protection copy.
    read.SetCell(C::colName, 14, QStringLiteral("More"));
    ASSERT_TRUE(read.Save(File()));
    EXPECT_EQ(ReadAll(Backup()), other.Data());
}

TEST_F(LabelSettings, ADamagedFileIsRefusedOnceAndTheProtectionCopyOffered)
{
    TEtikettenTabelle saved;
    saved.SetCell(TEtikettenTabelle::colName, 13, QStringLiteral("First"));
    ASSERT_TRUE(saved.Save(File()));
    saved.SetCell(TEtikettenTabelle::colName, 13, QStringLiteral("Second"));
    ASSERT_TRUE(saved.Save(File())); // "First" is in the protection copy now
    const QByteArray good = ReadAll(File());

    struct Case {
        const char* what;
        QByteArray bytes;
        QString reason;
    };
    QByteArray wrongMarker = good;
    wrongMarker[20] = 'X';
    QByteArray hugeCount = good;
    hugeCount.replace(36, 4, QByteArray::fromHex("ffffff7f"));
    const Case cases[] = {
        {"truncated", good.left(good.size() - 3), Texts(723)},
        {"wrong marker", wrongMarker, Texts(722)},
        {"row count beyond the file", hugeCount, Texts(723)},
        {"empty", QByteArray(), Texts(723)},
    };
    for (const Case& c : cases) {
        for (const bool takeCopy : {true, false}) {
            ScriptedDialogs()->Reset();
            WriteAll(File(), c.bytes);
            TEtikettenTabelle catalogue;
            catalogue.SetCell(TEtikettenTabelle::colName, 13, QStringLiteral("Kept"));
            ScriptedDialogs()->QueueResult(takeCopy ? mrYes : mrNo);
            EXPECT_EQ(catalogue.Load(File()), takeCopy) << c.what;
            ASSERT_EQ(Messages().size(), 1) << c.what;
            EXPECT_EQ(Messages()[0], Texts(721).arg(File(), c.reason, Backup())) << c.what;
            EXPECT_EQ(catalogue.Cell(TEtikettenTabelle::colName, 13), takeCopy ? "First" : "Kept") << c.what;
            // Saving over the damaged file keeps the good protection copy.
            ASSERT_TRUE(catalogue.Save(File()));
            TEtikettenTabelle copy;
            ASSERT_TRUE(copy.Load(Backup())) << c.what;
            EXPECT_EQ(copy.Cell(TEtikettenTabelle::colName, 13), QStringLiteral("First")) << c.what;
        }
    }

    // Without a protection copy there is only the message.
    ScriptedDialogs()->Reset();
    QFile::remove(Backup());
    WriteAll(File(), good.left(10));
    TEtikettenTabelle catalogue;
    EXPECT_FALSE(catalogue.Load(File()));
    EXPECT_EQ(Messages(), QStringList{Texts(720).arg(File(), Texts(723))});
    EXPECT_EQ(catalogue.RowCount(), TEtikettenTabelle::StartRows);
}

TEST_F(LabelSettings, GLabelsTemplatesBecomeCatalogueRows)
{
    TEtikettenTabelle catalogue;
    QString reason;
    const int before = catalogue.RowCount();
    ASSERT_EQ(catalogue.ImportGLabels(QStringLiteral(KIVO_FIXTURES "/labels.template"), reason), 3)
        << reason.toStdString();
    using C = TEtikettenTabelle;
    // Before the empty last row: the rectangle in points, the round label in mm, the equivalent.
    struct Row {
        const char *name, *l, *b, *gapX, *gapY, *left, *top, *length, *height;
    };
    const Row rows[] = {
        {"Kivo 3x7 - Address", "63.5", "38.1", "2.54", "0", "7.21", "15.15", "266.7", "195.58"},
        {"Kivo R40 - Round", "40", "40", "5", "5", "10", "10", "265", "175"},
        {"Kivo 3x7B - Address", "63.5", "38.1", "2.54", "0", "7.21", "15.15", "266.7", "195.58"},
    };
    for (int i = 0; i < 3; ++i) {
        const int row = before - 1 + i;
        const Row& r = rows[i];
        const QStringList want{r.name, r.l, r.b, r.gapX, r.gapY, r.left, r.top, r.length, r.height};
        QStringList got;
        for (int c = C::colName; c < C::ColCount; ++c)
            got << catalogue.Cell(c, row);
        EXPECT_EQ(got, want) << "row " << row;
    }
    EXPECT_EQ(catalogue.Cell(C::colName, catalogue.RowCount() - 1), QString());
    ASSERT_TRUE(catalogue.Geometry(before - 1));
    EXPECT_EQ(catalogue.Geometry(before - 1)->Left, 27);

    // What is no template file says why.
    EXPECT_EQ(catalogue.ImportGLabelsXml("<Glabels-templates><Template brand='A' part='1'/></Glabels-templates>", reason), 0);
    EXPECT_EQ(reason, Texts(730));
    EXPECT_EQ(catalogue.ImportGLabelsXml("\x01\x02 not xml", reason), 0);
    EXPECT_EQ(reason, Texts(731));
    EXPECT_EQ(catalogue.RowCount(), before + 3);
}

// ---- the label on its form ----

class DatabaseLabel : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        QStringList sql{QStringLiteral("CREATE TABLE ADDRESSES (ID INTEGER PRIMARY KEY, NAME VARCHAR(30))")};
        for (int i = 0; i < 25; ++i)
            sql << QStringLiteral("INSERT INTO ADDRESSES VALUES (%1, 'Name%2')").arg(i + 1).arg(i, 2, 10, QLatin1Char('0'));
        database.Run(sql);
        source = MakeOwnQuery({QStringLiteral("SELECT ID, NAME FROM ADDRESSES ORDER BY ID")});
        project = std::make_unique<TDYNProject>(nullptr, window.get());
        form = project->NewForm();
        CurrentForm = form;
        window->show();
    }
    void TearDown() override
    {
        PrintAllPages = false;
        CurrentForm = nullptr;
        project.reset();
        source.reset();
        DataTest::TearDown();
    }

    // A label of the catalogue's row on the form, bound to the addresses.
    TDynEtikett* Place(const TSheetGeometry& sheet)
    {
        TDynEtikett* label = TDynEtikett::PlaceOnForm(form, sheet);
        label->show();
        label->BindDataSource(source.get());
        return label;
    }
    // A field of the label at (x, y) showing the field, or counting records.
    TDynDBSum* AddField(TDynEtikett* label, int x, int y, const QString& field, Int32 function = sfDatafield)
    {
        DrawRect = TDrawRect{0, 0, 0, 0, x, y, x + 120, y + 24};
        auto* f = new TDynDBSum(form, label, nullptr, function);
        label->Children->Add(f);
        f->OwnerList = label->Children.get();
        f->BindDataSource(source.get());
        f->BindField(source->DataSet->FindField(field));
        f->SetContentAlignment(-1, 0); // the text starts at the field's left
        f->show();
        return f;
    }
    // Sets the form's print margins so that its area starts at (96, 96) and ends at
    // (96 + width, 96 + height), logical.
    void SetArea(int width, int height)
    {
        const double dots = PrinterDpiX / 96.0;
        const int right = form->Width() - 96 - width, bottom = form->Height() - 96 - height;
        form->SetPageGeometry(TRect(RoundHalfEven(96 * dots), RoundHalfEven(96 * dots), RoundHalfEven(right * dots),
                                    RoundHalfEven(bottom * dots)));
        ASSERT_EQ(form->ContentFrame->LogicalRect(), TRect(96, 96, 96 + width, 96 + height));
    }

    std::unique_ptr<TCloneDataSource> source;
    std::unique_ptr<TDYNProject> project;
    TDynDBForm* form = nullptr;
};

TEST_F(DatabaseLabel, CopiesFillThePageRowByRowAndMayEndOnItsEdge)
{
    struct Case {
        const char* what;
        Int32 width, height, gapX, gapY;
        std::vector<Int32> columns, rows; // offsets from the area's start
    };
    const Case cases[] = {
        // 60 x 30 with gaps 5 and 4 in an area 200 x 100: the fourth copy would end at 255.
        {"ordinary", 60, 30, 5, 4, {0, 65, 130}, {0, 34, 68}},
        {"ends on the edges", 60, 30, 10, 5, {0, 70, 140}, {0, 35, 70}},
        {"as wide as the area", 200, 50, 3, 50, {0}, {0}},
        {"wider than the area", 260, 120, 0, 0, {0}, {0}},
        {"overlapping gaps", 60, 30, -50, -20, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140},
         {0, 10, 20, 30, 40, 50, 60, 70}},
    };
    SetArea(200, 100);
    for (const Case& c : cases) {
        TSheetGeometry sheet;
        sheet.Width = c.width;
        sheet.Height = c.height;
        sheet.GapX = c.gapX;
        sheet.GapY = c.gapY;
        TDynEtikett* label = TDynEtikett::PlaceOnForm(form, sheet);
        label->BindDataSource(source.get());
        // PlaceOnForm gives the form its sheet's margins; the area of this test is put back.
        SetArea(200, 100);
        label->pleft = label->ptop = 96;
        std::vector<TPoint> want;
        for (Int32 y : c.rows)
            for (Int32 x : c.columns)
                if (want.size() < 25)
                    want.push_back({96 + x, 96 + y});
        const std::vector<TPoint> got = label->FirstPageLayout();
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(got[i].X == want[i].X && got[i].Y == want[i].Y)
                << c.what << " copy " << i << " at " << got[i].X << "," << got[i].Y;
        // Every record is on some page, and counting ends.
        const Int32 perPage = Int32(want.size());
        EXPECT_EQ(label->CountPages(), (25 + perPage - 1) / perPage - 1) << c.what;
        EXPECT_EQ(label->pleft, 96) << c.what;
        form->Children->Unlink(label);
        delete label;
    }
}

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The words of a PDF with their pages and boxes in points.
struct TWord {
    int Page;
    double X, Y;
    QString Text;
};
std::vector<TWord> PdfWords(const QString& pdf)
{
    QProcess p;
    p.start(Tool("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<TWord> out;
    int page = -1;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        out.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return out;
}

TEST_F(DatabaseLabel, PrintedSheetPutsOneRecordOnEachLabelWithItsCounter)
{
    if (Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    // 63.5 x 38.1 mm, three across and seven down.
    TEtikettenTabelle catalogue;
    const std::optional<TSheetGeometry> sheet = catalogue.Geometry(2);
    ASSERT_TRUE(sheet);
    TDynEtikett* label = Place(*sheet);
    AddField(label, 10, 8, QStringLiteral("NAME"));
    AddField(label, 10, 60, QStringLiteral("ID"), sfRecordCounter);
    // The record shown before printing does not leak onto the first label.
    source->MoveFirst();
    for (int i = 0; i < 4; ++i)
        source->MoveNext();

    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    TPrinter& printer = TPrinter::Get();
    printer.SetOutputFile(pdf);
    PrintAllPages = true;
    ASSERT_TRUE(printer.BeginDoc(QStringLiteral("labels")));
    form->PaintTo(*printer.Canvas());
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_EQ(form->LastRecordIndex, 1); // 21 labels on the first page, 4 on the second

    const std::vector<TWord> words = PdfWords(pdf);
    std::map<QString, TWord> byText;
    for (const TWord& w : words)
        byText.emplace(w.Text, w);
    const double ptPerPixel = 72.0 / 96.0, mmPerPt = 25.4 / 72.0;
    const TWord* first = nullptr;
    for (int i = 0; i < 25; ++i) {
        const QString name = QStringLiteral("Name%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(byText.count(name)) << name.toStdString();
        const TWord& w = byText.at(name);
        const int onPage = i % 21, col = onPage % 3, row = onPage / 3;
        EXPECT_EQ(w.Page, i / 21) << name.toStdString();
        if (i == 0) {
            first = &w;
            // Inside the first label: the label's place on the page, in points.
            const double left = label->pleft * ptPerPixel, top = label->ptop * ptPerPixel;
            EXPECT_GT(w.X, left);
            EXPECT_LT(w.X, left + 20);
            EXPECT_GT(w.Y, top);
            EXPECT_LT(w.Y, top + 20);
            continue;
        }
        // The step of the sheet: 63.5 + 3.0 mm across, 38.1 + 3.2 mm down.
        EXPECT_NEAR((w.X - first->X) * mmPerPt, col * 66.5, 0.5) << name.toStdString();
        EXPECT_NEAR((w.Y - first->Y) * mmPerPt, row * 41.3, 0.5) << name.toStdString();
        // The counter stands below its name, counting from 0 on the first label.
        bool counter = false;
        for (const TWord& c : words)
            counter = counter
                      || (c.Text == QString::number(i) && c.Page == w.Page && std::abs(c.X - w.X) < 1.0
                          && c.Y > w.Y && c.Y - w.Y < 60 * ptPerPixel);
        EXPECT_TRUE(counter) << "counter " << i;
    }
    // Back where it was designed.
    EXPECT_EQ(label->pleft, form->ContentFrame->LogicalRect().Left);

    // One page, as the form's page dispatch asks the label for it: the second holds the last four
    // records at the places of the first four, counted on from 21.
    const QString second = dir.filePath(QStringLiteral("second.pdf"));
    printer.SetOutputFile(second);
    PrintAllPages = false;
    form->PageIndex = 1;
    ASSERT_TRUE(printer.BeginDoc(QStringLiteral("page 2")));
    PaintingForOutput = true;
    label->PaintTo(*printer.Canvas());
    PaintingForOutput = false;
    ASSERT_TRUE(printer.EndDoc());
    QStringList texts;
    for (const TWord& w : PdfWords(second)) {
        EXPECT_EQ(w.Page, 0);
        texts << w.Text;
    }
    EXPECT_EQ(texts, (QStringList{"Name21", "Name22", "Name23", "21", "22", "23", "Name24", "24"}));
}

// A preview as the label sees it: page surfaces on request, the recount flag, the page labels.
class TestPreview : public TPageOutput {
public:
    TCanvas* FreshPage() override
    {
        pages.push_back(std::make_unique<QImage>(800, 1100, QImage::Format_RGB32));
        canvases.push_back(std::make_unique<TCanvas>(pages.back().get(), TCanvasKind::Page));
        return canvases.back().get();
    }
    bool RecountNeeded() const override { return recount; }
    void SetRecountNeeded(bool value) override { recount = value; }
    void UpdatePageLabels() override { ++labelUpdates; }
    bool Showing() const override { return true; }
    bool ShowingGroup() const override { return false; }
    void SetShowingGroup(bool) override {}
    void SourceChanged(TCloneDataSource*) override {}
    void ClearGroupChooser() override {}
    void PrintGroupPages() override {}
    bool Progress(Int32, Int32) override { return true; }

    bool recount = true;
    int labelUpdates = 0;
    std::vector<std::unique_ptr<QImage>> pages;
    std::vector<std::unique_ptr<TCanvas>> canvases;
};

TEST_F(DatabaseLabel, PreviewCountsThePagesOnceAndGetsAFreshPageForEachFurtherOne)
{
    TEtikettenTabelle catalogue;
    TDynEtikett* label = Place(*catalogue.Geometry(2));
    AddField(label, 10, 8, QStringLiteral("NAME"));
    TestPreview preview;
    form->Output = &preview;
    TCanvas* first = preview.FreshPage();
    PaintingForOutput = true;
    label->PaintTo(*first);
    EXPECT_FALSE(preview.recount);
    EXPECT_EQ(preview.labelUpdates, 1);
    EXPECT_EQ(form->LastRecordIndex, 1); // 25 records, 21 a page
    EXPECT_EQ(preview.pages.size(), 1u);
    // Printing every page from the preview asks it for the second page.
    PrintAllPages = true;
    label->PaintTo(*first);
    PaintingForOutput = false;
    EXPECT_EQ(preview.pages.size(), 2u);
    EXPECT_TRUE(source->DataSet->Eof());
    form->Output = nullptr;
}

TEST_F(DatabaseLabel, GapsGoWithTheRecordAndMarkTheFormAsALabelForm)
{
    TEtikettenTabelle catalogue;
    TDynEtikett* label = Place(*catalogue.Geometry(6));
    label->SetGaps(12, 7);
    TMemoryStream s;
    {
        TObjectList writer;
        writer.WriteEntry(s, label);
    }
    form->DataPages = false;
    delete label;
    s.SetPosition(0);
    CurrentParent = form;
    CurrentList = form->Children.get();
    Loading = true;
    TObjectList loaded;
    TComponent* object = loaded.ReadEntry(s);
    Loading = false;
    auto* read = dynamic_cast<TDynEtikett*>(object);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GapX, 12);
    EXPECT_EQ(read->GapY, 7);
    EXPECT_TRUE(form->DataPages);
    ASSERT_NE(read->HandleRight, nullptr);
    read->UpdateLayout();
    EXPECT_EQ(read->HandleRight->Left(), read->Left() + read->Width() + 12);
    EXPECT_EQ(read->HandleBelow->Top(), read->Top() + read->Height() + 7);
    delete object;
}

} // namespace
