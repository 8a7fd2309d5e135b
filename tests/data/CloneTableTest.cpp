// The dataset wrapper: SQL splitting, order texts, sorting tables through indexes, groups,
// filters, query ordering and record movement, against a real SQLite database.
#include "shell/Texts.h"
#include "tests/common/DataFixture.h"
#include <algorithm>
#include <limits>

namespace {

// ---- SQL splitting (no database needed) ----

struct SplitCase {
    const char* what;
    QStringList sql;
    bool ok;
    QStringList head;
    // Sort entries as SortListOf shows them: a trailing "-" marks an explicit DESC, "+" an
    // explicit ASC, and no suffix means no direction word was given; names keep their case.
    QStringList sort;
    QStringList tail;
    // The order text rebuilt from the sort list: names upper-cased, two blanks before the
    // direction, ASC for entries without one, joined by ", ", so "name+" becomes "NAME  ASC".
    QString order;
};

TEST(SqlSplitting, HeadSortListTailAndOrderText)
{
    // Only the outermost trailing ORDER BY is split off; ORDER inside a word, inside quotes or
    // inside a subquery stays in the head, and a blank before ORDER BY stays at the end of the
    // head.
    const SplitCase cases[] = {
        {"the documented example", {"SELECT * FROM ORDERS ORDER BY NAME DESC, CITY"}, true,
         {"SELECT * FROM ORDERS "}, {"NAME-", "CITY"}, {}, "NAME  DESC, CITY  ASC"},
        {"ORDER inside a table name", {"SELECT * FROM BORDER WHERE X=1"}, true,
         {"SELECT * FROM BORDER WHERE X=1"}, {}, {}, ""},
        {"ORDER BY inside quoted text", {"SELECT 'ORDER BY X' AS T FROM A"}, true,
         {"SELECT 'ORDER BY X' AS T FROM A"}, {}, {}, ""},
        {"names that begin like direction words", {"SELECT * FROM T ORDER BY DESCRIPTION, ASCII DESC"}, true,
         {"SELECT * FROM T "}, {"DESCRIPTION", "ASCII-"}, {}, "DESCRIPTION  ASC, ASCII  DESC"},
        {"a direction word without a name", {"SELECT * FROM T ORDER BY DESC"}, false, {}, {}, {}, ""},
        {"lines, lower case and a tail", {"SELECT *", "FROM T", "order\tby name asc", "LIMIT 5"}, true,
         {"SELECT *", "FROM T"}, {"name+"}, {"LIMIT 5"}, "NAME  ASC"},
        {"a clause after the list on the same line", {"SELECT * FROM T ORDER BY A LIMIT 10"}, true,
         {"SELECT * FROM T "}, {"A"}, {"LIMIT 10"}, "A  ASC"},
        {"a subquery with its own ORDER BY", {"SELECT * FROM (SELECT * FROM T ORDER BY A) ORDER BY B DESC"}, true,
         {"SELECT * FROM (SELECT * FROM T ORDER BY A) "}, {"B-"}, {}, "B  DESC"},
        {"a quoted name with a blank", {"SELECT * FROM T ORDER BY \"Zip Code\" DESC, x"}, true,
         {"SELECT * FROM T "}, {"\"Zip Code\"-", "x"}, {}, "\"ZIP CODE\"  DESC, X  ASC"},
    };
    // Each case gets a fresh wrapper, so the split parts of one case cannot carry over into the
    // next.
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
        // When a case is meant to be refused, its expected parts are empty and unused, so the case
        // ends once the result is checked.
        ASSERT_EQ(w->SetSql(c.sql), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(w->SqlHead.ToQStringList(), c.head);
        EXPECT_EQ(SortListOf(*w), c.sort);
        EXPECT_EQ(w->SqlTail.ToQStringList(), c.tail);
        EXPECT_EQ(w->FOrderText, c.order);
    }
}

TEST(SqlSplitting, ComposeAndFailedParseLeaveTheSqlAlone)
{
    std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
    ASSERT_TRUE(w->SetSql({"SELECT * FROM T", "WHERE A > 1"}));
    QStringList lines{"SELECT * FROM T", "WHERE A > 1"};
    // The SQL has no ORDER BY, so an empty order leaves the lines as given.
    w->ComposeSql(QString(), lines);
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM T", "WHERE A > 1"}));
    // A non-empty order is appended as a new last line, "ORDER BY " followed by the text
    // unchanged.
    w->ComposeSql(QStringLiteral("B  DESC"), lines);
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM T", "WHERE A > 1", "ORDER BY B  DESC"}));

    // A valid split comes first so that the refused parse below has state it must keep.
    ASSERT_TRUE(w->SetSql({"SELECT * FROM T ORDER BY A DESC LIMIT 3"}));
    // ASC without a name is refused, like DESC in the splitting cases; BaseSql, head, sort list,
    // tail and order text all keep the earlier split.
    EXPECT_FALSE(w->SetSql({"SELECT * FROM U ORDER BY ASC"}));
    EXPECT_EQ(w->BaseSql.ToQStringList(), QStringList{"SELECT * FROM T ORDER BY A DESC LIMIT 3"});
    EXPECT_EQ(w->SqlHead.ToQStringList(), QStringList{"SELECT * FROM T "});
    EXPECT_EQ(SortListOf(*w), QStringList{"A-"});
    EXPECT_EQ(w->SqlTail.ToQStringList(), QStringList{"LIMIT 3"});
    EXPECT_EQ(w->FOrderText, QStringLiteral("A  DESC"));
}

TEST(SortList, OrderTextsAndNameEntries)
{
    std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
    // The marker object attached to each entry gives its direction; OrderText upper-cases the
    // name, so "city" with the descending marker becomes "CITY  DESC".
    w->SortFields.Add(QStringLiteral("NAME"), &w->AscendingMarker);
    w->SortFields.Add(QStringLiteral("city"), &w->DescendingMarker);
    EXPECT_EQ(w->OrderText(), QStringLiteral("NAME  ASC, CITY  DESC"));
    // An exact duplicate is not added again, and the existing entry keeps its descending marker;
    // the check is case-sensitive, so "City" becomes a third entry without a marker.
    w->AddSortFieldName(QStringLiteral("city"));
    w->AddSortFieldName(QStringLiteral("City"));
    EXPECT_EQ(SortListOf(*w), (QStringList{"NAME+", "city-", "City"}));
    // For a host table the order text is only the names joined by semicolons, with no direction
    // words and no upper-casing.
    w->Kind = HostTable;
    EXPECT_EQ(w->OrderText(), QStringLiteral("NAME;city;City"));
    // QuoteText doubles every single quote, as SQL string literals require.
    EXPECT_EQ(TCloneSource::QuoteText(QStringLiteral("O'Hara's")), QStringLiteral("O''Hara''s"));
}

// ---- queries ----

using Wrapper = DataEngineTest;
// Runs every Wrapper test below once for each engine in KIVO_ALL_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, Wrapper, KIVO_ALL_ENGINES);

TEST_P(Wrapper, FieldListingAndDirections)
{
    auto w = MakeOwnQuery({"SELECT * FROM PEOPLE ORDER BY NAME, CITY DESC"});
    TSortGridCells grid;
    // Sorted fields come first, each with its position and direction; unsorted sortable fields
    // follow with blanks in those columns.
    w->ListFields(grid);
    // ID (the row id) and NOTES (a memo) cannot be sorted and are not listed.
    ASSERT_EQ(grid.RowCount(), 7);
    // "auf" (aufsteigend) ascending, " ab" (absteigend) descending.
    EXPECT_EQ(Lower(grid.Row(0)), (QStringList{"0", "name", "auf", ""}));
    EXPECT_EQ(Lower(grid.Row(1)), (QStringList{"1", "city", " ab", ""}));
    EXPECT_EQ(Lower(grid.Row(2)), (QStringList{"   ", "sold", "   ", ""}));
    EXPECT_PRED2(SameName, grid.Cell(1, 4), QStringLiteral("AMOUNT"));
    EXPECT_EQ(grid.Cell(1, 5), QString());
    // Each row carries its field object, so the second row points at CITY.
    EXPECT_EQ(grid.CellObject(1), w->DataSet->FindField(QStringLiteral("CITY")));

    TField* name = w->DataSet->FindField(QStringLiteral("NAME"));
    TField* city = w->DataSet->FindField(QStringLiteral("CITY"));
    w->ToggleSortDirection(name); // no direction word: ascending, so it turns descending
    // CITY had DESC, so toggling makes it ascending, now shown with an explicit "+".
    w->ToggleSortDirection(city);
    EXPECT_EQ(SortListOf(*w), (QStringList{"NAME-", "CITY+"}));
    // A field taken in by a click sorts ascending, as its listing says.
    EXPECT_TRUE(w->AddSortField(w->DataSet->FindField(QStringLiteral("AMOUNT"))));
    // A field already in the sort list is not added a second time.
    EXPECT_FALSE(w->AddSortField(name));
    EXPECT_EQ(w->OrderText(), QStringLiteral("NAME  DESC, CITY  ASC, AMOUNT  ASC"));
    w->ListFields(grid);
    // In the new listing AMOUNT carries sort position 2 and ascending, matching the order text
    // above.
    EXPECT_EQ(Lower(grid.Row(4)), (QStringList{"2", "amount", "auf", ""}));
    EXPECT_EQ(w->SortIndexOf(city), 1);
    // RemoveSortField reports false once the field is no longer in the list, and SortIndexOf then
    // gives -1.
    EXPECT_TRUE(w->RemoveSortField(city));
    EXPECT_FALSE(w->RemoveSortField(city));
    EXPECT_EQ(w->SortIndexOf(city), -1);
}

TEST_P(Wrapper, QueryOrderIsAppliedAndAFailedOneRestored)
{
    auto w = MakeOwnQuery({"SELECT ID, NAME, CITY, NOTES FROM PEOPLE"});
    // The order is appended to the query's SQL as its own ORDER BY line, and the query is
    // reopened.
    EXPECT_TRUE(w->ApplyQueryOrder(QStringLiteral("CITY  DESC, ID  ASC")));
    EXPECT_EQ(w->Query->SQL(), (QStringList{"SELECT ID, NAME, CITY, NOTES FROM PEOPLE", "ORDER BY CITY  DESC, ID  ASC"}));
    // The comparison is case-sensitive: in descending order lower-case "berlin" comes before
    // "Bern", and the two Amsterdam rows follow by ID.
    EXPECT_EQ(Column(w->DataSet, "CITY"), (QStringList{"berlin", "Bern", "Berlin", "Amsterdam", "Amsterdam"}));

    // A sort the engine refuses changes nothing, and the user is told why.
    const QStringList before = w->Query->SQL();
    // The engine rejects the unknown column; the query stays open on its previous SQL, and exactly
    // one message names the cause.
    EXPECT_FALSE(w->ApplyQueryOrder(QStringLiteral("NOSUCHFIELD")));
    EXPECT_TRUE(w->Query->Active());
    EXPECT_EQ(w->Query->SQL(), before);
    ASSERT_EQ(ScriptedDialogs()->Texts().size(), 1);
    EXPECT_TRUE(ScriptedDialogs()->LastText().startsWith(QStringLiteral("The sort could not be applied: ")));
    EXPECT_TRUE(ScriptedDialogs()->LastText().contains(QStringLiteral("NOSUCHFIELD"), Qt::CaseInsensitive));
    // Clears the recorded dialog texts, so the next check sees only new ones.
    ScriptedDialogs()->Reset();

    // NOTES is the memo field, which cannot be sorted; text 408 is shown instead.
    w->SortByField(w->DataSet->FindField(QStringLiteral("NOTES")));
    EXPECT_EQ(ScriptedDialogs()->LastText(), Texts(408));
    // Sorting by one field replaces the earlier order, and all five rows remain.
    w->SortByField(w->DataSet->FindField(QStringLiteral("NAME")));
    EXPECT_EQ(Column(w->DataSet, "NAME"), (QStringList{"Adams", "Jones", "O'Hara", "Smith", "Smith"}));
    EXPECT_EQ(w->CountRecords(), 5);
}

TEST_P(Wrapper, QueriesClosedBySemicolonsAndNamesThatAreKeywordsCanBeSorted)
{
    // Adds a table whose column is named by the keyword Order, which therefore has to be quoted.
    database.Run({
        QStringLiteral("CREATE TABLE Steps (ID INTEGER PRIMARY KEY, \"Order\" INTEGER, Label VARCHAR(10))"),
        QStringLiteral("INSERT INTO Steps VALUES (1, 3, 'c'), (2, 1, 'a'), (3, 2, 'b')"),
    });
    struct Case {
        QStringList sql;
        const char* field;
        QStringList sortedLabels;
    } cases[] = {
        {{"SELECT ID, Label FROM Steps;"}, "Label", {"a", "b", "c"}},
        {{"SELECT ID, Label", "FROM Steps", "ORDER BY ID DESC ;  ", ""}, "Label", {"a", "b", "c"}},
        {{"SELECT ID, \"Order\", Label FROM Steps"}, "Order", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.join(' ').toStdString());
        auto w = MakeOwnQuery(c.sql);
        // The second case already has ORDER BY ID DESC; sorting by Label must replace that order,
        // not add to it, and the trailing semicolon must not end up before the new clause.
        w->SortByField(w->DataSet->FindField(QString::fromLatin1(c.field)));
        EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty()) << ScriptedDialogs()->LastText().toStdString();
        ScriptedDialogs()->Reset();
        EXPECT_TRUE(w->Query->Active());
        EXPECT_EQ(Column(w->DataSet, "Label"), c.sortedLabels);
        // The appended ORDER BY names the field in double quotes, which keeps a keyword such as
        // Order usable as a sort name; the comparison ignores case.
        EXPECT_TRUE(w->Query->SQL().last().endsWith(u'"' + QString::fromLatin1(c.field) + u'"', Qt::CaseInsensitive))
            << w->Query->SQL().join(' ').toStdString();
    }
}

