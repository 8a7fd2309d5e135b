// A grouped report over the same rows on both engines: the printed groups, group totals and
// grand total are the ones SQL gives, whichever engine holds the rows.
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "report/DynPrintTabelle.h"
#include "tests/common/DataFixture.h"
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

class ReportOnEngines : public DataEngineTest {
protected:
    void SetUp() override
    {
        DataEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ProjectContext() = TProjectContext{};
        project = std::make_unique<TDYNProject>(nullptr, window.get());
        form = project->NewForm();
        CurrentForm = form;
        CurrentParent = form;
        form->UpdateLayout();
    }
    void TearDown() override
    {
        PrintAllPages = false;
        CurrentParent = nullptr;
        CurrentForm = nullptr;
        project.reset();
        source.reset();
        DataEngineTest::TearDown();
    }

    std::unique_ptr<TDYNProject> project;
    TDynDBForm* form = nullptr;
    std::unique_ptr<TCloneDataSource> source;
};

TEST_P(ReportOnEngines, GroupsAndTotalsAreThoseOfSql)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    // Names without case or accent differences, so that every engine's collation orders them alike.
    source = MakeOwnQuery({QStringLiteral("SELECT NAME, CITY, AMOUNT FROM PEOPLE")});
    DrawRect = TDrawRect{0, 0, 0, 0, 60, 100, 660, 700};
    auto* table = new TPrintTabelle(form, form);
    form->Children->Add(table);
    table->UpdateLayout();
    table->show();
    table->BindDataSource(source.get());
    table->ChooseGrouping(1);
    ASSERT_EQ(form->ReportTable, table);
    ASSERT_EQ(table->GroupLevel, 1);

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    TPrinter& printer = TPrinter::Get();
    printer.SetOutputFile(pdf);
    ASSERT_TRUE(printer.BeginDoc(QStringLiteral("report")));
    form->PaintTo(*printer.Canvas());
    ASSERT_TRUE(printer.EndDoc());
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(u'\n'))
        if (!line.simplified().isEmpty())
            lines << line.simplified();

    // Each name heads its group once, in the order of the names, and the group's lines are
    // followed by its total; the report ends with the total of all rows.
    struct TGroup {
        QString Name;
        double Total;
    };
    const std::vector<TGroup> groups{{"Adams", 40}, {"Jones", 20}, {"O'Hara", 30}, {"Smith", 60}};
    static const QRegularExpression number(QStringLiteral("^-?[\\d,]+(\\.\\d+)?$"));
    auto value = [](const QString& s) { return QString(s).remove(u',').toDouble(); };
    int at = 0;
    for (const TGroup& g : groups) {
        const int head = int(lines.indexOf(g.Name, at));
        ASSERT_GE(head, 0) << g.Name.toStdString() << " in\n" << lines.join(u'\n').toStdString();
        int total = head + 1;
        while (total < lines.size() && !number.match(lines[total]).hasMatch())
            ++total;
        ASSERT_LT(total, lines.size()) << g.Name.toStdString();
        EXPECT_DOUBLE_EQ(value(lines[total]), g.Total) << g.Name.toStdString();
        at = total + 1;
    }
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(number.match(lines.last()).hasMatch()) << lines.last().toStdString();
    EXPECT_DOUBLE_EQ(value(lines.last()), 150) << "the grand total";
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportOnEngines, KIVO_ALL_ENGINES);

} // namespace
