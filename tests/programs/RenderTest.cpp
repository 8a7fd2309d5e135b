// kivotek-batch render: a project's forms printed headless into a PDF file or PNG pictures, as
// the preview's Print prints them; the exit status says whether the output is complete. And the
// grouped sample report previewed and printed from the real designer.
#include "content/DynView.h"
#include "data/CloneTable.h"
#include "designer/GeneratorToolBar.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "programs/Batch.h"
#include "report/DynDBSum.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include "tests/common/DesignerFixture.h"
#include "tests/common/PdfTools.h"
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// The exit status of one in-process batch run, with the text it wrote to standard output and
// standard error.
struct BatchRun {
    int status = 0;
    QString out, err;
};

class Render : public testing::Test {
protected:
    // Skips the test when any of the three poppler tools is missing. Otherwise it sets up
    // variables, texts, a 96-dpi 1280x1024 screen, the printer and the dialogs, then runs "demo"
    // to write the Sample projects and their database into the temporary folder.
    void SetUp() override
    {
        if (Tool("pdftotext").isEmpty() || Tool("pdftoppm").isEmpty() || Tool("pdfinfo").isEmpty())
            GTEST_SKIP() << "poppler-utils is not installed";
        ASSERT_TRUE(dir.isValid());
        InitVariables(dir.path());
        FillTextDefaults();
        TScreen::Override(96, 1280, 1024);
        TPrinter::Get().Reset();
        ScriptedDialogs()->Reset();
        const BatchRun demo = Batch({"demo", dir.path()});
        ASSERT_EQ(demo.status, 0) << demo.err.toStdString();
    }
    // Closes the databases and undoes the screen and printer settings, so the next test starts
    // from the same state.
    void TearDown() override
    {
        Session().CloseDatabases();
        TScreen::ClearOverride();
        TPrinter::Get().Reset();
    }

    // Runs RunBatch with text streams over the two strings. The flushes are needed so buffered
    // text reaches r.out and r.err before the result is returned.
    static BatchRun Batch(const QStringList& args)
    {
        BatchRun r;
        QTextStream out(&r.out), err(&r.err);
        r.status = RunBatch(args, out, err);
        out.flush();
        err.flush();
        return r;
    }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The temporary folder holds every file a test writes and is removed with the fixture.
    QTemporaryDir dir;
};
} // namespace