TEST_P(Wrapper, OwnQueriesCanOnlyRead)
{
    const bool postgres = GetParam() == TTestEngine::PostgreSQL;
    // Statements that would write, each passed by a check of the first word alone; on PostgreSQL
    // also statements that return rows and write all the same, which only the engine's read-only
    // transaction stops.
    QStringList writing = {"WITH gone AS (SELECT 1) DELETE FROM PEOPLE", "SELECT * FROM PEOPLE; DELETE FROM PEOPLE",
                           "SELECT 1; DROP TABLE PEOPLE;", "UPDATE PEOPLE SET NAME = 'x'"};
    if (postgres)
        writing << "WITH gone AS (DELETE FROM PEOPLE RETURNING *) SELECT * FROM gone"
                << "SELECT nextval('people_id_seq') AS N";
    else
        writing << "PRAGMA user_version = 7";
    // The statements go in through SetSQL directly, not through SetSql's splitting, so both
    // opening and executing meet the read-only restriction.
    for (const QString& sql : writing) {
        SCOPED_TRACE(sql.toStdString());
        std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
        w->Query->SetDatabaseName(QStringLiteral("TESTDB"));
        w->Query->SetSQL({sql});
        EXPECT_FALSE(w->ReopenQuery());
        EXPECT_FALSE(w->Query->Active());
        // Executing the statement is refused just as opening it was.
        EXPECT_FALSE(w->Query->ExecSQL());
    }
    // Nothing was written: the rows, and the engine's counter (SQLite's user version, the
    // number PostgreSQL would give the next row).
    TQuery check;
    check.SetDatabaseName(QStringLiteral("TESTDB"));
    // One row of three checks: row count, the engine's counter, and the smallest name, which the
    // UPDATE to 'x' would have changed; on PostgreSQL is_called stays false until nextval has run.
    check.SetSQL({postgres ? QStringLiteral("SELECT COUNT(*) AS N, (SELECT CASE WHEN is_called THEN 1 ELSE 0 END FROM "
                                            "people_id_seq) AS V, MIN(NAME) AS M FROM PEOPLE")
                           : QStringLiteral("SELECT COUNT(*) AS N, (SELECT user_version FROM pragma_user_version) AS V, "
                                            "MIN(NAME) AS M FROM PEOPLE")});
    ASSERT_TRUE(check.Open()) << check.LastError().toStdString();
    EXPECT_EQ(check.FindField(QStringLiteral("N"))->AsString(), QStringLiteral("5"));
    EXPECT_EQ(check.FindField(QStringLiteral("V"))->AsString(), QStringLiteral("0"));
    EXPECT_EQ(check.FindField(QStringLiteral("M"))->AsString(), QStringLiteral("Adams"));
    // Reading works as before, with a closing semicolon as well, and the host's own queries
    // still write.
    auto reading = MakeOwnQuery({"SELECT NAME FROM PEOPLE WHERE ID < 3;"});
    // The closing semicolon is accepted, and ID < 3 matches two rows.
    EXPECT_EQ(reading->DataSet->RecordCount(), 2);
    TQuery host;
    host.SetDatabaseName(QStringLiteral("TESTDB"));
    // A plain TQuery that is not made through CreateOwnQuery is not held to reading, so this
    // UPDATE goes through.
    host.SetSQL({QStringLiteral("UPDATE PEOPLE SET NAME = 'Abbot' WHERE ID = 4")});
    ASSERT_TRUE(host.ExecSQL()) << host.LastError().toStdString();
    EXPECT_EQ(host.RowsAffected(), 1);
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty());
}

