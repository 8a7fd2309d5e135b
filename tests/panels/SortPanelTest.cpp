// The sort panels: a query ordered by a typed or clicked ORDER BY list, a table ordered by its
// indexes or by a new one, on a real SQLite database.
#include "data/panels/PanelParts.h"
#include "data/panels/SortPanel.h"
#include "data/panels/TableSortPanel.h"
#include "objects/DynDBForm.h"
#include "platform/db/Table.h"
#include "shell/Texts.h"
#include "tests/panels/PanelFixture.h"
#include <QLabel>
#include <QPushButton>

namespace {

// Sends a real left click to the grid's viewport at the cell's centre, so the grid's own mouse
// handling decides what the click does, as it would for a user; the arguments go column first,
// then row.
void ClickCell(TCellGrid* grid, int col, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCenter(col, row));
}

// Scans the rows top to bottom and compares the text in column col exactly, case included. It
// returns the first match, or -1 when no row holds the text, which is why callers assert the
// result is not negative before they use it.
int RowOf(const TCellGrid* grid, int col, const QString& text)
{
    for (int r = 0; r < grid->RowCount(); ++r)
        if (grid->Cell(col, r) == text)
            return r;
    return -1;
}

// Puts an own query named "Everyone" over PEOPLE beside the host table, binds a new form to that
// query and shows the sort panel for the form.
class QuerySortPanel : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        if (HasFatalFailure())
            return;
        // release() takes the query out of its smart pointer so that the raw pointer can be listed
        // among the project's data sources; the fixture itself never deletes it.
        query = MakeOwnQuery({QStringLiteral("SELECT * FROM PEOPLE")}).release();
        query->Name = QStringLiteral("Everyone");
        // The project link and the entry in DataSources are what let the panel's query combo find
        // the query by its Name.
        query->Project = project.get();
        project->DataSources.Add(query);
        form = project->NewForm();
        form->BindDataSource(query);
        // The panel takes its data source from the form, so the test stops here if binding did not
        // take.
        ASSERT_EQ(form->DataSource, query);
        panel = new TSortPanel(nullptr, panelWindow.get(), project.get(), form);
        // fShow fills the panel's lists and grids before the window is shown.
        panel->fShow();
        panelWindow->show();
    }
    // Replaces the editor's text and presses the execute button, the way a user runs a typed ORDER
    // BY list.
    void Test(const QString& typed)
    {
        TypeInto(panel->QueryEdit, typed);
        QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton);
    }

    TCloneDataSource* query = nullptr;
    TDynDBForm* form = nullptr;
    TSortPanel* panel = nullptr;
};

TEST_F(QuerySortPanel, TypedListOrdersTheQueryAndIsShownNormalised)
{
    EXPECT_EQ(panel->QueryCombo->currentText(), QStringLiteral("Everyone"));
    EXPECT_EQ(panel->QueryCombo->count(), 1); // the table is no query
    // Typed in lower case with a missing direction: the panel upper-cases the field names and adds
    // an explicit ASC, with two spaces before each direction word.
    Test(QStringLiteral("city desc, name"));
    EXPECT_TRUE(DialogTexts().isEmpty()) << DialogTexts().join(u'|').toStdString();
    EXPECT_EQ(panel->QueryEdit->toPlainText(), QStringLiteral("CITY  DESC, NAME  ASC"));
    // The IDs come out in CITY descending order, with NAME ascending inside each city.
    EXPECT_EQ(Column(query->DataSet, QStringLiteral("ID")), (QStringList{"2", "3", "1", "4", "5"}));
    EXPECT_EQ(panel->testGrid->DataSource(), query->DataSource);
    // The ORDER BY goes into the query's SQL as a second line after the unchanged SELECT line.
    EXPECT_EQ(query->Query->SQL(), (QStringList{"SELECT * FROM PEOPLE", "ORDER BY CITY  DESC, NAME  ASC"}));
    // The grid numbers the listed fields and names their direction.
    const int city = RowOf(panel->CSortStringGrid, 1, QStringLiteral("CITY"));
    ASSERT_GE(city, 0);
    // Column 0 holds the field's position in the list, counted from 0; CITY comes first, so it
    // reads "0".
    EXPECT_EQ(panel->CSortStringGrid->Cell(0, city), QStringLiteral("0"));
    // A descending field reads " ab", with the leading space, and an ascending one reads "auf".
    EXPECT_EQ(panel->CSortStringGrid->Cell(2, city), QStringLiteral(" ab"));
    EXPECT_EQ(panel->CSortStringGrid->Cell(2, RowOf(panel->CSortStringGrid, 1, QStringLiteral("NAME"))),
              QStringLiteral("auf"));
}

