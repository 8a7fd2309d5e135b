// A report made in the real designer, grouped through its row and printed with its form onto
// the PDF printer; the form keeps its data-bound rows after a save and reopen.
#include "data/CloneTable.h"
#include "objects/ObjectList.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/db/Query.h"
#include "report/DynPrintTabelle.h"
#include "tests/common/DesignerFixture.h"
#include "tests/common/SqlSetup.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Each test starts the designer in its work directory with a SQLite alias SALES and the project's
// own query "Sales" over it, then clears the dialog script so only the test's own dialogs are
// counted.
class ReportPrintDesigner : public DesignerFixture {
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        // The amounts are picked so that every total is distinct: North 11 + 33 = 44, South 202 +
        // 404 = 606, and 44 + 606 = 650 for the grand total.
        MakeSqliteAlias(QStringLiteral("SALES"), QStringLiteral("sales.sqlite"),
                        {QStringLiteral("CREATE TABLE Sales (Id INTEGER PRIMARY KEY, Region VARCHAR(20), Amount INTEGER)"),
                         QStringLiteral("INSERT INTO Sales VALUES (1, 'North', 11)"),
                         QStringLiteral("INSERT INTO Sales VALUES (2, 'South', 202)"),
                         QStringLiteral("INSERT INTO Sales VALUES (3, 'North', 33)"),
                         QStringLiteral("INSERT INTO Sales VALUES (4, 'South', 404)")});
        StartDesignerInWork();
        // With the region as the group, the query's other columns, Id and Amount, make up each
        // printed row, such as "1 11".
        ASSERT_NE(AddOwnQuery(QStringLiteral("Sales"), QStringLiteral("SALES"),
                              {QStringLiteral("SELECT Region, Id, Amount FROM Sales")}),
                  nullptr);
        ScriptedDialogs()->Reset();
    }

    void ClickOn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }
    void ChooseText(const char* row, const QString& text)
    {
        DesignerDriver::ClickRow(d, row);
        ASSERT_NE(d->OpenDropDown, nullptr) << row;
        const int i = d->OpenDropDown->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        DesignerDriver::ChooseItem(d, i);
    }
    // A click on the page beside its objects selects the form and shows its rows.
    void SelectForm()
    {
        // The point (300, 800) lies below the report, which is dragged from (40, 200) to (640,
        // 420), so the click lands on the form and not on one of its objects.
        QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(300, 800));
        ASSERT_EQ(SelectedObject, form);
    }
    static bool RowShown(TObjectgenerator* d, const char* name)
    {
        const TObPanel* r = d->RowByName(QString::fromLatin1(name));
        // A row that exists but has no grid row above 0 is not on the property sheet, so it counts
        // as hidden.
        return r && r->GridRow > 0;
    }
};

TEST_F(ReportPrintDesigner, GroupedReportPrintsItsGroupTotalsAndTheFormKeepsItsDataRows)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // pdftotext is the only way the printed text is read back, so without it the test is skipped
    // instead of failing.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    // NewChild compares the form's children with this list to find the one object that the drag
    // adds.
    const std::vector<TComponent*> before = form->Children->All();
    Pick(menu->AddCaption, menu->KindItems.at(pkDBReport));
    Drag(form, QPoint(40, 200), QPoint(640, 420));
    auto* t = DesignerDriver::NewChild<TPrintTabelle>(form, before);
    ASSERT_NE(t, nullptr);
    ClickOn(t->Cell(0, 0));
    ChooseText("CDataSource", QStringLiteral("Sales"));
    ClickOn(t->Cell(0, 0));
    ChooseText("CGroup", QStringLiteral("           / Region"));
    ASSERT_EQ(t->GroupLevel, 1);

    const QString pdf = work + QStringLiteral("report.pdf");
    TPrinter& printer = TPrinter::Get();
    printer.SetOutputFile(pdf);
    // The whole form, report included, is painted onto one document between BeginDoc and EndDoc.
    ASSERT_TRUE(printer.BeginDoc(QStringLiteral("report")));
    form->PaintTo(*printer.Canvas());
    ASSERT_TRUE(printer.EndDoc());
    QProcess text;
    // -layout keeps each printed line's cells on a single text line, and "-" sends the text to
    // standard output.
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    QStringList lines;
    // Blank lines are dropped and runs of spaces are collapsed, so the expected list does not
    // depend on column spacing.
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(u'\n'))
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    // Group header, the rows, the group's total; then the next group; the grand total last.
    EXPECT_EQ(lines, (QStringList{"North", "1 11", "3 33", "44", "South", "2 202", "4 404", "606", "650"}));
    EXPECT_EQ(form->LastRecordIndex, 0);

    // The form, bound through its report, keeps "Serialprint", "Filter" and "Sort" after a save
    // and reopen.
    SelectForm();
    EXPECT_TRUE(RowShown(d, "CSeriendruck"));
    ASSERT_TRUE(d->Project->SaveProject(work + QStringLiteral("report.KvR")));
    Modified = false;
    d->OpenProject(work + QStringLiteral("report.KvR"));
    // The pointer to the old form is replaced by the reopened project's first form.
    form = d->Project->Form(0);
    ASSERT_NE(form->DataSource, nullptr);
    form->Activate();
    SelectForm();
    // Each row is checked on its own, so every missing row is reported by its name.
    for (const char* row : {"CSeriendruck", "CFilter", "CSort"})
        EXPECT_TRUE(RowShown(d, row)) << row;
}

} // namespace