TEST_P(Wrapper, BadSqlLeavesTheQueryClosedAndUsable)
{
    // One syntax error and one unknown table.
    for (const char* sql : {"SELEC * FROM PEOPLE", "SELECT * FROM NOSUCHTABLE"}) {
        SCOPED_TRACE(sql);
        std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
        w->Query->SetDatabaseName(QStringLiteral("TESTDB"));
        w->Query->SetSQL({sql});
        EXPECT_FALSE(w->ReopenQuery());
        EXPECT_FALSE(w->Query->Active());
        // A filter cannot be set while the query is closed.
        EXPECT_FALSE(w->SetFilterText(QStringLiteral("ID = 1")));
        // The same wrapper recovers once it is given valid SQL.
        w->Query->SetSQL({"SELECT * FROM PEOPLE"});
        EXPECT_TRUE(w->ReopenQuery());
        EXPECT_EQ(w->CountRecords(), 5);
    }
}

// ---- tables ----

TEST_P(Wrapper, TableSortCreatesAndChoosesIndexes)
{
    auto people = WrappedTable(QStringLiteral("PEOPLE"));
    ASSERT_TRUE(people->Table->Active());
    EXPECT_TRUE(people->Sortable);
    EXPECT_EQ(people->DriverName, EngineDriverName(GetParam()));
    // A fresh table has only the primary key index, compared here in lower case.
    EXPECT_EQ(Lower(people->IndexNames.ToQStringList()), QStringList{"id"});

    people->AddSortFieldName(QStringLiteral("NAME"));
    people->AddSortFieldName(QStringLiteral("CITY"));
    // The index is named by joining the sort field names, NAME and CITY giving NAMECITY, and the
    // table switches to it; a table's order text joins the names with semicolons.
    EXPECT_TRUE(people->ApplyTableSort());
    EXPECT_EQ(Lower(people->IndexNames.ToQStringList()), (QStringList{"id", "namecity"}));
    EXPECT_EQ(people->Table->IndexName(), QStringLiteral("NAMECITY"));
    EXPECT_EQ(people->FOrderText, QStringLiteral("NAME;CITY"));
    EXPECT_FALSE(people->Table->Exclusive());
    EXPECT_EQ(Column(people->DataSet, "CITY"), (QStringList{"Amsterdam", "berlin", "Bern", "Amsterdam", "Berlin"}));

    // The index is chosen again, not created twice.
    people->SortByField(people->DataSet->FindField(QStringLiteral("CITY")));
    // Sorting by CITY alone creates the one-field index CITY.
    EXPECT_PRED2(SameName, people->Table->IndexName(), QStringLiteral("CITY"));
    people->SortFields.Clear();
    people->AddSortFieldName(QStringLiteral("NAME"));
    people->AddSortFieldName(QStringLiteral("CITY"));
    // NAMECITY already exists, so the list grows only by the CITY index made before, with no
    // second NAMECITY.
    EXPECT_TRUE(people->ApplyTableSort());
    EXPECT_EQ(Lower(people->IndexNames.ToQStringList()), (QStringList{"id", "namecity", "city"}));

    // Index names belong to the whole database: another table gets its own name.
    auto shops = WrappedTable(QStringLiteral("Shops"));
    shops->AddSortFieldName(QStringLiteral("NAME"));
    shops->AddSortFieldName(QStringLiteral("CITY"));
    EXPECT_TRUE(shops->ApplyTableSort());
    EXPECT_EQ(shops->Table->IndexName(), QStringLiteral("Shops_NAMECITY"));

    // Deleting the index in use goes back to the first index first.
    people->SortByField(people->DataSet->FindField(QStringLiteral("NAME")));
    people->SortFields.Clear();
    people->AddSortFieldName(QStringLiteral("NAME"));
    people->AddSortFieldName(QStringLiteral("CITY"));
    ASSERT_TRUE(people->ApplyTableSort());
    // Dropping the index in use first falls back to the default order (an empty IndexName), so the
    // table stays active in ID order.
    EXPECT_TRUE(people->DeleteSortIndex(QStringLiteral("NAMECITY")));
    EXPECT_EQ(people->Table->IndexName(), QString());
    EXPECT_TRUE(people->Table->Active());
    EXPECT_FALSE(people->IndexNames.ToQStringList().contains("NAMECITY"));
    EXPECT_EQ(Column(people->DataSet, "ID"), (QStringList{"1", "2", "3", "4", "5"}));

    // An index the engine does not know: one message, the table open as before.
    EXPECT_FALSE(people->DeleteSortIndex(QStringLiteral("NOSUCHINDEX")));
    EXPECT_EQ(ScriptedDialogs()->Texts().size(), 1);
    EXPECT_TRUE(people->Table->Active());
}

