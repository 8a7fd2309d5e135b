// The SQL panel: trying queries, the ORDER BY rewrite, sort grid clicks, keeping queries under
// names no data source has, Apply and delete, on a real SQLite database.
#include "data/panels/PanelParts.h"
#include "data/panels/SQLPanel.h"
#include "shell/Texts.h"
#include "objects/DynDBForm.h"
#include "tests/panels/PanelFixture.h"
#include "platform/db/Query.h"
#include <QPushButton>

namespace {

// Shows the SQL panel for the project alone, with no form, so whatever it keeps goes into the
// project's data sources.
class SqlPanel : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        if (HasFatalFailure())
            return;
        panel = new TSQLPanel(nullptr, panelWindow.get(), project.get());
        panel->fShow();
        panelWindow->show();
    }
    // Alias TESTDB, the text typed, "Testing" pressed.
    void Try(const QString& sql)
    {
        // The alias is chosen first because a try with no alias chosen does nothing, as a test
        // below shows.
        Choose(panel->AliasCombo, QStringLiteral("TESTDB"));
        TypeInto(panel->QueryEdit, sql);
        QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton);
    }
    // Keeps the tried text under the name answered in the name box.
    void Keep(const QString& sql, const QString& name)
    {
        Try(sql);
        // The answer is queued before the click because the name box opens during the click and
        // takes the next queued text.
        ScriptedDialogs()->QueueText(name);
        QTest::mouseClick(panel->SaveBtn, Qt::LeftButton);
    }
    // The editor's text as a list of lines, so the ORDER BY line the panel writes can be checked
    // on its own.
    QStringList Editor() const { return EditorLines(panel->QueryEdit); }
    // Collects column col of the result grid, one entry per row from top to bottom.
    QStringList Shown(int col) const
    {
        QStringList out;
        for (int r = 0; r < panel->testGrid->Rows(); ++r)
            out << panel->testGrid->Text(r, col);
        return out;
    }
    // Like RowOf, but in the panel's sort grid; it returns -1 for a field that is not listed
    // there.
    int GridRowOf(const QString& field) const
    {
        for (int r = 0; r < panel->CSortStringGrid->RowCount(); ++r)
            if (panel->CSortStringGrid->Cell(1, r) == field)
                return r;
        return -1;
    }
    void ClickSortCell(int col, const QString& field)
    {
        const int row = GridRowOf(field);
        ASSERT_GE(row, 0) << field.toStdString();
        QTest::mouseClick(panel->CSortStringGrid->viewport(), Qt::LeftButton, {},
                          panel->CSortStringGrid->CellCenter(col, row));
    }
    // Refresh comes first so that the count reflects the database as it is now, not rows loaded
    // earlier.
    int PeopleRows()
    {
        people->DataSet->Refresh();
        return people->DataSet->RecordCount();
    }

    TSQLPanel* panel = nullptr;
};

TEST_F(SqlPanel, TestingRewritesTheOrderByAndShowsTheRowsInThatOrder)
{
    struct Case {
        const char* typed;
        QStringList shown;
    };
    // "BORDER" contains "ORDER" and "DESCRIPTION" begins with "DESC", so neither word may be read
    // as a keyword.
    RunSql(dir.filePath(QStringLiteral("data.sqlite")),
           {QStringLiteral("CREATE TABLE BORDER (ID INTEGER, DESCRIPTION VARCHAR(10))"),
            QStringLiteral("INSERT INTO BORDER VALUES (1, 'b'), (2, 'a')")});
    // The text before ORDER BY keeps its trailing space, the list goes on a line of its own in
    // normalised form, and a trailing semicolon is dropped.
    const Case cases[] = {
        {"SELECT * FROM PEOPLE ORDER BY name desc", {"SELECT * FROM PEOPLE ", "ORDER BY NAME  DESC"}},
        // ORDER and the direction words only count as whole words outside quotes.
        {"SELECT * FROM BORDER ORDER BY DESCRIPTION", {"SELECT * FROM BORDER ", "ORDER BY DESCRIPTION  ASC"}},
        {"SELECT * FROM PEOPLE WHERE CITY <> 'ORDER BY x' ORDER BY city DESC, id;",
         {"SELECT * FROM PEOPLE WHERE CITY <> 'ORDER BY x' ", "ORDER BY CITY  DESC, ID  ASC"}},
        {"SELECT * FROM BORDER", {"SELECT * FROM BORDER"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The caption changes while a result is shown; any caption other than Texts(340) means one
        // click is needed to hide the result before the next try.
        if (panel->ExecuteBtn->text() != Texts(340))
            QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton); // hides the earlier result
        Try(QString::fromLatin1(c.typed));
        EXPECT_EQ(Editor(), c.shown);
        // After every successful try the caption reads Texts(37).
        EXPECT_EQ(panel->ExecuteBtn->text(), Texts(37));
    }
    EXPECT_TRUE(DialogTexts().isEmpty()) << DialogTexts().join(u'|').toStdString();

    QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton);
    Try(QStringLiteral("SELECT * FROM PEOPLE ORDER BY name desc, id"));
    EXPECT_EQ(Shown(1), (QStringList{"Smith", "Smith", "O'Hara", "Jones", "Adams"}));
    // The two Smiths tie on NAME, so ID ascending puts 1 before 5.
    EXPECT_EQ(Shown(0), (QStringList{"1", "5", "3", "2", "4"}));
    // "Testing" again hides the result (and runs the query once more).
    QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton);
    // Hiding the result detaches the grid from any data source.
    EXPECT_EQ(panel->testGrid->DataSource(), nullptr);
    EXPECT_EQ(panel->ExecuteBtn->text(), Texts(340));
}

