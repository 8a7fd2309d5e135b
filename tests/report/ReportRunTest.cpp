// The report run over generated SQLite rows, printed onto the PDF printer and read back with
// pdftotext: page totals, group totals and running totals against SQL sums over the same rows,
// group starts that move to the next page, both passes breaking at the same rows, long reports,
// empty data, resuming at a late page, and a cancelled run.
#include "grids/RowColPanel.h"
#include "grids/Tabelle.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "content/Header.h"
#include "report/DynDBSum.h"
#include "report/DynPrintTabelle.h"
#include "report/PrintZeile.h"
#include "tests/common/FormDataFixture.h"
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <map>
#include <set>

namespace {

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// One line of a printed page: a group header, a data row (shop and amount) or a lone number.
struct TLine {
    enum TKind { Group, Row, Number } Kind;
    QString Text;
    qint64 Value = 0;
};
using TPage = std::vector<TLine>;

class ReportRun : public FormDataTest {
protected:
    void TearDown() override
    {
        // The project goes before the data sources its objects are bound to.
        project.reset();
        sources.clear();
        FormDataTest::TearDown();
    }

    // SALES: rows 1..n, region RegA..RegD in blocks, city CityX/CityY alternating by tens,
    // a unique shop name and an amount.
    void MakeSales(int n)
    {
        database.Run({
            QStringLiteral("CREATE TABLE SALES (ID INTEGER PRIMARY KEY, REGION VARCHAR(10), CITY VARCHAR(10), "
                           "SHOP VARCHAR(10), AMOUNT INTEGER)"),
            QStringLiteral("INSERT INTO SALES SELECT i, 'Reg' || char(65 + (i - 1) * 4 / %1), "
                           "'City' || char(88 + ((i / 10) % 2)), printf('S%04d', i), (i * 37) % 500 + 1 "
                           "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "SELECT i FROM n)")
                .arg(n),
        });
    }

    // One number that SQL gives over the test database, read on a connection of its own.
    qint64 Sql(const QString& statement)
    {
        qint64 value = -1;
        const QString conn = QStringLiteral("test.sums");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(dir.filePath(QStringLiteral("data.sqlite")));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
            if (q.next())
                value = q.value(0).toLongLong();
        }
        QSqlDatabase::removeDatabase(conn);
        return value;
    }

    TCloneDataSource* Query(const QString& sql)
    {
        sources.push_back(MakeOwnQuery({sql}));
        return sources.back().get();
    }

    // A report table on the form at (x, y) of the size, bound to the query, grouped by the first
    // (level 1) or first two (level 2) columns.
    TPrintTabelle* Report(TCloneDataSource* source, int level, Int32 top = 100, Int32 height = 600)
    {
        DrawRect = TDrawRect{0, 0, 0, 0, 60, top, 660, top + height};
        auto* t = new TPrintTabelle(form, form);
        form->Children->Add(t);
        t->UpdateLayout();
        t->show();
        t->BindDataSource(source);
        t->ChooseGrouping(level);
        EXPECT_EQ(form->ReportTable, t);
        return t;
    }

    // The form printed onto the PDF printer; the text of every page.
    std::vector<TPage> Print() { return Parse(PrintedText()); }