TEST_P(Wrapper, TableExtensionAndSortListOfTables)
{
    // A name ending in .db is taken as a Paradox table, and its extension is kept in upper case.
    auto legacy = WrappedTable(QStringLiteral("legacy.db"));
    EXPECT_EQ(legacy->TableExt, QStringLiteral(".DB"));
    EXPECT_TRUE(legacy->IsParadox);
    auto people = WrappedTable(QStringLiteral("PEOPLE"));
    EXPECT_EQ(people->TableExt, QString());
    EXPECT_FALSE(people->IsParadox || people->IsDBase);

    // A table sorts by one entry at a time.
    EXPECT_TRUE(people->AddSortField(people->DataSet->FindField(QStringLiteral("NAME"))));
    // On a table each AddSortField replaces the single entry, which SortListOf shows with "*".
    EXPECT_TRUE(people->AddSortField(people->DataSet->FindField(QStringLiteral("CITY"))));
    EXPECT_EQ(Lower(SortListOf(*people)), QStringList{"city*"});
    EXPECT_TRUE(people->IsSortableField(QStringLiteral("CITY")));
    // NOTES, the memo, cannot be sorted, and neither can a field the table lacks.
    EXPECT_FALSE(people->IsSortableField(QStringLiteral("NOTES")));
    EXPECT_FALSE(people->IsSortableField(QStringLiteral("NOSUCHFIELD")));
}