TEST_F(SqlPanel, ATextThatWritesOrFailsRunsNothingAndLeavesTheResultAsItWas)
{
    // A good result of two rows is shown first, so each refused text can be checked against it.
    Try(QStringLiteral("SELECT * FROM PEOPLE WHERE ID < 3"));
    ASSERT_EQ(panel->testGrid->Rows(), 2);
    const char* refused[] = {
        "DELETE FROM PEOPLE",
        "SELECT * FROM PEOPLE; DELETE FROM PEOPLE",
        "UPDATE PEOPLE SET NAME = 'x'",
        "WITH a AS (SELECT 1) DELETE FROM PEOPLE",
        "SELECT * FROM NOSUCH",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        ScriptedDialogs()->Reset();
        Try(QString::fromLatin1(sql));
        // One message with the engine's words; the editor keeps the text to be mended.
        ASSERT_EQ(DialogTexts().size(), 1);
        // The message starts with Texts(607) and is longer than it, because the engine's own words
        // fill the argument.
        EXPECT_TRUE(DialogTexts().front().startsWith(Texts(607).arg(QString()))) << DialogTexts().front().toStdString();
        EXPECT_GT(DialogTexts().front().size(), Texts(607).arg(QString()).size());
        EXPECT_EQ(Editor(), QStringList{QString::fromLatin1(sql)});
        // The scratch query keeps its earlier SQL and stays open with its two rows.
        EXPECT_EQ(panel->fDBDataSource->Query->SQL(), QStringList{"SELECT * FROM PEOPLE WHERE ID < 3"});
        EXPECT_TRUE(panel->fDBDataSource->DataSet->Active());
        EXPECT_EQ(panel->fDBDataSource->DataSet->RecordCount(), 2);
    }
    // PEOPLE still has five rows and no NAME 'x', so none of the writing statements ran.
    EXPECT_EQ(PeopleRows(), 5);
    const QStringList names = Column(people->DataSet, QStringLiteral("NAME"));
    EXPECT_FALSE(names.contains(QStringLiteral("x")));
}

TEST_F(SqlPanel, TestingWithoutAKnownAliasOrWithoutTextDoesNothing)
{
    TypeInto(panel->QueryEdit, QStringLiteral("SELECT * FROM PEOPLE"));
    QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton); // no alias chosen
    EXPECT_EQ(panel->ExecuteBtn->text(), Texts(340));
    // With no alias chosen the button does not run the query and its caption does not change.
    EXPECT_FALSE(panel->fDBDataSource->DataSet->Active());
    // Called directly with an alias the panel does not know, NewQueryExecute reports false.
    EXPECT_FALSE(panel->NewQueryExecute(QStringLiteral("NOALIAS"), {QStringLiteral("SELECT * FROM PEOPLE")}));
    Choose(panel->AliasCombo, QStringLiteral("TESTDB"));
    // A text of spaces alone counts as no text.
    TypeInto(panel->QueryEdit, QStringLiteral("   "));
    QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton);
    EXPECT_EQ(panel->ExecuteBtn->text(), Texts(340));
    EXPECT_FALSE(panel->fDBDataSource->DataSet->Active());
    EXPECT_TRUE(DialogTexts().isEmpty());
}

