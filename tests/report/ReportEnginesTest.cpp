// A grouped report over the same rows on both engines: the printed groups, group totals and
// grand total are the ones SQL gives, whichever engine holds the rows.
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "report/DynPrintTabelle.h"
#include "tests/common/FormDataFixture.h"
#include "tests/common/PdfTools.h"
#include <QRegularExpression>

namespace {

// A grouped report on the form of FormDataOn, over a source of the test's own.
template <class Base>
class ReportForm : public FormDataOn<Base> {
protected:
    void TearDown() override
    {
        // The project goes before the data source its objects are bound to.
        this->project.reset();
        source.reset();
        FormDataOn<Base>::TearDown();
    }

    // A report table on the form bound to the source, grouped by its first column.
    TPrintTabelle* GroupedReport()
    {
        DrawRect = TDrawRect{0, 0, 0, 0, 60, 100, 660, 700};
        auto* table = new TPrintTabelle(this->form, this->form);
        this->form->Children->Add(table);
        table->UpdateLayout();
        table->show();
        table->BindDataSource(source.get());
        table->ChooseGrouping(1);
        EXPECT_EQ(this->form->ReportTable, table);
        EXPECT_EQ(table->GroupLevel, 1);
        return table;
    }

    // The form printed onto the PDF printer: the lines of text of its pages.
    QStringList PrintedLines()
    {
        const QString pdf = this->dir.filePath(QStringLiteral("report%1.pdf").arg(++prints));
        TPrinter& printer = TPrinter::Get();
        printer.SetOutputFile(pdf);
        EXPECT_TRUE(printer.BeginDoc(QStringLiteral("report")));
        this->form->PaintTo(*printer.Canvas());
        EXPECT_TRUE(printer.EndDoc());
        QStringList lines;
        for (const QString& line : PdfText(pdf, 0, true).split(u'\n'))
            if (!line.simplified().isEmpty())
                lines << line.simplified();
        return lines;
    }

    struct TGroup {
        QString Name;
        double Total;
    };
    // Each group heads its lines once, in this order, and is followed by its total; the report
    // ends with the total of all rows.
    static void ExpectGroups(const QStringList& lines, const std::vector<TGroup>& groups, double grandTotal)
    {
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
        EXPECT_DOUBLE_EQ(value(lines.last()), grandTotal) << "the grand total";
    }

    std::unique_ptr<TCloneDataSource> source;
    int prints = 0;
};

using ReportOnEngines = ReportForm<DataEngineTest>;

TEST_P(ReportOnEngines, GroupsAndTotalsAreThoseOfSql)
{
    if (Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    // Names without case or accent differences, so that every engine's collation orders them alike.
    source = MakeOwnQuery({QStringLiteral("SELECT NAME, CITY, AMOUNT FROM PEOPLE")});
    GroupedReport();
    ExpectGroups(PrintedLines(), {{"Adams", 40}, {"Jones", 20}, {"O'Hara", 30}, {"Smith", 60}}, 150);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportOnEngines, KIVO_ALL_ENGINES);

// A server that goes away before a grouped report is printed: the report cannot be put in the
// order of its groups, which is said once; the records, the query and the project stay as they
// were, the run ends; with the server back the next print is grouped again.
class ReportOnServer : public ReportForm<DataTest> {
protected:
    TTestEngine Engine() const override { return TTestEngine::PostgreSQL; }
};

TEST_F(ReportOnServer, AServerGoneBeforeTheRunIsSaidOnceAndChangesNothing)
{
    if (Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString unavailable = TPrivateServer::Unavailable();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    TPrivateServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    TTestDatabase own;
    ASSERT_TRUE(own.CreatePostgres(error, server.Settings())) << error.toStdString();
    own.Run({QStringLiteral("CREATE TABLE Sales (Id INTEGER PRIMARY KEY, Shop VARCHAR(20), Item VARCHAR(20), "
                            "Amount INTEGER)"),
             QStringLiteral("INSERT INTO Sales VALUES (1, 'West', 'bolts', 5), (2, 'East', 'nuts', 7), (3, 'West', 'nails', 11), "
                            "(4, 'North', 'screws', 13), (5, 'East', 'pins', 17)")});
    {
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(own.AliasEntry(QStringLiteral("STORE")));
    }
    Session().SetWorkDir(dir.path());
    source.reset(TCloneDataSource::CreateOwnQuery(nullptr));
    const QStringList sql{QStringLiteral("SELECT Shop, Item, Amount FROM Sales ORDER BY Id")};
    source->Query->SetDatabaseName(QStringLiteral("STORE"));
    source->Query->SetSQL(sql);
    source->QuerySql.Assign(sql);
    ASSERT_TRUE(source->SetSql(sql));
    ASSERT_TRUE(source->ReopenQuery()) << source->Query->LastError().toStdString();
    GroupedReport();
    const QStringList shops = Column(source->DataSet, QStringLiteral("Shop"));
    ASSERT_EQ(shops, (QStringList{"West", "East", "West", "North", "East"}));

    ASSERT_TRUE(server.Stop());
    ScriptedDialogs()->Reset();
    PrintedLines();
    ASSERT_EQ(ScriptedDialogs()->Texts().size(), 1) << ScriptedDialogs()->Texts().join(u'\n').toStdString();
    EXPECT_FALSE(TPrinter::Get().Printing());
    EXPECT_EQ(Column(source->DataSet, QStringLiteral("Shop")), shops) << "the records held, in their order";
    EXPECT_EQ(source->Query->SQL(), sql);
    EXPECT_FALSE(source->DataSet->ControlsDisabled());
    ScriptedDialogs()->Reset();

    ASSERT_TRUE(server.StartAgain());
    ExpectGroups(PrintedLines(), {{"East", 24}, {"North", 13}, {"West", 16}}, 53);
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty()) << ScriptedDialogs()->LastText().toStdString();
    source.reset();
    Session().CloseDatabases();
    own.Drop();
}

} // namespace