// ---- groups ----

TEST_P(Wrapper, GroupsByTextValues)
{
    auto people = WrappedTable(QStringLiteral("PEOPLE"));
    SGruppenFilter d;
    d.Field = people->DataSet->FindField(QStringLiteral("CITY"));
    // Moving away from the first record lets the test check where BuildGroups leaves the cursor.
    people->DataSet->Next();
    people->BuildGroups(d);
    // Each distinct value appears once, in ascending order; "berlin" and "Berlin" share one group.
    EXPECT_EQ(people->Groups.ToQStringList(), (QStringList{"Amsterdam", "Berlin", "Bern"}));
    EXPECT_EQ(people->Group(1)->Value, QStringLiteral("Berlin"));
    EXPECT_EQ(people->DataSet->RecNo(), 1);
    // After grouping the dataset stands at record 1, and its controls are enabled again.
    EXPECT_FALSE(people->DataSet->ControlsDisabled());

    // A date field without time is grouped by its text; found by name when no field is given.
    d.Field = nullptr;
    d.FieldName = QStringLiteral("BORN");
    people->BuildGroups(d);
    // Rows without a date give an empty caption, which sorts first.
    EXPECT_EQ(people->Groups.ToQStringList(), (QStringList{"", "01.03.1990", "05.05.1985"}));
    people->ClearGroups();
    EXPECT_EQ(people->Groups.Count(), 0);
}