TEST_F(SqlPanel, ChoosingATableListsItsFieldsAndTriesItsRows)
{
    // Choosing the alias fills the table combo with the tables of that database.
    Choose(panel->AliasCombo, QStringLiteral("TESTDB"));
    EXPECT_GE(panel->TableCombo->findText(QStringLiteral("PEOPLE")), 0);
    EXPECT_GE(panel->TableCombo->findText(QStringLiteral("legacy.db")), 0);
    Choose(panel->TableCombo, QStringLiteral("PEOPLE"));
    // The field combo lists seven entries for PEOPLE.
    EXPECT_EQ(panel->FieldCombo->count(), 7);
    EXPECT_EQ(panel->FieldCombo->itemText(1), QStringLiteral("NAME"));
    // Choosing a table writes a select statement for it into the editor and runs it, giving all
    // five rows.
    EXPECT_EQ(Editor(), QStringList{"Select* From PEOPLE"});
    EXPECT_EQ(panel->fDBDataSource->DataSet->RecordCount(), 5);
    // A name that is no plain word is quoted.
    Choose(panel->TableCombo, QStringLiteral("legacy.db"));
    EXPECT_EQ(Editor().front(), QStringLiteral("Select* From \"legacy.db\""));
}

TEST_F(SqlPanel, SortGridClicksEditTheOrderByWithoutRunningTheQuery)
{
    Try(QStringLiteral("SELECT * FROM PEOPLE"));
    const QStringList before = Shown(1);
    // Clicking a field's name cell appends it ascending to the ORDER BY line; the rows shown stay
    // as they were.
    ClickSortCell(1, QStringLiteral("NAME"));
    EXPECT_EQ(Editor(), (QStringList{"SELECT * FROM PEOPLE", "ORDER BY NAME  ASC"}));
    // The direction cell says what the query does: "auf" ascending, " ab" descending.
    EXPECT_EQ(panel->CSortStringGrid->Cell(2, GridRowOf(QStringLiteral("NAME"))), QStringLiteral("auf"));
    EXPECT_EQ(panel->CSortStringGrid->Cell(0, GridRowOf(QStringLiteral("NAME"))), QStringLiteral("0"));
    ClickSortCell(1, QStringLiteral("CITY"));
    // CITY is added, then its direction cell flips it to descending.
    ClickSortCell(2, QStringLiteral("CITY"));
    EXPECT_EQ(Editor(), (QStringList{"SELECT * FROM PEOPLE", "ORDER BY NAME  ASC, CITY  DESC"}));
    EXPECT_EQ(panel->CSortStringGrid->Cell(2, GridRowOf(QStringLiteral("CITY"))), QStringLiteral(" ab"));
    EXPECT_EQ(Shown(1), before);
    // The next test runs in that order.
    QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton); // hide
    // Hiding and showing again runs the edited text.
    QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton); // show
    EXPECT_EQ(Shown(1), (QStringList{"Adams", "Jones", "O'Hara", "Smith", "Smith"}));
    // The two Smiths are ordered by CITY descending: Berlin before Amsterdam.
    EXPECT_EQ(Shown(2), (QStringList{"Amsterdam", "berlin", "Bern", "Berlin", "Amsterdam"}));
    // A second click takes a field out; a direction click on an unlisted field does nothing.
    ClickSortCell(0, QStringLiteral("NAME"));
    ClickSortCell(1, QStringLiteral("CITY"));
    // AMOUNT is not listed, so a click on its direction cell changes nothing.
    ClickSortCell(2, QStringLiteral("AMOUNT"));
    EXPECT_EQ(Editor(), QStringList{"SELECT * FROM PEOPLE"});
    // Memo and other unsortable fields are not listed.
    EXPECT_LT(GridRowOf(QStringLiteral("NOTES")), 0);
}