    // The form printed onto the PDF printer; the PDF's text, pages parted by form feeds.
    QString PrintedText()
    {
        const QString pdf = dir.filePath(QStringLiteral("report%1.pdf").arg(++prints));
        TPrinter& printer = TPrinter::Get();
        printer.SetOutputFile(pdf);
        EXPECT_TRUE(printer.BeginDoc(QStringLiteral("report")));
        form->PaintTo(*printer.Canvas());
        pageCount = printer.PageNumber();
        EXPECT_TRUE(printer.EndDoc());
        QProcess text;
        text.start(Tool("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(120000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    static std::vector<TPage> Parse(const QString& text)
    {
        static const QRegularExpression group(QStringLiteral("^(Reg[A-D]|City[XY])$"));
        static const QRegularExpression row(QStringLiteral("^(S\\d{4})\\s+(-?\\d+)$"));
        static const QRegularExpression number(QStringLiteral("^-?\\d+$"));
        std::vector<TPage> pages;
        for (const QString& pageText : text.split(QLatin1Char('\f'))) {
            TPage page;
            for (QString line : pageText.split(QLatin1Char('\n'))) {
                line = line.simplified();
                if (line.isEmpty())
                    continue;
                if (auto m = group.match(line); m.hasMatch())
                    page.push_back({TLine::Group, m.captured(1)});
                else if (auto r = row.match(line); r.hasMatch())
                    page.push_back({TLine::Row, r.captured(1), r.captured(2).toLongLong()});
                else if (number.match(line).hasMatch())
                    page.push_back({TLine::Number, line, line.toLongLong()});
                else
                    ADD_FAILURE() << "unexpected line: " << line.toStdString();
            }
            pages.push_back(page);
        }
        while (!pages.empty() && pages.back().empty())
            pages.pop_back();
        return pages;
    }

    std::vector<std::unique_ptr<TCloneDataSource>> sources;
    int prints = 0;
    int pageCount = 0;
};

// Group totals, page totals and running totals of a report grouped by region, read from the
// printed pages, against SQL over the same rows.
TEST_F(ReportRun, PrintedTotalsMatchSqlSums)
{
    if (Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    MakeSales(300);
    TCloneDataSource* s = Query(QStringLiteral("SELECT REGION, SHOP, AMOUNT FROM SALES"));
    TPrintTabelle* t = Report(s, 1);
    form->HeaderOn = form->FooterOn = false;
    const std::vector<TPage> pages = Print();
    ASSERT_GE(pages.size(), 5u) << "a report of several pages";
    EXPECT_EQ(int(pages.size()), t->LastPage + 1);
    EXPECT_EQ(pageCount, t->LastPage + 1);
    EXPECT_EQ(form->LastRecordIndex, t->LastPage);

    std::map<QString, qint64> groupTotals;
    for (const QString& region : {"RegA", "RegB", "RegC", "RegD"})
        groupTotals[region] = Sql(QStringLiteral("SELECT SUM(AMOUNT) FROM SALES WHERE REGION = '%1'").arg(region));

    qint64 running = 0, inGroup = 0;
    QString region;
    int rows = 0, groupFooters = 0;
    std::vector<QString> groupsSeen;
    for (size_t p = 0; p < pages.size(); ++p) {
        const TPage& page = pages[p];
        ASSERT_GE(page.size(), 2u) << p;
        size_t i = 0;
        const qint64 runningAtStart = running;
        if (p > 0) {
            ASSERT_EQ(page[0].Kind, TLine::Number) << "Balance on page " << p;
            EXPECT_EQ(page[0].Value, running) << "the carried running total on page " << p;
            i = 1;
            if (page[1].Kind == TLine::Number) {
                // A page that continues a group opens with the group's running total.
                EXPECT_EQ(page[1].Value, inGroup) << "Groupbalance on page " << p;
                i = 2;
            } else {
                EXPECT_EQ(page[1].Kind, TLine::Group) << "a page either continues a group or starts one " << p;
            }
        }
        QStringList shops;
        for (; i + 1 < page.size(); ++i) {
            const TLine& line = page[i];
            if (line.Kind == TLine::Group) {
                region = line.Text;
                groupsSeen.push_back(region);
                inGroup = 0;
                ASSERT_LT(i + 1, page.size());
                EXPECT_EQ(page[i + 1].Kind, TLine::Row) << "a group starts with a row on its page " << p;
            } else if (line.Kind == TLine::Row) {
                running += line.Value;
                inGroup += line.Value;
                shops << QLatin1Char('\'') + line.Text + QLatin1Char('\'');
                ++rows;
            } else {
                EXPECT_EQ(line.Value, groupTotals[region]) << "Groupfooter of " << region.toStdString();
                EXPECT_EQ(line.Value, inGroup);
                ++groupFooters;
            }
        }
        ASSERT_EQ(page.back().Kind, TLine::Number) << "Footer on page " << p;
        EXPECT_EQ(page.back().Value, running) << "running total on page " << p;
        const qint64 pageTotal = shops.isEmpty() ? 0
            : Sql(QStringLiteral("SELECT SUM(AMOUNT) FROM SALES WHERE SHOP IN (%1)").arg(shops.join(u',')));
        EXPECT_EQ(page.back().Value - runningAtStart, pageTotal) << "page total on page " << p;
    }
    EXPECT_EQ(rows, 300);
    EXPECT_EQ(running, Sql(QStringLiteral("SELECT SUM(AMOUNT) FROM SALES")));
    EXPECT_EQ(groupsSeen, (std::vector<QString>{"RegA", "RegB", "RegC", "RegD"}));
    EXPECT_EQ(groupFooters, 4);

    // Both passes ended every page after the same records and band rows.
    ASSERT_EQ(t->PrintedPages.size(), t->PageRecords.size());
    for (size_t p = 0; p < t->PageRecords.size(); ++p) {
        EXPECT_EQ(t->PrintedPages[p].Records, t->PageRecords[p].Records) << p;
        EXPECT_EQ(t->PrintedPages[p].RowsOnPage, t->PageRecords[p].RowsOnPage) << p;
    }
    // The run gives the dataset's controls back and the table its designed place.
    EXPECT_FALSE(s->DataSet->ControlsDisabled());
    EXPECT_EQ(t->ptop, 100);
    EXPECT_EQ(t->pheight, 600);
}

// A page counter on the form shows "page x of y" on every page, the pages being those the
// counting pass found; in words too.
TEST_F(ReportRun, PageCounterShowsThePageOfAllPages)
{
    if (Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    MakeSales(300);
    TPrintTabelle* t = Report(Query(QStringLiteral("SELECT REGION, SHOP, AMOUNT FROM SALES")), 1);
    form->HeaderOn = form->FooterOn = false;
    DrawRect = TDrawRect{0, 0, 0, 0, 500, 720, 660, 750};
    auto* counter = new TDynDBSum(form, form, nullptr, sfPageCounter);
    form->Children->Add(counter);
    counter->UpdateLayout();
    counter->show();
    // pdftotext may close up the spaces around the stroke.
    static const QRegularExpression pageOf(QStringLiteral("(?:^| )(\\d+) ?/ ?(\\d+)(?: |$)"));
    static const QRegularExpression inWords(QStringLiteral("Page (\\d+) of (\\d+)"));
    for (const auto& [mode, pattern] : {std::pair{1, &pageOf}, std::pair{2, &inWords}}) {
        counter->SetModeA(mode);
        const QStringList pages = PrintedText().split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_GE(t->LastPage, 4) << "a report of several pages";
        QStringList shown, wanted;
        for (const QString& page : pages) {
            if (page.trimmed().isEmpty())
                continue;
            QStringList found;
            for (const QString& line : page.split(QLatin1Char('\n')))
                if (const auto m = pattern->match(line.simplified()); m.hasMatch())
                    found << m.captured(1) + QLatin1Char('/') + m.captured(2);
            shown << found.join(u',');
            wanted << QStringLiteral("%1/%2").arg(wanted.size() + 1).arg(t->LastPage + 1);
        }
        EXPECT_EQ(shown, wanted) << "format " << mode;
    }
}

// Two group levels: each group header prints once per group, however many pages it spans, and
// the grand total closes the report.
TEST_F(ReportRun, TwoLevelsPrintEachGroupHeaderOnce)
{
    if (Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    MakeSales(240);
    TCloneDataSource* s = Query(QStringLiteral("SELECT REGION, CITY, SHOP, AMOUNT FROM SALES"));
    TPrintTabelle* t = Report(s, 2);
    ASSERT_EQ(t->GroupLevel, 2);
    const std::vector<TPage> pages = Print();
    ASSERT_GE(pages.size(), 4u);
    int outer = 0, inner = 0;
    // A page that continues a group repeats the shop of its first row in the group's carry-over.
    std::set<QString> shops;
    for (const TPage& page : pages)
        for (const TLine& line : page) {
            if (line.Kind == TLine::Group)
                (line.Text.startsWith(QStringLiteral("Reg")) ? outer : inner) += 1;
            if (line.Kind == TLine::Row)
                shops.insert(line.Text);
        }
    EXPECT_EQ(shops.size(), 240u);
    EXPECT_EQ(outer, Sql(QStringLiteral("SELECT COUNT(DISTINCT REGION) FROM SALES")));
    EXPECT_EQ(inner, Sql(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT REGION, CITY FROM SALES)")));
    EXPECT_EQ(pages.back().back().Value, Sql(QStringLiteral("SELECT SUM(AMOUNT) FROM SALES")));
}

// An empty dataset gives no page; a body too small for any row still ends, one row a page; a
// report of more than 1001 pages is counted whole.
TEST_F(ReportRun, CountingEdgeCases)
{
    MakeSales(1200);
    struct Case {
        const char* where;
        Int32 tableHeight;
        Int32 headerHeight; // of the header and of the footer
        int perPage;        // records on each page after the first; 0 for no page at all
        bool long_;         // more than 1001 pages
    };
    const Case cases[] = {
        {"WHERE ID < 0", 600, 100, 0, false},
        {"WHERE ID <= 40", 200, 600, 1, false},
        {"", 200, 500, 1, true},
    };
    for (const Case& c : cases) {
        TCloneDataSource* s = Query(QStringLiteral("SELECT REGION, SHOP, AMOUNT FROM SALES ") + QLatin1String(c.where));
        TPrintTabelle* t = Report(s, 0, 100, c.tableHeight);
        // Header and footer leave later pages little or no body.
        form->HeaderOn = form->FooterOn = true;
        form->Header.Panel()->pheight = form->Footer.Panel()->pheight = c.headerHeight;
        t->ComputePageGeometry();
        t->SaveGeometry();
        ASSERT_TRUE(t->CountPages()) << c.where;
        if (c.perPage == 0) {
            EXPECT_EQ(t->LastPage, -1);
        } else {
            ASSERT_FALSE(t->PageRecords.empty());
            EXPECT_EQ(t->PageRecords.back().Records, s->DataSet->RecordCount()) << c.where;
            // After the first page every page holds as many records as fit, one at least.
            for (size_t p = 1; p < t->PageRecords.size(); ++p)
                EXPECT_EQ(t->PageRecords[p].Records - t->PageRecords[p - 1].Records, c.perPage) << c.where << " page " << p;
        }
        if (c.long_)
            EXPECT_GT(t->LastPage, 1001);
        EXPECT_EQ(form->LastRecordIndex, t->LastPage);
        EXPECT_FALSE(s->DataSet->ControlsDisabled());
        t->RestoreGeometry();
        delete t;
        form->HeaderOn = form->FooterOn = false;
    }
}

// Whatever the number of records, the "Last row" after the last record stays inside the body:
// its room is kept before the last record is placed, even when the run starts with the wrapper
// somewhere in the middle.
TEST_F(ReportRun, LastRowNeverOverflowsTheBody)
{
    MakeSales(40);
    for (int n = 1; n <= 40; ++n) {
        TCloneDataSource* s = Query(QStringLiteral("SELECT REGION, SHOP, AMOUNT FROM SALES WHERE ID <= %1").arg(n));
        TPrintTabelle* t = Report(s, 0, 100, 200);
        ASSERT_TRUE(t->Band(biLastRow)->Active);
        s->Position = 17;
        t->ComputePageGeometry();
        t->SaveGeometry();
        ASSERT_TRUE(t->CountPages());
        const Int32 firstBody = t->InsetBySides(t->BorderSides, TRect(0, 0, t->pwidth, t->pheight), t->BorderWidth).Height();
        for (size_t p = 0; p < t->PageRecords.size(); ++p)
            EXPECT_LE(t->PageRecords[p].UsedHeight, p == 0 ? firstBody : t->LaterBodyHeight) << n << " rows, page " << p;
        delete t;
    }
}
// A page shown without drawing the pages before it resumes where the printing pass last passed,
// and looks exactly as it does after a walk from the first page.
TEST_F(ReportRun, LatePagesResumeAndMatchAWalkFromTheStart)
{
    MakeSales(400);
    TCloneDataSource* s = Query(QStringLiteral("SELECT REGION, CITY, SHOP, AMOUNT FROM SALES"));
    TPrintTabelle* t = Report(s, 2);
    const QSize size(form->pwidth, form->pheight);
    auto render = [&](Int32 page) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TCanvas canvas(&image, TCanvasKind::Page);
            form->PageIndex = page;
            form->PaintTo(canvas);
        }
        return image;
    };
    auto walkedPages = [t] {
        return std::count_if(t->PrintedPages.begin(), t->PrintedPages.end(),
                             [](const TPrintTabelle::TPageRecord& r) { return r.RowsOnPage > 0; });
    };
    render(0);
    const Int32 pages = t->LastPage + 1;
    ASSERT_GE(pages, 8);
    // The counting pass left a resume point at every page: any page is drawn alone.
    EXPECT_EQ(t->CheckpointCount(), pages);
    const std::vector<Int32> shown{1, 2, pages / 2, pages - 2, pages - 1};
    std::map<Int32, QImage> resumed;
    for (Int32 p : shown) {
        resumed[p] = render(p);
        EXPECT_EQ(walkedPages(), 1) << "page " << p;
    }
    for (Int32 p : shown) {
        t->DropCheckpoints();
        const QImage walked = render(p);
        EXPECT_EQ(walkedPages(), p + 1) << "a walk from the first page to page " << p;
        EXPECT_TRUE(walked == resumed[p]) << "page " << p;
    }
    EXPECT_FALSE(resumed[1] == resumed[2]);
}

// Cancel in either pass stops the run and leaves the data source and the table as they were;
// the next run prints the whole report.
TEST_F(ReportRun, CancelLeavesDataAndTableAsTheyWere)
{
    MakeSales(1500);
    TCloneDataSource* s = Query(QStringLiteral("SELECT REGION, SHOP, AMOUNT FROM SALES"));
    TPrintTabelle* t = Report(s, 1, 100, 300);
    const QStringList order = Column(s->DataSet, QStringLiteral("SHOP"));
    for (bool inPrinting : {false, true}) {
        s->DataSet->First();
        s->DataSet->MoveBy(5);
        const int recNo = s->DataSet->RecNo();
        int calls = 0;
        form->RunProgress = [&](Int32 records, Int32 pages) {
            ++calls;
            EXPECT_GE(records, pages);
            return t->PrintingPass != inPrinting;
        };
        const QString pdf = dir.filePath(QStringLiteral("cancel.pdf"));
        TPrinter::Get().SetOutputFile(pdf);
        ASSERT_TRUE(TPrinter::Get().BeginDoc());
        form->PaintTo(*TPrinter::Get().Canvas());
        ASSERT_TRUE(TPrinter::Get().EndDoc());
        EXPECT_GT(calls, 0);
        EXPECT_TRUE(t->RunCancelled()) << inPrinting;
        EXPECT_EQ(s->DataSet->RecNo(), recNo) << inPrinting;
        EXPECT_FALSE(s->DataSet->ControlsDisabled());
        EXPECT_FALSE(t->SortedForGroups) << "the order of the group run goes with the cancelled run";
        EXPECT_EQ(Column(s->DataSet, QStringLiteral("SHOP")), order);
        EXPECT_EQ(t->ptop, 100);
        EXPECT_EQ(t->pheight, 300);
    }
    form->RunProgress = nullptr;
    const QString pdf = dir.filePath(QStringLiteral("whole.pdf"));
    TPrinter::Get().SetOutputFile(pdf);
    ASSERT_TRUE(TPrinter::Get().BeginDoc());
    form->PaintTo(*TPrinter::Get().Canvas());
    EXPECT_EQ(TPrinter::Get().PageNumber(), t->LastPage + 1);
    ASSERT_TRUE(TPrinter::Get().EndDoc());
    EXPECT_FALSE(t->RunCancelled());
    EXPECT_GT(t->LastPage, 16);
    EXPECT_EQ(t->PageRecords.back().Records, 1500);
}
// Group print onto the printer: every group on sheets of its own, without "Groupfooter"; the data
// source has its own filter back afterwards.
TEST_F(ReportRun, GroupPrintGivesEachGroupItsOwnSheetsWithoutGroupfooter)
{
    if (Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    MakeSales(160);
    TCloneDataSource* s = Query(QStringLiteral("SELECT REGION, SHOP, AMOUNT FROM SALES"));
    TPrintTabelle* t = Report(s, 1);
    form->ToggleGroupPrint();
    ASSERT_TRUE(form->GroupPrint);
    EXPECT_EQ(form->LastRecordIndex, 3) << "four groups";
    const std::vector<TPage> pages = Print();
    ASSERT_FALSE(pages.empty());
    std::map<QString, qint64> printed;
    QString region;
    qint64 inGroup = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const TPage& page = pages[p];
        ASSERT_GE(page.size(), 2u);
        if (page[0].Kind == TLine::Group) {
            // A group's first sheet.
            region = page[0].Text;
            inGroup = 0;
        }
        for (const TLine& line : page)
            if (line.Kind == TLine::Row)
                inGroup += line.Value;
        // After the last row comes the footer alone: no group footer before it.
        size_t lastRow = 0;
        for (size_t i = 0; i < page.size(); ++i)
            if (page[i].Kind == TLine::Row)
                lastRow = i;
        EXPECT_EQ(page.size() - lastRow, 2u) << "page " << p;
        EXPECT_EQ(page.back().Value, inGroup) << "the running total of the group on page " << p;
        printed[region] = inGroup;
    }
    ASSERT_EQ(printed.size(), 4u);
    for (const auto& [name, total] : printed)
        EXPECT_EQ(total, Sql(QStringLiteral("SELECT SUM(AMOUNT) FROM SALES WHERE REGION = '%1'").arg(name)))
            << name.toStdString();
    EXPECT_EQ(s->DataSet->Filter(), QString());
    EXPECT_EQ(s->DataSet->RecordCount(), 160);
    EXPECT_NE(t, nullptr);
}
} // namespace