TEST_P(Wrapper, DateGroupsAreCalendarPeriodsWhateverTheRecordOrder)
{
    // The five sales: 03.01.2002, 20.01.2002, 05.02.2002, 09.03.2002, 15.01.2003. The ranges name
    // the field as the engine spells it.
    const QString sold = MakeOwnQuery({"SELECT SOLD FROM PEOPLE"})->DataSet->Fields(0)->FieldName();
    // The filter text a date group carries: the field, two blanks after >=, three after <, dates
    // as day.month.year, with the upper bound excluded.
    const auto range = [&](const char* from, const char* to) {
        return QStringLiteral("%1 >=  '%2' AND %1 <   '%3'").arg(sold, QLatin1String(from), QLatin1String(to));
    };
    struct LevelCase {
        int level;
        std::vector<std::pair<QString, QString>> groups; // caption and range, ascending
    };
    // Level 0 groups by single day, 1 by year, 2 by quarter, 3 by month, 4 by ISO week; level 5
    // uses single-day ranges like level 0 with different captions.
    const LevelCase levels[] = {
        {0, {{"03.01.2002", range("03.01.2002", "04.01.2002")}, {"20.01.2002", range("20.01.2002", "21.01.2002")},
             {"05.02.2002", range("05.02.2002", "06.02.2002")}, {"09.03.2002", range("09.03.2002", "10.03.2002")},
             {"15.01.2003", range("15.01.2003", "16.01.2003")}}},
        {1, {{"2002", range("01.01.2002", "01.01.2003")}, {"2003", range("01.01.2003", "01.01.2004")}}},
        {2, {{"1 Quarter 2002", range("01.01.2002", "01.04.2002")}, {"1 Quarter 2003", range("01.01.2003", "01.04.2003")}}},
        {3, {{"January 2002", range("01.01.2002", "01.02.2002")}, {"February 2002", range("01.02.2002", "01.03.2002")},
             {"March 2002", range("01.03.2002", "01.04.2002")}, {"January 2003", range("01.01.2003", "01.02.2003")}}},
        // ISO weeks run from Monday; 03.01.2002 lies in the first week of 2002, which began in 2001.
        {4, {{"1 Week 2002", range("31.12.2001", "07.01.2002")}, {"3 Week 2002", range("14.01.2002", "21.01.2002")},
             {"6 Week 2002", range("04.02.2002", "11.02.2002")}, {"10 Week 2002", range("04.03.2002", "11.03.2002")},
             {"3 Week 2003", range("13.01.2003", "20.01.2003")}}},
        {5, {{"5 Tag 1 Woche", range("03.01.2002", "04.01.2002")}, {"1 Tag 3 Woche", range("20.01.2002", "21.01.2002")},
             {"3 Tag 6 Woche", range("05.02.2002", "06.02.2002")}, {"7 Tag 10 Woche", range("09.03.2002", "10.03.2002")},
             {"4 Tag 3 Woche", range("15.01.2003", "16.01.2003")}}},
    };
    for (const char* order : {"ID", "ID DESC", "NAME, ID"}) { // ascending, descending, shuffled
        auto sales = MakeOwnQuery({QStringLiteral("SELECT * FROM PEOPLE ORDER BY ") + QLatin1String(order)});
        SGruppenFilter d;
        d.Field = sales->DataSet->FindField(QStringLiteral("SOLD"));
        for (const LevelCase& c : levels) {
            SCOPED_TRACE(std::string(order) + ", level " + std::to_string(c.level));
            d.DateLevel = static_cast<quint8>(c.level);
            sales->BuildGroups(d);
            // Each period once, in the order its first record comes.
            std::vector<std::pair<QString, QString>> found;
            for (int i = 0; i < sales->Groups.Count(); ++i)
                found.emplace_back(sales->Groups.Strings(i), sales->Group(i)->Value);
            std::vector<std::pair<QString, QString>> expected = c.groups;
            // Groups follow the order of their first record, so reversed rows reverse the list and
            // shuffled rows are compared after sorting both sides.
            if (QLatin1String(order) == QLatin1String("ID DESC"))
                std::reverse(expected.begin(), expected.end());
            if (QLatin1String(order) == QLatin1String("NAME, ID")) {
                std::sort(expected.begin(), expected.end());
                std::sort(found.begin(), found.end());
            }
            EXPECT_EQ(found, expected);
            // Every record lies in exactly one group.
            int total = 0;
            for (int i = 0; i < sales->Groups.Count(); ++i) {
                // Each group's Value works as a filter text; adding up the filtered counts checks
                // that the ranges cover all five rows with no overlap.
                ASSERT_TRUE(sales->SetFilterText(sales->Group(i)->Value)) << sales->Group(i)->Value.toStdString();
                total += sales->DataSet->RecordCount();
            }
            EXPECT_EQ(total, 5);
            // The filter is cleared so that the next level's BuildGroups sees all rows.
            sales->SetFilterText(QString());
        }
    }
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty());
}