TEST_F(SqlPanel, SaveProposesAFreeNameAndKeepsNothingWhenCancelled)
{
    // Cancel in the name box keeps nothing.
    Try(QStringLiteral("SELECT * FROM PEOPLE"));
    // The name box is answered with Cancel.
    ScriptedDialogs()->QueueCancel();
    QTest::mouseClick(panel->SaveBtn, Qt::LeftButton);
    // Only PEOPLE remains and the query combo stays empty.
    EXPECT_EQ(project->DataSources.Count(), 1);
    EXPECT_EQ(panel->QueryCombo->count(), 0);

    ScriptedDialogs()->Reset();
    ScriptedDialogs()->QueueText(QStringLiteral("Query1"));
    QTest::mouseClick(panel->SaveBtn, Qt::LeftButton);
    ASSERT_EQ(project->DataSources.Count(), 2);
    // The first dialog shown for a save is the name prompt, Texts(604).
    EXPECT_EQ(ScriptedDialogs()->ShownDialogs().front().text, Texts(604));

    Keep(QStringLiteral("SELECT * FROM PEOPLE WHERE ID > 2"), QStringLiteral("Query3"));
    // Query1 and Query3 are taken, so the lowest free number gives Query2.
    EXPECT_EQ(panel->UniqueName(), QStringLiteral("Query2"));
    // A name already used (in any case, by a query or a table) is refused and asked again.
    panel->NewBtnClick();
    Try(QStringLiteral("SELECT NAME FROM PEOPLE"));
    ScriptedDialogs()->Reset();
    // Three answers are queued: two names that differ only in case from an existing query and
    // table, then a free one.
    ScriptedDialogs()->QueueText(QStringLiteral("query3"));
    ScriptedDialogs()->QueueText(QStringLiteral("people"));
    ScriptedDialogs()->QueueText(QStringLiteral("Names"));
    QTest::mouseClick(panel->SaveBtn, Qt::LeftButton);
    // Each clashing name brings Texts(605) with that name, followed by the prompt again.
    EXPECT_EQ(DialogTexts(), (QStringList{Texts(604), Texts(605).arg("query3"), Texts(604), Texts(605).arg("people"),
                                          Texts(604)}));
    QStringList names;
    for (TComponent* c : project->DataSources.All())
        names << static_cast<TCloneDataSource*>(c)->Name;
    // Data sources keep the order in which they were added.
    EXPECT_EQ(names, (QStringList{"PEOPLE", "Query1", "Query3", "Names"}));
    auto* kept = static_cast<TCloneDataSource*>(project->DataSources.Items(3));
    EXPECT_EQ(kept->Kind, OwnQuery);
    EXPECT_EQ(kept->Project, project.get());
    EXPECT_EQ(kept->DatabaseName, QStringLiteral("TESTDB"));
    EXPECT_EQ(kept->DataSet->RecordCount(), 5);
    EXPECT_EQ(panel->QueryCombo->currentText(), QStringLiteral("Names"));
    // oldDataSource points at the kept query, while fDBDataSource stays the panel's own scratch
    // query, a different object.
    EXPECT_EQ(panel->oldDataSource, kept);
    EXPECT_NE(panel->fDBDataSource, kept);
}

TEST_F(SqlPanel, ApplyCarriesATextThatRunsIntoTheKeptQueryAndNothingElse)
{
    Keep(QStringLiteral("SELECT * FROM PEOPLE"), QStringLiteral("All"));
    auto* kept = static_cast<TCloneDataSource*>(project->DataSources.Items(1));
    ASSERT_EQ(kept->Name, QStringLiteral("All"));
    // Shown again so that the query combo lists the kept query "All".
    panel->fShow();
    // Choosing a kept query loads its SQL and alias into the panel and shows its rows.
    Choose(panel->QueryCombo, QStringLiteral("All"));
    EXPECT_EQ(Editor(), QStringList{"SELECT * FROM PEOPLE"});
    EXPECT_EQ(panel->AliasCombo->currentText(), QStringLiteral("TESTDB"));
    EXPECT_EQ(panel->testGrid->Rows(), 5);

    // A failing text: the message, the kept query and the editor stay.
    ScriptedDialogs()->Reset();
    TypeInto(panel->QueryEdit, QStringLiteral("SELECT * FROM PEOPLE WHERE"));
    // A failing text is applied with the Uebernehmen button.
    QTest::mouseClick(panel->Uebernehmen, Qt::LeftButton);
    EXPECT_EQ(DialogTexts().size(), 1);
    EXPECT_EQ(Editor(), QStringList{"SELECT * FROM PEOPLE WHERE"});
    // The kept query keeps its SQL and its five rows.
    EXPECT_EQ(kept->Query->SQL(), QStringList{"SELECT * FROM PEOPLE"});
    EXPECT_EQ(kept->DataSet->RecordCount(), 5);
    EXPECT_EQ(panel->oldDataSource, kept);

    TypeInto(panel->QueryEdit, QStringLiteral("SELECT * FROM PEOPLE WHERE CITY = 'Amsterdam' ORDER BY ID DESC"));
    QTest::mouseClick(panel->Uebernehmen, Qt::LeftButton);
    // The applied text goes into the kept query with ORDER BY on its own normalised line.
    EXPECT_EQ(kept->Query->SQL(), (QStringList{"SELECT * FROM PEOPLE WHERE CITY = 'Amsterdam' ", "ORDER BY ID  DESC"}));
    // The Amsterdam rows come out by ID descending: 5, then 4.
    EXPECT_EQ(Column(kept->DataSet, QStringLiteral("ID")), (QStringList{"5", "4"}));
    EXPECT_EQ(kept->OrderText(), QStringLiteral("ID  DESC"));
    EXPECT_EQ(kept->Name, QStringLiteral("All"));
    // Then the panel starts afresh.
    EXPECT_EQ(panel->oldDataSource, nullptr);
    EXPECT_TRUE(Editor().isEmpty());
}