TEST_F(Render, SampleWithDataPrintsEveryFormIntoOnePdf)
{
    const QString pdf = File("sample3.pdf");
    const BatchRun r = Batch({"render", File("Sample3.KvR"), "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // On success, standard output holds only the path of the written PDF.
    EXPECT_EQ(r.out.trimmed(), pdf);
    // Standard error holds at most the progress lines of the long report.
    static const QRegularExpression progress(QStringLiteral("^.+: \\d+ records, \\d+ pages$"));
    // Every line on standard error must have the form "<name>: N records, M pages".
    for (const QString& line : r.err.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(progress.match(line).hasMatch()) << line.toStdString();
    // Three forms: the customer, the products entry form and the report, each on its own sheet.
    EXPECT_GE(PdfPages(pdf), 3);
    EXPECT_TRUE(PdfText(pdf, 1).contains("Customer"));
    EXPECT_TRUE(PdfText(pdf, 2).contains("Products"));
    EXPECT_TRUE(PdfText(pdf).contains("Order lines by customer and month"));
    // The render asks nothing. Afterwards the printer is no longer printing and has no output file
    // left set.
    EXPECT_TRUE(ScriptedDialogs()->ShownDialogs().empty()) << "nothing is asked";
    EXPECT_FALSE(TPrinter::Get().Printing());
    EXPECT_TRUE(TPrinter::Get().OutputFile().isEmpty()) << "the printer is given back";

    // One form alone, counted from 1.
    const QString one = File("one.pdf");
    // --form counts from 1, so 2 selects the products form, and the PDF holds only that one page.
    ASSERT_EQ(Batch({"render", File("Sample3.KvR"), "--pdf", one, "--form", "2"}).status, 0);
    EXPECT_EQ(PdfPages(one), 1);
    EXPECT_TRUE(PdfText(one).contains("Products"));
    EXPECT_FALSE(PdfText(one).contains("Customer"));
}

TEST_F(Render, LabelSheetPrintsEveryCustomerOfTheHostTable)
{
    // The address labels wrap a table of the host database: the render finds it as the designer
    // does, and every customer gets a label, 21 to a sheet.
    QStringList companies;
    {
        // The scope points the session at the test folder while the host table is read, so the
        // DEMO alias resolves there.
        TSessionDirScope session(dir.path());
        TTable table;
        table.SetDatabaseName(QStringLiteral("DEMO"));
        table.SetTableName(QStringLiteral("Customers"));
        table.Open();
        ASSERT_TRUE(table.Active());
        for (table.First(); !table.Eof(); table.Next())
            companies << table.FindField(QStringLiteral("Company"))->AsString();
    }
    // More than 21 customers guarantees at least two sheets.
    ASSERT_GT(companies.size(), 21);
    const QString pdf = File("labels.pdf");
    const BatchRun r = Batch({"render", File("Sample5.KvR"), "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // 21 labels fit on a sheet, so the page count is rounded up: 22 customers give (22 + 20) / 21
    // = 2 pages, and 42 give 62 / 21 = 2.
    EXPECT_EQ(PdfPages(pdf), (companies.size() + 20) / 21);
    const QString text = PdfText(pdf);
    for (const QString& company : companies)
        EXPECT_TRUE(text.contains(company)) << company.toStdString();
}

TEST_F(Render, SerialPrintFormGivesASheetPerRecordWithItsValue)
{
    // A form over the demo customers of one city, one sheet per customer.
    const QString file = File("Serial.KvR");
    QStringList companies;
    {
        QWidget host;
        TDYNProject project(nullptr, &host);
        TSessionDirScope session(dir.path());
        TCloneDataSource* q = TCloneDataSource::CreateOwnQuery(&project);
        project.DataSources.Add(q);
        q->Name = QStringLiteral("FewCustomers");
        // LIMIT 4 keeps the serial print to four records, and ordering by CustNo fixes which four.
        const QStringList sql{QStringLiteral("SELECT Company FROM Customers ORDER BY CustNo LIMIT 4")};
        q->Query->SetDatabaseName(QStringLiteral("DEMO"));
        // The database name and SQL are set on the wrapper as well as on its query, so the saved
        // record carries them.
        q->DatabaseName = QStringLiteral("DEMO");
        q->Query->SetSQL(sql);
        q->QuerySql.Assign(sql);
        ASSERT_TRUE(q->SetSql(sql) && q->ReopenQuery());
        TDataSet* data = q->DataSet;
        for (data->First(); !data->Eof(); data->Next())
            companies << data->FindField(QStringLiteral("Company"))->AsString();
        ASSERT_EQ(companies.size(), 4);
        TDynDBForm* form = project.NewForm();
        // CurrentForm points at this form while the field is built and is cleared before the block
        // ends and destroys the project.
        CurrentForm = form;
        form->BindDataSource(q);
        // DrawRect is assigned before the field is constructed.
        DrawRect = TDrawRect{0, 0, 0, 0, 96, 200, 600, 240};
        auto* field = new TDynDBSum(form, form);
        form->Children->Add(field);
        field->show();
        field->UpdateLayout();
        field->BindDataSource(q);
        field->BindField(data->FindField(QStringLiteral("Company")));
        field->ShowContent = true;
        // With ShowContent the field prints its value. With SerialPrint the form prints one sheet
        // per record.
        form->SerialPrint = true;
        CurrentForm = nullptr;
        ASSERT_TRUE(project.SaveProject(file));
    }
    const QString pdf = File("serial.pdf");
    const BatchRun r = Batch({"render", file, "--pdf", pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Four records give four pages. Page p must contain the company of record p and none of the
    // other three.
    ASSERT_EQ(PdfPages(pdf), 4);
    for (int page = 1; page <= 4; ++page)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(PdfText(pdf, page).contains(companies[i]), i == page - 1) << "page " << page;
}

TEST_F(Render, PicturesOfThePagesMatchThePdf)
{
    const QString pngs = File("pages");
    // PNG output at 96 dpi into a folder of page pictures.
    const BatchRun r = Batch({"render", File("Sample1.KvR"), "--png", pngs, "--dpi", "96"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList files = QDir(pngs).entryList({"*.png"}, QDir::Files, QDir::Name);
    // Page files are numbered from 1 with four digits, and Sample1 has two pages.
    ASSERT_EQ(files, (QStringList{"page-0001.png", "page-0002.png"}));
    const QImage picture = QImage(QDir(pngs).filePath(files[0])).convertToFormat(QImage::Format_RGB32);
    // Each picture is the printer page in dots scaled from the printer's dpi to 96, with both
    // sides rounded half to even.
    EXPECT_EQ(picture.size(), QSize(RoundHalfEven(PageWidthDots * 96.0 / PrinterDpiX),
                                    RoundHalfEven(PageHeightDots * 96.0 / PrinterDpiY)));

    const QString pdf = File("sample1.pdf");
    ASSERT_EQ(Batch({"render", File("Sample1.KvR"), "--pdf", pdf}).status, 0);
    EXPECT_EQ(PdfPages(pdf), 2);
    EXPECT_TRUE(PdfText(pdf, 1).contains("A panel inside a panel."));
    QProcess toppm;
    // Rasterises only page 1 of the PDF at the same 96 dpi, into the single file fromPdf.png.
    toppm.start(Tool("pdftoppm"), {"-r", "96", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, File("fromPdf")});
    ASSERT_TRUE(toppm.waitForFinished(60000));
    const QImage printed = QImage(File("fromPdf.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(printed.isNull());
    // The sizes may differ by up to 2 pixels, because the two renderers round differently.
    ASSERT_LE(qAbs(printed.width() - picture.width()), 2);
    ASSERT_LE(qAbs(printed.height() - picture.height()), 2);
    // The same page: colours differ only along edges and in the glyphs' smoothing.
    int differing = 0, inked = 0;
    for (int y = 0; y < qMin(printed.height(), picture.height()); ++y)
        for (int x = 0; x < qMin(printed.width(), picture.width()); ++x) {
            const QRgb a = picture.pixel(x, y), b = printed.pixel(x, y);
            inked += a != qRgb(255, 255, 255);
            differing += qAbs(qGray(a) - qGray(b)) > 96;
        }
    EXPECT_GT(inked, 1000);
    // Differing pixels must stay under 5% of inked ones: 20000 inked pixels allow at most 999
    // differing.
    EXPECT_LT(differing, inked / 20) << differing << " of " << inked;
}

TEST_F(Render, WrongRequestsAndIncompleteOutputFail)
{
    struct Case {
        QStringList args;
        int status;
    };
    const QString sample = File("Sample1.KvR");
    // Status 2 marks a request that is malformed: missing arguments, both outputs given, a bad
    // dpi, form 0 or an unknown option. Status 1 marks a well-formed request whose output cannot
    // be completed.
    const Case cases[] = {
        {{"render"}, 2},
        {{"render", sample}, 2},
        {{"render", sample, "--pdf", File("a.pdf"), "--png", File("png")}, 2},
        {{"render", sample, "--png", File("png"), "--dpi", "many"}, 2},
        {{"render", sample, "--pdf", File("a.pdf"), "--form", "0"}, 2},
        {{"render", sample, "--pdf", File("a.pdf"), "--colour", "red"}, 2},
        {{"render", sample, "--pdf", File("a.pdf"), "--form", "3"}, 1},
        {{"render", File("missing.KvR"), "--pdf", File("a.pdf")}, 1},
        {{"render", dir.path(), "--pdf", File("a.pdf")}, 1},
        {{"render", sample, "--pdf", File("no/such/folder/a.pdf")}, 1},
    };
    for (const Case& c : cases) {
        const BatchRun r = Batch(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        // Every failing case explains itself on standard error and writes nothing to standard
        // output.
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    }
    // No case leaves a.pdf behind, and none leaves the printer printing or shows a dialog.
    EXPECT_FALSE(QFileInfo::exists(File("a.pdf")));
    EXPECT_FALSE(TPrinter::Get().Printing());
    EXPECT_TRUE(ScriptedDialogs()->ShownDialogs().empty());
}

// ---- the grouped sample report in the real designer ----

namespace {
// The designer fixture with the same File helper over its folder.
class SamplePreview : public DesignerFixture {
protected:
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};
} // namespace

TEST_F(SamplePreview, GroupedReportIsPreviewedPagedAndPrintedToPdf)
{
    if (Tool("pdftotext").isEmpty() || Tool("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    QStringList written;
    QString error;
    {
        const TCollectedDialogs quiet;
        ASSERT_TRUE(WriteDemoProjects(dir.path(), written, error)) << error.toStdString();
    }
    StartDesignerInWork();
    Session().SetWorkDir(dir.path());
    ScriptedDialogs()->Reset();
    // The queued path answers the file dialog that the Open button shows.
    ScriptedDialogs()->QueueText(dir.filePath("Sample3.KvR"));
    QTest::mouseClick(d->ToolBar->OpenButton, Qt::LeftButton);
    ASSERT_EQ(d->Project->FormCount(), 3);
    // Selecting the third tab makes the report form current, which the next line checks.
    d->Project->PageControl->setCurrentIndex(2);
    TDynDBForm* report = CurrentForm;
    ASSERT_EQ(report, d->Project->Form(2));
    ASSERT_NE(report->ReportTable, nullptr);

    const QString onePage = File("one.pdf"), allPages = File("all.pdf");
    bool shown = false;
    // Handles the modal preview. It checks the page labels, moves to the last page and back to the
    // first, prints one page and then all pages to the queued files, and closes the preview.
    ScriptedDialogs()->QueueModal([&](QDialog& w) {
        w.show();
        auto* view = w.findChild<TDynView*>();
        EXPECT_NE(view, nullptr);
        if (!view)
            return int(QDialog::Rejected);
        shown = true;
        EXPECT_EQ(view->Form(), report);
        EXPECT_TRUE(view->SingleGroupButton->isVisible()) << "the report groups its lines";
        // The preview's page count is the report's last record index plus 1.
        const int pages = report->LastRecordIndex + 1;
        EXPECT_EQ(view->PagesLabel->text(), QStringLiteral("Pages  %1").arg(pages));
        EXPECT_EQ(view->PageLabel->text(), QStringLiteral("Page  1"));
        QTest::mouseClick(view->PageNavigator->Button(vbLast), Qt::LeftButton);
        EXPECT_EQ(view->PageLabel->text(), QStringLiteral("Page  %1").arg(pages));
        QTest::mouseClick(view->PageNavigator->Button(vbFirst), Qt::LeftButton);
        EXPECT_EQ(report->PageIndex, 0);
        // Each file name is queued just before its print button is pressed, so each print dialog
        // gets its own path.
        ScriptedDialogs()->QueueText(onePage);
        QTest::mouseClick(view->PrintPageButton, Qt::LeftButton);
        ScriptedDialogs()->QueueText(allPages);
        QTest::mouseClick(view->PrintButton, Qt::LeftButton);
        EXPECT_EQ(PdfPages(allPages), pages) << "every page the preview counts";
        QTest::mouseClick(view->CloseButton, Qt::LeftButton);
        return w.result();
    });
    // Pressing Preview opens the modal that the handler above answers.
    QTest::mouseClick(d->ToolBar->PreViewButton, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(PdfPages(onePage), 1);
    EXPECT_TRUE(PdfText(onePage).contains("Order lines by customer and month"));
    EXPECT_TRUE(PdfText(allPages).contains("Order lines by customer and month"));

    // The printed report shows every customer's group and closes with the totals SQL computes
    // over the same order lines.
    QStringList companies;
    qint64 quantity = 0;
    double price = 0;
    {
        // A named connection of its own. The inner scope destroys the database and query objects
        // before removeDatabase, as Qt requires for a connection still in use.
        const QString conn = QStringLiteral("sample-sums");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(dir.filePath("KivoDemo.sqlite"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            const QString from = QStringLiteral(" FROM Orders JOIN Customers ON Customers.CustNo = Orders.CustNo"
                                                " JOIN OrderLines ON OrderLines.OrderNo = Orders.OrderNo");
            // The totals SQL computes over the same joins as the report: the sums of quantity and
            // price over every order line.
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT SUM(OrderLines.Quantity), SUM(OrderLines.Price)") + from));
            ASSERT_TRUE(q.next());
            quantity = q.value(0).toLongLong();
            price = q.value(1).toDouble();
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT DISTINCT Customers.Company") + from));
            while (q.next())
                companies << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    ASSERT_FALSE(companies.isEmpty());
    const QString all = PdfText(allPages);
    for (const QString& company : companies)
        EXPECT_TRUE(all.contains(company)) << company.toStdString();
    const QString lastPage = PdfText(allPages, PdfPages(allPages));
    EXPECT_TRUE(lastPage.contains(QString::number(quantity))) << lastPage.toStdString();
    // The price total is expected on the last page in English format with two decimals.
    EXPECT_TRUE(lastPage.contains(QLocale(QLocale::English).toString(price, 'f', 2))) << lastPage.toStdString();
    // After the preview closes, the report has no output left set and is back on its first page.
    EXPECT_EQ(report->Output, nullptr);
    EXPECT_EQ(report->PageIndex, 0);
    EXPECT_TRUE(ScriptedDialogs()->Unexpected().isEmpty());
}