TEST_F(QuerySortPanel, ListsThatNameNoSortableFieldAreRefusedAndChangeNothing)
{
    // A valid order is set first, so every refused list below can be checked against it.
    Test(QStringLiteral("NAME DESC"));
    const QStringList sql = query->Query->SQL();
    const char* refused[][2] = {
        // What follows the list is named first, then a name that is no sortable field.
        {"NAME; DELETE FROM PEOPLE", "DELETE FROM PEOPLE"},
        {"NAME DESC LIMIT 1", "LIMIT 1"},
        {"NOSUCH", "NOSUCH"},
        {"NAME, NOTES", "NOTES"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c[0]);
        // Each case starts from an empty dialog record, so it sees only its own message.
        ScriptedDialogs()->Reset();
        Test(QString::fromLatin1(c[0]));
        // The message is Texts(608) filled with the part named in the case's second column.
        EXPECT_EQ(DialogTexts(), QStringList{Texts(608).arg(QString::fromLatin1(c[1]))});
        EXPECT_EQ(query->Query->SQL(), sql);
        // The stored order and the SQL stay as they were after "NAME DESC".
        EXPECT_EQ(query->OrderText(), QStringLiteral("NAME  DESC"));
    }
    EXPECT_EQ(Column(query->DataSet, QStringLiteral("NAME")).front(), QStringLiteral("Smith"));
    // Refresh reloads PEOPLE from the database, so a count of 5 shows that no statement in the
    // refused texts ran.
    people->DataSet->Refresh();
    EXPECT_EQ(people->DataSet->RecordCount(), 5);
}

TEST_F(QuerySortPanel, GridClicksEditTheListThatTheNextTestRuns)
{
    const int name = RowOf(panel->CSortStringGrid, 1, QStringLiteral("NAME"));
    ASSERT_GE(name, 0);
    // Clicking the name column of a field that is not listed appends that field in ascending
    // order, and the editor shows the new list at once.
    ClickCell(panel->CSortStringGrid, 1, name);
    EXPECT_EQ(panel->QueryEdit->toPlainText(), QStringLiteral("NAME  ASC"));
    // A click on the direction column of a listed field flips its direction.
    ClickCell(panel->CSortStringGrid, 2, name);
    EXPECT_EQ(panel->QueryEdit->toPlainText(), QStringLiteral("NAME  DESC"));
    EXPECT_EQ(panel->CSortStringGrid->Cell(2, name), QStringLiteral(" ab"));
    // Grid clicks only edit the text; the data keeps its old order until the execute button is
    // pressed.
    EXPECT_EQ(Column(query->DataSet, QStringLiteral("ID")).front(), QStringLiteral("1")); // not run yet
    QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton);
    EXPECT_EQ(Column(query->DataSet, QStringLiteral("NAME")),
              (QStringList{"Smith", "Smith", "O'Hara", "Jones", "Adams"}));
    // Column 0 of a listed field takes it out; NAME was the only field listed, so the editor ends
    // up empty.
    ClickCell(panel->CSortStringGrid, 0, name);
    EXPECT_EQ(panel->QueryEdit->toPlainText(), QString());
}

// Adds a table SHOPS2 with one secondary index to the same SQLite file, so the index grid starts
// with the primary index and ShopCity.
class TableSortPanel : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        if (HasFatalFailure())
            return;
        // The table and its index are made directly in the database file before WrapTable, so the
        // wrapped table sees both.
        RunSql(dir.filePath(QStringLiteral("data.sqlite")),
               {QStringLiteral("CREATE TABLE SHOPS2 (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), CITY VARCHAR(20))"),
                QStringLiteral("CREATE INDEX ShopCity ON SHOPS2 (CITY)"),
                QStringLiteral("INSERT INTO SHOPS2 VALUES (1, 'North', 'Bern'), (2, 'East', 'Bern'), "
                               "(3, 'West', 'Aarau'), (4, 'East', 'Zug')")});
        shops = TCloneDataSource::WrapTable(project.get(), HostTableSource(QStringLiteral("SHOPS2")));
        ASSERT_NE(shops, nullptr);
        project->DataSources.Add(shops);
        form = project->NewForm();
        form->BindDataSource(shops);
        ASSERT_EQ(form->DataSource, shops);
        panel = new TTableSortPanel(nullptr, panelWindow.get(), form);
        panel->fShow();
        panelWindow->show();
    }
    // Joins the first three cells of each index row with '|', so whole rows can be compared as
    // strings.
    QStringList IndexRows() const
    {
        QStringList out;
        for (int r = 0; r < panel->ColdSortStringGrid->RowCount(); ++r)
            out << panel->ColdSortStringGrid->Cell(0, r) + u'|' + panel->ColdSortStringGrid->Cell(1, r) + u'|'
                       + panel->ColdSortStringGrid->Cell(2, r);
        return out;
    }
    void ClickField(const QString& name)
    {
        // Finds the field's row by its name in column 1 of the field grid and clicks that name
        // cell.
        const int row = RowOf(panel->CSortStringGrid, 1, name);
        ASSERT_GE(row, 0) << name.toStdString();
        ClickCell(panel->CSortStringGrid, 1, row);
    }

    TCloneDataSource* shops = nullptr;
    TDynDBForm* form = nullptr;
    TTableSortPanel* panel = nullptr;
};