TEST_F(SqlPanel, DeleteRemovesTheChosenKeptQueryOrOnlyRenewsTheScratchQuery)
{
    Try(QStringLiteral("SELECT * FROM PEOPLE"));
    // No kept query is chosen, so delete leaves the data sources alone and only closes the scratch
    // query and clears the editor.
    QTest::mouseClick(panel->DelBtn, Qt::LeftButton);
    EXPECT_EQ(project->DataSources.Count(), 1);
    ASSERT_NE(panel->fDBDataSource, nullptr);
    EXPECT_FALSE(panel->fDBDataSource->DataSet->Active());
    EXPECT_TRUE(Editor().isEmpty());

    Keep(QStringLiteral("SELECT * FROM PEOPLE"), QStringLiteral("All"));
    auto* kept = static_cast<TCloneDataSource*>(project->DataSources.Items(1));
    // A form bound to the kept query shows that deleting the query also unbinds it.
    TDynDBForm* form = project->NewForm();
    form->BindDataSource(kept);
    ASSERT_EQ(form->DataSource, kept);
    Choose(panel->QueryCombo, QStringLiteral("All"));
    QTest::mouseClick(panel->DelBtn, Qt::LeftButton);
    EXPECT_EQ(project->DataSources.Count(), 1);
    EXPECT_EQ(panel->QueryCombo->count(), 0);
    EXPECT_EQ(panel->oldDataSource, nullptr);
    // The form no longer has a data source after the kept query is deleted.
    EXPECT_EQ(form->DataSource, nullptr);
    EXPECT_EQ(PeopleRows(), 5);
}

TEST_F(SqlPanel, ApplyOnAQueryOfTheHostOnlyReads)
{
    // A query over PEOPLE is opened on TESTDB outside the panel and wrapped as a host query of the
    // project.
    TQuery hostQuery;
    ASSERT_TRUE(hostQuery.SetDatabaseName(QStringLiteral("TESTDB")));
    hostQuery.SetSQL({QStringLiteral("SELECT * FROM PEOPLE")});
    ASSERT_TRUE(hostQuery.Open());
    TDataSource hostSource;
    hostSource.SetDataSet(&hostQuery);
    TCloneDataSource* host = TCloneDataSource::WrapQuery(project.get(), &hostSource);
    ASSERT_NE(host, nullptr);
    host->Name = QStringLiteral("Host query");
    project->DataSources.Add(host);
    panel->fShow();
    Choose(panel->QueryCombo, QStringLiteral("Host query"));
    // A writing statement behind a WITH clause.
    TypeInto(panel->QueryEdit, QStringLiteral("WITH a AS (SELECT 1) DELETE FROM PEOPLE"));
    QTest::mouseClick(panel->Uebernehmen, Qt::LeftButton);
    // It is refused with one message: nothing is deleted, and the host query's SQL and rows stay
    // as they were.
    EXPECT_EQ(DialogTexts().size(), 1);
    EXPECT_EQ(PeopleRows(), 5);
    EXPECT_EQ(hostQuery.SQL(), QStringList{"SELECT * FROM PEOPLE"});
    EXPECT_EQ(hostQuery.RecordCount(), 5);
    // The wrapper is taken out of the project and deleted here, before the hostSource and
    // hostQuery it wraps go out of scope at the end of the test.
    project->DataSources.Unlink(host);
    delete host;
}

} // namespace
