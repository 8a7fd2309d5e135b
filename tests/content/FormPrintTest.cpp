// A form painted onto the printer's canvas (the PDF printer) gives the design at printer
// resolution: shapes and texts stand where the design puts them. With data: the header's
// first-page rule on the pages actually printed, and one sheet per record in serial print.
#include "content/DynGraphik.h"
#include "content/DynLabel.h"
#include "content/Header.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ProjectContext.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "report/DynDBSum.h"
#include "report/DynPrintTabelle.h"
#include "shell/Variable.h"
#include "tests/common/FormDataFixture.h"
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}
} // namespace

TEST(FormPrint, ShapesAndTextsLandWhereTheDesignPutsThem)
{
    if (Tool("pdftoppm").isEmpty() || Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    InitVariables(dir.path());
    FillTextDefaults();
    TScreen::Override(96, 1280, 1024);
    TPrinter::Get().Reset();
    TakePrinterMetrics();
    ScriptedDialogs()->Reset();
    QWidget host;
    host.resize(1000, 800);
    TDYNProject project(nullptr, &host);
    TDynDBForm* form = project.NewForm();
    CurrentForm = form;
    // A filled black rectangle at (96, 192) of 96 x 48 logical pixels: one inch from the left.
    DrawRect = TDrawRect{0, 0, 0, 0, 96, 192, 192, 240};
    auto* box = new TDynGraphik(form, form, gsRectangle);
    form->Children->InsertGraphic(box);
    box->SetColor(clBlack);
    box->UpdateLayout();
    // A line from (300, 400) to (500, 400).
    DrawRect = TDrawRect{0, 0, 0, 0, 300, 400, 500, 400};
    auto* line = new TDynGraphik(form, form, gsLine);
    form->Children->InsertGraphic(line);
    line->SetLineWidth(4);
    line->UpdateLayout();
    // A label with a word to find.
    DrawRect = TDrawRect{0, 0, 0, 0, 96, 600, 400, 640};
    auto* label = new TDynLabel(form, form);
    form->Children->Add(label);
    label->SetText(QStringLiteral("Quarterly"));
    label->show();
    form->UpdateLayout();

    const QString pdf = dir.filePath("form.pdf");
    TPrinter& printer = TPrinter::Get();
    printer.SetOutputFile(pdf);
    ASSERT_TRUE(printer.BeginDoc("form"));
    form->PaintTo(*printer.Canvas());
    ASSERT_TRUE(printer.EndDoc());

    QProcess text;
    text.start(Tool("pdftotext"), {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Quarterly"));

    QProcess render;
    render.start(Tool("pdftoppm"), {"-r", "180", "-png", "-singlefile", pdf, dir.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(60000));
    QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    const double s = 180.0 / 96.0; // printer dots per logical pixel
    auto dark = [&](double x, double y) { return page.pixelColor(int(x * s), int(y * s)).lightness() < 100; };
    EXPECT_TRUE(dark(144, 216)) << "inside the filled rectangle";
    EXPECT_TRUE(dark(100, 196));
    EXPECT_FALSE(dark(80, 216)) << "left of the rectangle";
    EXPECT_FALSE(dark(144, 260)) << "below the rectangle";
    EXPECT_TRUE(dark(400, 400)) << "on the line";
    EXPECT_FALSE(dark(400, 420)) << "beside the line";
    // The text is printed inside the label's frame.
    bool inkInLabel = false;
    for (int y = 600; y < 640 && !inkInLabel; ++y)
        for (int x = 96; x < 400 && !inkInLabel; ++x)
            inkInLabel = dark(x, y);
    EXPECT_TRUE(inkInLabel);
    TScreen::ClearOverride();
}

// ---- printing with data ----

namespace {

class FormDataPrint : public FormDataTest {
protected:
    void SetUp() override
    {
        FormDataTest::SetUp();
        source = MakeOwnQuery({QStringLiteral("SELECT ID, NAME, CITY FROM PEOPLE ORDER BY ID")});
    }
    void TearDown() override
    {
        project.reset();
        source.reset();
        FormDataTest::TearDown();
    }

    // A label with the text inside the container, at the rectangle (container coordinates).
    static void AddLabel(TDynRichEdit* container, const QString& text, TDrawRect where)
    {
        DrawRect = where;
        auto* label = new TDynLabel(container, container);
        container->Children->Add(label);
        label->SetText(text);
        label->UpdateLayout();
        label->show();
    }

    // The form printed onto the PDF printer: the text of each page.
    QStringList PrintPages()
    {
        const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
        TPrinter& printer = TPrinter::Get();
        printer.SetOutputFile(pdf);
        EXPECT_TRUE(printer.BeginDoc(QStringLiteral("form")));
        form->PaintTo(*printer.Canvas());
        EXPECT_TRUE(printer.EndDoc());
        QProcess text;
        text.start(Tool("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(60000));
        QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
        while (!pages.isEmpty() && pages.back().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    std::unique_ptr<TCloneDataSource> source;
};

// Printing every page of a report onto the printer: the header that skips the first page appears
// from the second page on, the footer on every page.
TEST_F(FormDataPrint, HeaderSkipsOnlyTheFirstPageActuallyPrinted)
{
    if (Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    database.Run({QStringLiteral("INSERT INTO PEOPLE (ID, NAME, CITY, AMOUNT) SELECT i + 100, 'N' || i, 'Town', i "
                                 "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
                                 "SELECT i FROM n)")});
    ASSERT_TRUE(source->ReopenQuery());
    form->Header->ToggleOn();
    form->Footer->ToggleOn();
    ASSERT_FALSE(form->Header->FirstPage);
    AddLabel(form->Header, QStringLiteral("Headline"), TDrawRect{0, 0, 0, 0, 20, 10, 300, 40});
    AddLabel(form->Footer, QStringLiteral("Footline"), TDrawRect{0, 0, 0, 0, 20, 10, 300, 40});
    DrawRect = TDrawRect{0, 0, 0, 0, 60, 200, 660, 700};
    auto* t = new TPrintTabelle(form, form);
    form->Children->Add(t);
    t->UpdateLayout();
    t->show();
    t->BindDataSource(source.get());
    const QStringList pages = PrintPages();
    ASSERT_GE(pages.size(), 3);
    EXPECT_EQ(pages.size(), t->LastPage + 1);
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].contains(QStringLiteral("Headline")), p > 0) << "page " << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Footline"))) << "page " << p;
    }
    EXPECT_EQ(form->PageIndex, 0) << "the selected page stays";
}

// Serial print onto the printer: one sheet per record, each showing its record.
TEST_F(FormDataPrint, SerialPrintGivesEveryRecordItsSheet)
{
    if (Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    form->BindDataSource(source.get());
    form->ToggleSerialPrint();
    ASSERT_TRUE(form->SerialPrint);
    DrawRect = TDrawRect{0, 0, 0, 0, 100, 100, 400, 140};
    auto* name = new TDynDBSum(form, form);
    form->Children->Add(name);
    name->BindDataSource(source.get());
    name->BindField(source->DataSet->FindField(QStringLiteral("NAME")));
    name->UpdateLayout();
    name->show();
    const QStringList pages = PrintPages();
    const QStringList names{"Smith", "Jones", "O'Hara", "Adams", "Smith"};
    ASSERT_EQ(pages.size(), names.size());
    for (int p = 0; p < pages.size(); ++p)
        EXPECT_EQ(pages[p].trimmed(), names[p]) << p;
    EXPECT_FALSE(source->DataSet->ControlsDisabled());
}

} // namespace