TEST(DatePeriods, BoundsOfTheDayWeekMonthQuarterAndYearOfADate)
{
    const auto day = [](int y, int m, int d) { return DateToDateTime(QDate(y, m, d)); };
    struct Case {
        TDatePeriod period;
        TDateTime date;
        TDateTime start, end;
    };
    // Ends are the next period's start and are excluded; weeks start on Monday, so Saturday
    // 01.01.2005 belongs to the week from 27.12.2004.
    const Case cases[] = {
        {TDatePeriod::Day, day(2002, 7, 15) + 0.75, day(2002, 7, 15), day(2002, 7, 16)},
        {TDatePeriod::Week, day(2005, 1, 1), day(2004, 12, 27), day(2005, 1, 3)},  // a Saturday
        {TDatePeriod::Week, day(2002, 12, 30), day(2002, 12, 30), day(2003, 1, 6)}, // a Monday
        {TDatePeriod::Week, day(2003, 1, 5) + 0.99, day(2002, 12, 30), day(2003, 1, 6)}, // a Sunday night
        {TDatePeriod::Month, day(2004, 2, 29), day(2004, 2, 1), day(2004, 3, 1)},
        {TDatePeriod::Month, day(2002, 12, 31), day(2002, 12, 1), day(2003, 1, 1)},
        {TDatePeriod::Quarter, day(2002, 9, 30), day(2002, 7, 1), day(2002, 10, 1)},
        {TDatePeriod::Quarter, day(2002, 10, 1), day(2002, 10, 1), day(2003, 1, 1)},
        {TDatePeriod::Year, day(1899, 6, 1) + 0.5, day(1899, 1, 1), day(1900, 1, 1)}, // before the day count's start
    };
    for (const Case& c : cases) {
        // Both start at -1, so a call that left them unset would fail the comparison.
        TDateTime start = -1, end = -1;
        ASSERT_TRUE(PeriodBounds(c.date, c.period, start, end)) << c.date;
        EXPECT_EQ(start, c.start) << c.date;
        EXPECT_EQ(end, c.end) << c.date;
    }
    TDateTime start = 7, end = 8;
    // NaN, infinity and a value far beyond any date are refused, and the outputs keep their
    // earlier values 7 and 8.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300})
        EXPECT_FALSE(PeriodBounds(bad, TDatePeriod::Month, start, end));
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 8);
    // Date levels 4 and 5 map to week and day, and level 6 has no period.
    EXPECT_EQ(PeriodOfDateLevel(4), TDatePeriod::Week);
    EXPECT_EQ(PeriodOfDateLevel(5), TDatePeriod::Day);
    EXPECT_EQ(PeriodOfDateLevel(6), std::nullopt);
}

// ---- filters ----