TEST_F(TableSortPanel, NewIndexFromClickedFieldsSortsTheTableAndCanBeDeleted)
{
    // The two rows are the primary index and ShopCity.
    ASSERT_EQ(panel->ColdSortStringGrid->RowCount(), 2);
    // The primary index has an empty cell in column 2, so there is nothing to click there to
    // delete it.
    EXPECT_EQ(panel->ColdSortStringGrid->Cell(2, 0), QString()); // the primary index stays
    EXPECT_EQ(panel->ColdSortStringGrid->Cell(2, 1), Texts(37));
    // The rows as they are now, to show later that deleting the new index restores them exactly.
    const QStringList before = IndexRows();

    // NewBtn adds a row with a proposed name and no fields yet.
    QTest::mouseClick(panel->NewBtn, Qt::LeftButton);
    EXPECT_EQ(IndexRows().back(), QStringLiteral("Kivo2||"));
    ClickField(QStringLiteral("NAME"));
    ClickField(QStringLiteral("CITY"));
    // Clicking NAME again neither adds it twice nor removes it; the fields are joined by ';'.
    ClickField(QStringLiteral("NAME")); // a field counts once
    EXPECT_EQ(IndexRows().back(), QStringLiteral("Kivo2|NAME;CITY|"));
    // Execute creates the index and sorts by it, and Label5 shows the fields of the index in use.
    QTest::mouseClick(panel->ExecuteBtn, Qt::LeftButton);
    EXPECT_EQ(panel->Label5->text(), QStringLiteral("NAME;CITY"));
    // Sorted by NAME and then CITY: East/Bern (2), East/Zug (4), North/Bern (1), West/Aarau (3).
    EXPECT_EQ(Column(shops->DataSet, QStringLiteral("ID")), (QStringList{"2", "4", "1", "3"}));
    ASSERT_EQ(panel->ColdSortStringGrid->RowCount(), 3);
    const int made = RowOf(panel->ColdSortStringGrid, 1, QStringLiteral("NAME;CITY"));
    ASSERT_GE(made, 1);
    // After execute, column 0 of the new row shows its field list instead of the proposed name it
    // held before.
    EXPECT_EQ(panel->ColdSortStringGrid->Cell(0, made), QStringLiteral("NAME;CITY"));
    EXPECT_EQ(panel->testGrid->DataSource(), shops->DataSource);

    // Column 0 of a row sorts by that index and makes none.
    const int city = RowOf(panel->ColdSortStringGrid, 1, QStringLiteral("CITY"));
    ASSERT_GE(city, 0);
    // Sorting by ShopCity gives Aarau, Bern, Bern, Zug.
    ClickCell(panel->ColdSortStringGrid, 0, city);
    EXPECT_EQ(panel->Label5->text(), QStringLiteral("CITY"));
    EXPECT_EQ(Column(shops->DataSet, QStringLiteral("CITY")), (QStringList{"Aarau", "Bern", "Bern", "Zug"}));
    EXPECT_EQ(panel->ColdSortStringGrid->RowCount(), 3);

    // Column 2 of the first row does nothing; of the new row it deletes the index.
    ClickCell(panel->ColdSortStringGrid, 2, 0);
    EXPECT_EQ(panel->ColdSortStringGrid->RowCount(), 3);
    ClickCell(panel->ColdSortStringGrid, 2, RowOf(panel->ColdSortStringGrid, 1, QStringLiteral("NAME;CITY")));
    // Deleting the new index brings the rows back to what they were before NewBtn.
    EXPECT_EQ(IndexRows(), before);
    EXPECT_TRUE(DialogTexts().isEmpty()) << DialogTexts().join(u'|').toStdString();
}

TEST_F(TableSortPanel, DeleteDropsAnUnappliedNewRow)
{
    QTest::mouseClick(panel->NewBtn, Qt::LeftButton);
    ClickField(QStringLiteral("CITY"));
    ASSERT_EQ(panel->ColdSortStringGrid->RowCount(), 3);
    // The new row was never executed, so ClearBtn only drops the row.
    QTest::mouseClick(panel->ClearBtn, Qt::LeftButton);
    EXPECT_EQ(panel->ColdSortStringGrid->RowCount(), 2);
    // Only the primary index and ShopCity remain among the table's index definitions, so no index
    // was created in the table.
    EXPECT_EQ(shops->Table->IndexDefs().size(), 2u);
}

} // namespace