TEST_P(Wrapper, FilterTextsAreAppliedOnceAndBadOnesRefused)
{
    auto people = WrappedTable(QStringLiteral("PEOPLE"));
    // A filter comparing NAME with O'Hara, with the quote doubled by QuoteText.
    const QString oHara = QStringLiteral("[NAME] ='") + TCloneSource::QuoteText(QStringLiteral("O'Hara")) + u'\'';
    EXPECT_EQ(oHara, QStringLiteral("[NAME] ='O''Hara'"));
    EXPECT_TRUE(people->SetFilterText(oHara));
    EXPECT_EQ(people->DataSet->RecordCount(), 1);
    // Setting the filter that is already in force returns false.
    EXPECT_FALSE(people->SetFilterText(oHara));

    // A malformed expression shows text 376 once and leaves the earlier filter, its Filtered flag
    // and its one row in place.
    EXPECT_FALSE(people->SetFilterText(QStringLiteral("NAME = = 1")));
    EXPECT_EQ(ScriptedDialogs()->Texts(), QStringList{Texts(376)});
    EXPECT_EQ(people->DataSet->Filter(), oHara);
    EXPECT_TRUE(people->DataSet->Filtered());
    EXPECT_EQ(people->DataSet->RecordCount(), 1);
    // An unknown field is refused the same way.
    EXPECT_FALSE(people->SetFilterText(QStringLiteral("NOSUCHFIELD = 1")));
    EXPECT_EQ(people->DataSet->RecordCount(), 1);

    EXPECT_TRUE(people->SetFilterText(QStringLiteral("[AMOUNT] =40")));
    EXPECT_EQ(Column(people->DataSet, "NAME"), QStringList{"Adams"});
    people->DataSet->Close();
    // A closed dataset takes no filter.
    EXPECT_FALSE(people->SetFilterText(QStringLiteral("[AMOUNT] =10")));
}

// ---- bound objects and record movement ----

// A bound object as the wrapper sees it: it records what it is told.
class TEventRecorder : public TBoundObject {
public:
    // The name the wrapper looks up when it rebinds this object.
    QString FieldName = QStringLiteral("NAME");
    TField* Field = nullptr;
    QString Value;
    // Set by SourceGone to the wrapper that announced its end.
    const TCloneSource* Gone = nullptr;
    // Each SourceEvent call as an (event, info) pair, in the order received.
    std::vector<std::pair<int, qint64>> Events;

    QString BoundFieldName() const override { return FieldName; }
    // Keeps the field and its current text, or clears both when given null.
    void TakeBoundField(TField* field) override
    {
        Field = field;
        Value = field ? field->AsString() : QString();
    }
    void SourceGone(const TCloneSource* source) override { Gone = source; }
    void SourceEvent(int event, qint64 info) override { Events.emplace_back(event, info); }
    void SourceDataChanged() override {}
    void SourceRepaint() override {}
};

TEST_P(Wrapper, MovementNotifiesBoundObjectsAndSortsRebindThem)
{
    auto people = WrappedTable(QStringLiteral("PEOPLE"));
    TEventRecorder object;
    people->Link(&object);
    // Linking the same object twice keeps a single entry.
    people->Link(&object);
    ASSERT_TRUE(people->IsLinked(&object));
    EXPECT_EQ(people->LinkedObjects.size(), 1u);

    people->MoveNext();
    people->MoveNext(&object); // the caller moves nothing but the counter
    EXPECT_EQ(people->DataSet->RecNo(), 2);
    EXPECT_EQ(people->Position, 2);
    people->StepNext();
    people->MoveLast();
    EXPECT_EQ(people->Position, 5);
    people->MovePrior();
    people->MoveFirst();
    EXPECT_EQ(people->Position, 0);
    // Six moves but five events: the move made with the object itself as caller is not reported
    // back to it, and MoveNext and StepNext both give event 3.
    EXPECT_EQ(object.Events, (std::vector<std::pair<int, qint64>>{{3, 10}, {3, 10}, {5, 10}, {4, 10}, {2, 10}}));

    // Sorting reopens the table: the object finds its field among the new field objects.
    people->SortByField(people->DataSet->FindField(QStringLiteral("CITY")));
    // After the reopen the object holds the new NAME field object and the first row's name, Adams.
    EXPECT_EQ(object.Field, people->DataSet->FindField(QStringLiteral("NAME")));
    EXPECT_EQ(object.Value, QStringLiteral("Adams"));

    // A wrapper that goes tells its objects, which then drop their pointers to it.
    const TCloneSource* wrapper = people.get();
    // Destroying the wrapper calls SourceGone with its own address on each linked object.
    people.reset();
    EXPECT_EQ(object.Gone, wrapper);
}

} // namespace
