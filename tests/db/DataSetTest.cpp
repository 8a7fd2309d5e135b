/*
 * Tests of the dataset layer: cursor moves, typed field values and texts, how queries open or
 * fail, parameters in ExecSQL, when a query may be edited, edits written back, refreshing, and the
 * notifications that data sources pass to their links. DataSet tests run once for each engine in
 * KIVO_ALL_ENGINES, while SqliteDataSet tests run only on the DbTest fixture. Each fixture gives
 * the alias TESTDB with a People table that the tests expect to hold six rows. Sql and Scalar work
 * on the database beside the dataset: they change rows behind its back or check what a Post really
 * stored.
 */
#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include <QImage>

namespace {
// Walks from First to Eof and collects the field's AsString for each record, so the caller's
// current record is lost and the cursor ends on the last record. The field must exist, since
// FieldByName gives nullptr for an unknown name.
QStringList Column(TDataSet& ds, const char* field)
{
    QStringList values;
    for (ds.First(); !ds.Eof(); ds.Next())
        values << ds.FieldByName(QLatin1String(field))->AsString();
    return values;
}

// Counts each kind of notification a TDataLink receives, so a test can check exactly how many
// events an action sends; Total sums the six counters and Reset clears them between phases of a
// test.
struct CountingLink : TDataLink {
    int active = 0, changed = 0, scrolled = 0, record = 0, layout = 0, editing = 0;
    // Distance of the most recent scroll; with six records, Last from record 2 reports 4.
    int lastDistance = 0;
    // Field passed with the most recent RecordChanged.
    TField* lastField = nullptr;
    void ActiveChanged() override { ++active; }
    void DataSetChanged() override { ++changed; }
    void DataSetScrolled(int d) override
    {
        ++scrolled;
        lastDistance = d;
    }
    void RecordChanged(TField* f) override
    {
        ++record;
        lastField = f;
    }
    void LayoutChanged() override { ++layout; }
    void EditingChanged() override { ++editing; }
    int Total() const { return active + changed + scrolled + record + layout + editing; }
    void Reset()
    {
        active = changed = scrolled = record = layout = editing = lastDistance = 0;
        lastField = nullptr;
    }
};
} // namespace

using DataSet = DbEngineTest;
using SqliteDataSet = DbTest;
// Creates one copy of every TEST_P(DataSet, …) for each engine; the TEST_F cases below are not
// repeated per engine.
INSTANTIATE_TEST_SUITE_P(Engines, DataSet, KIVO_ALL_ENGINES);

TEST_P(DataSet, CursorMovesAndCounts)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));
    t.SetTableName(QStringLiteral("People"));
    ASSERT_TRUE(t.Open()) << t.LastError().toStdString();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.RecordCount(), 6);
    EXPECT_EQ(t.FieldCount(), 11);
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.RecNo(), 1);

    int walked = 0;
    for (t.First(); !t.Eof(); t.Next())
        ++walked;
    EXPECT_EQ(walked, 6);
    // After a walk ends, RecNo still points at the last record, not one past it.
    EXPECT_EQ(t.RecNo(), 6); // Eof stays on the last record

    t.Last();
    // Last sets Eof on its own, without a further Next.
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Brown"));
    t.Prior();
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.RecNo(), 5);
    // From record 5, a move of -10 stops at record 1, so MoveBy returns the 4 steps it really
    // took, negative for backwards, and sets Bof.
    EXPECT_EQ(t.MoveBy(-10), -4);
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1);
    // Prior on the first record stays there with Bof still set.
    t.Prior();
    EXPECT_TRUE(t.Bof());
    // From record 1, two steps forward reach record 3, whose id is 3.
    EXPECT_EQ(t.MoveBy(2), 2);
    EXPECT_FALSE(t.Bof());
    EXPECT_EQ(t.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    EXPECT_TRUE(t.SetRecNo(6));
    // Record numbers run from 1 to RecordCount; 7 is refused and the cursor stays on record 6.
    EXPECT_FALSE(t.SetRecNo(7));
    EXPECT_EQ(t.RecNo(), 6);
    // An unknown name returns nullptr instead of failing, and leaves the reason in LastError.
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nope")), nullptr);
    EXPECT_EQ(t.LastError(), QStringLiteral("Field 'Nope' not found"));
    EXPECT_PRED2(SameName, t.FieldNames().first(), QStringLiteral("Id"));

    // Close drops both records and fields; Open reads them again from the database.
    t.Close();
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.FieldCount(), 0);
    EXPECT_TRUE(t.Open());
    EXPECT_EQ(t.RecordCount(), 6);
}

TEST_P(DataSet, EmptyResultHasBofAndEof)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("TESTDB"));
    q.SetSQL({QStringLiteral("SELECT * FROM People WHERE Id > 100")});
    ASSERT_TRUE(q.Open()) << q.LastError().toStdString();
    EXPECT_TRUE(q.Bof());
    EXPECT_TRUE(q.Eof());
    // With no rows, RecNo is 0, and Next and Last leave the cursor as it is.
    EXPECT_EQ(q.RecNo(), 0);
    q.Next();
    q.Last();
    EXPECT_TRUE(q.IsEmpty());
    // The fields still come from the statement's columns, so an empty result can be read as nulls
    // and empty strings.
    EXPECT_EQ(q.FieldCount(), 11);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Name"))->IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QString());
}

TEST_P(DataSet, FieldsGiveTypedValuesAndTexts)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));
    t.SetTableName(QStringLiteral("People"));
    ASSERT_TRUE(t.Open());
    struct Expect {
        const char* Field;
        TFieldType Type;
    };
    // One case for each of the 11 columns, in table order; "Zip Code" checks that a name with a
    // space is found.
    for (const Expect& e : {Expect{"Id", ftAutoInc}, {"Name", ftString}, {"City", ftString}, {"Age", ftInteger},
                            {"Salary", ftFloat}, {"Born", ftDate}, {"Joined", ftDateTime}, {"Active", ftBoolean},
                            {"Zip Code", ftString}, {"Notes", ftMemo}, {"Photo", ftGraphic}})
        EXPECT_EQ(t.FieldByName(QLatin1String(e.Field))->DataType(), e.Type) << e.Field;
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->Size(), 30);

    TField* born = t.FieldByName(QStringLiteral("Born"));
    TField* joined = t.FieldByName(QStringLiteral("Joined"));
    TField* salary = t.FieldByName(QStringLiteral("Salary"));
    // The default format settings show dates as dd.MM.yyyy and date-times with seconds.
    EXPECT_EQ(born->AsString(), QStringLiteral("01.03.1990"));
    EXPECT_EQ(born->Value(), QVariant(QDate(1990, 3, 1)));
    EXPECT_EQ(joined->AsString(), QStringLiteral("15.01.2020 09:30:00"));
    EXPECT_EQ(DateTimeToQDateTime(joined->AsDateTime()), QDateTime(QDate(2020, 1, 15), QTime(9, 30)));
    EXPECT_EQ(salary->AsString(), QStringLiteral("4200.5"));
    EXPECT_DOUBLE_EQ(salary->AsFloat(), 4200.5);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Active"))->AsString(), QStringLiteral("True"));
    EXPECT_TRUE(t.FieldByName(QStringLiteral("Active"))->AsBoolean());
    EXPECT_EQ(t.FieldByName(QStringLiteral("Notes"))->AsString(), QStringLiteral("likes SQL"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Notes"))->DisplayText(), QStringLiteral("(MEMO)"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Photo"))->DisplayText(), QStringLiteral("(graphic)"));

    // FormatSettings is shared global state: AsString follows a change at once, and the settings
    // must be reset to English so that later tests see the default texts.
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy/MM/dd");
    EXPECT_EQ(salary->AsString(), QStringLiteral("4200,5"));
    EXPECT_EQ(born->AsString(), QStringLiteral("1990/03/01"));
    FormatSettings() = TFormatSettings::English();

    t.SetRecNo(2);
    // A date-time at midnight is shown as a date only.
    EXPECT_EQ(joined->AsString(), QStringLiteral("01.06.2019")); // midnight shows no time
    // The memo marker differs by record: record 1, whose notes hold text, shows (MEMO), and record
    // 2 shows (memo).
    EXPECT_EQ(t.FieldByName(QStringLiteral("Notes"))->DisplayText(), QStringLiteral("(memo)"));
    t.SetRecNo(4);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Müller"));
    // A null number is both IsNull and an invalid QVariant, not 0.
    EXPECT_TRUE(salary->IsNull());
    EXPECT_FALSE(salary->Value().isValid());
    // AsBytes returns the blob's raw bytes.
    EXPECT_EQ(t.FieldByName(QStringLiteral("Photo"))->AsBytes(), QByteArray("\x89PNG"));
    // Any record without moving.
    EXPECT_EQ(t.ValueAt(3, t.FieldByName(QStringLiteral("Name"))->Index()), QVariant(QStringLiteral("O'Hara")));
    // ValueAt and DisplayTextAt take a 1-based record number and a field index and read any record
    // without moving the cursor, which stays on 4.
    EXPECT_EQ(t.DisplayTextAt(1, born->Index()), QStringLiteral("01.03.1990"));
    EXPECT_EQ(t.RecNo(), 4);
}

// SQLite keeps any value in any column: values that do not fit the declared type change the
// column's type instead of being lost.
TEST_F(SqliteDataSet, ValuesThatDoNotFitTheDeclaredTypeAreKept)
{
    // Each column mixes kinds: A gets an integer and text, B an integer and a real, D a date-time
    // and text that is not a date, E an empty string and a date, T text and a number.
    Sql({QStringLiteral("CREATE TABLE Mixed (K INTEGER PRIMARY KEY, A INTEGER, B INTEGER, D DATETIME, E DATE, "
                        "N NUMERIC(8,2), T VARCHAR(9))"),
         QStringLiteral("INSERT INTO Mixed VALUES (1, 1, 7, '2020-01-01 10:00:00', '', 12, 'Straße')"),
         QStringLiteral("INSERT INTO Mixed VALUES (2, 'abc', 2.5, 'someday', '2021-02-03', 2.25, 42)")});
    TTable t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));
    t.SetTableName(QStringLiteral("Mixed"));
    ASSERT_TRUE(t.Open());
    // One text value in an INTEGER column makes the whole field a string, so the integer 1 is
    // shown as "1".
    EXPECT_EQ(t.FieldByName(QStringLiteral("A"))->DataType(), ftString);
    EXPECT_EQ(Column(t, "A"), (QStringList{QStringLiteral("1"), QStringLiteral("abc")}));
    // An integer and a real together give a float field; 7 is shown without decimals.
    EXPECT_EQ(t.FieldByName(QStringLiteral("B"))->DataType(), ftFloat);
    EXPECT_EQ(Column(t, "B"), (QStringList{QStringLiteral("7"), QStringLiteral("2.5")}));
    // A value that cannot be read as a date-time turns the DATETIME column into text, and the
    // valid value keeps its stored form.
    EXPECT_EQ(t.FieldByName(QStringLiteral("D"))->DataType(), ftString);
    EXPECT_EQ(Column(t, "D"), (QStringList{QStringLiteral("2020-01-01 10:00:00"), QStringLiteral("someday")}));
    // An empty string in a DATE column keeps the field a date and reads as an empty text; the real
    // date is shown in the dd.MM.yyyy format.
    EXPECT_EQ(t.FieldByName(QStringLiteral("E"))->DataType(), ftDate);
    EXPECT_EQ(Column(t, "E"), (QStringList{QString(), QStringLiteral("03.02.2021")}));
    // SQLite keeps a whole NUMERIC as an integer and a number in a text column as a number.
    EXPECT_EQ(t.FieldByName(QStringLiteral("N"))->DataType(), ftBCD);
    EXPECT_EQ(Column(t, "N"), (QStringList{QStringLiteral("12"), QStringLiteral("2.25")}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("T"))->DataType(), ftString);
    // A number in a VARCHAR column stays text.
    EXPECT_EQ(Column(t, "T"), (QStringList{QStringLiteral("Straße"), QStringLiteral("42")}));
}

// An error the engine meets after the first rows leaves the query closed with the engine's
// message, not open on the rows read so far.
TEST_F(SqliteDataSet, ErrorInALaterRowLeavesTheQueryClosed)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("TESTDB"));
    // Only the row with Id 3 takes abs of the smallest 64-bit integer, which overflows, so the
    // rows before it are read before the engine fails.
    q.SetSQL({QStringLiteral("SELECT Id, CASE WHEN Id = 3 THEN abs(-9223372036854775807 - 1) ELSE Age END AS V "
                             "FROM People ORDER BY Id")});
    EXPECT_FALSE(q.Open());
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(q.LastError().contains(QStringLiteral("integer overflow"))) << q.LastError().toStdString();
    // After the failure the same query object opens again normally.
    q.SetSQL({QStringLiteral("SELECT Id, Age FROM People ORDER BY Id")});
    ASSERT_TRUE(q.Open()) << q.LastError().toStdString();
    EXPECT_EQ(q.RecordCount(), 6);
}

TEST_P(DataSet, QueryWithBadSqlStaysClosedAndUsable)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("TESTDB"));
    q.SetSQL({QStringLiteral("SELEC * FROM People")});
    EXPECT_FALSE(q.Open());
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(q.LastError().contains(QStringLiteral("syntax error"))) << q.LastError().toStdString();
    // Prepare fails on the same bad statement as Open does.
    EXPECT_FALSE(q.Prepare());

    q.SetSQL({QStringLiteral("SELECT * FROM NoSuchTable")});
    EXPECT_FALSE(q.Open());
    EXPECT_TRUE(q.LastError().contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive)) << q.LastError().toStdString();

    // A statement that returns no rows is not run by Open.
    q.SetSQL({QStringLiteral("DELETE FROM People")});
    // Open does not run the DELETE, and the row count below still being 6 proves it.
    EXPECT_FALSE(q.Open());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM People")).toInt(), 6);

    // SQL is given as several lines; the parameter is named here without its colon, while
    // ExecSqlRunsStatements names one with it, and both forms are accepted.
    q.SetSQL({QStringLiteral("SELECT Name, City"), QStringLiteral("FROM People"), QStringLiteral("WHERE Age > :age")});
    q.SetParamValue(QStringLiteral("age"), 40);
    ASSERT_TRUE(q.Prepare()) << q.LastError().toStdString();
    ASSERT_TRUE(q.Open()) << q.LastError().toStdString();
    EXPECT_EQ(q.RecordCount(), 2);
    q.Close();

    TQuery none;
    none.SetSQL({QStringLiteral("SELECT 1")});
    // With no alias set, Open fails with a fixed message before any database is touched.
    EXPECT_FALSE(none.Open());
    EXPECT_EQ(none.LastError(), QStringLiteral("No database (alias) is set"));
    none.SetDatabaseName(QStringLiteral("NOSUCHALIAS"));
    EXPECT_FALSE(none.Open());
    // An unknown alias fails with a message that names it.
    EXPECT_TRUE(none.LastError().contains(QStringLiteral("NOSUCHALIAS")));
}

TEST_P(DataSet, ExecSqlRunsStatements)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("TESTDB"));
    q.SetSQL({QStringLiteral("UPDATE People SET Age = Age + 1 WHERE City = :city")});
    // The value is bound as a parameter, not pasted into the SQL: it matches no city, no row
    // changes, and the table is still there for the next update.
    q.SetParamValue(QStringLiteral(":city"), QStringLiteral("Bern'; DROP TABLE People; --"));
    ASSERT_TRUE(q.ExecSQL()) << q.LastError().toStdString();
    EXPECT_EQ(q.RowsAffected(), 0);
    q.SetParamValue(QStringLiteral("city"), QStringLiteral("Bern"));
    ASSERT_TRUE(q.ExecSQL());
    EXPECT_EQ(q.RowsAffected(), 1);
    // Only the Bern row, Id 2, was raised by one, to 52.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Age FROM People WHERE Id = 2")).toInt(), 52);
    q.SetSQL({QStringLiteral("UPDATE Nowhere SET X = 1")});
    EXPECT_FALSE(q.ExecSQL());
    EXPECT_FALSE(q.LastError().isEmpty());
}

TEST_P(DataSet, QueryCanModifyOnlyWhenItMapsToOneKeyedTable)
{
    Sql({QStringLiteral("CREATE TABLE Visits (VisitNo INTEGER PRIMARY KEY, PersonId INTEGER, VisitDate DATETIME)"),
         QStringLiteral("INSERT INTO Visits VALUES (1, 1, '2023-05-01 10:00:00')"),
         QStringLiteral("CREATE TABLE Loose (A TEXT, B INTEGER)"), QStringLiteral("INSERT INTO Loose VALUES ('x', 1)")});
    struct Case {
        const char* Sql;
        bool CanModify;
    };
    // A query is editable only when it reads a single table with a key and selects that key as a
    // plain column. Aliases, quoted names, WHERE and ORDER BY are allowed; a computed column,
    // DISTINCT, a join, two tables or GROUP BY make it read-only. So does a table without a
    // declared key, even though a TTable on that table writes back by row id.
    const Case cases[] = {
        {"SELECT * FROM People", true},
        {"select \"Zip Code\", Id, Name AS N from People p where Age > 30 order by Name", true},
        {"SELECT Name, City FROM People", false}, // no key
        {"SELECT Id, Age + 1 FROM People", false},
        {"SELECT DISTINCT Id, Name FROM People", false},
        {"SELECT p.Id, v.VisitDate FROM People p JOIN Visits v ON v.PersonId = p.Id", false},
        {"SELECT Id, Name FROM People, Visits", false},
        {"SELECT City, COUNT(*) FROM People GROUP BY City", false},
        {"SELECT * FROM Loose", false},
    };
    for (const Case& c : cases) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("TESTDB"));
        q.SetSQL({QLatin1String(c.Sql)});
        ASSERT_TRUE(q.Open()) << c.Sql << ": " << q.LastError().toStdString();
        EXPECT_EQ(q.CanModify(), c.CanModify) << c.Sql;
        // Edit succeeds exactly when CanModify is true.
        EXPECT_EQ(q.Edit(), c.CanModify) << c.Sql;
    }
    // Declared types reach query fields through joins and aliases.
    TQuery q;
    q.SetDatabaseName(QStringLiteral("TESTDB"));
    q.SetSQL({QStringLiteral("SELECT p.Name, v.VisitDate AS Seen, p.Born FROM People p JOIN Visits v ON v.PersonId = p.Id")});
    ASSERT_TRUE(q.Open());
    // Columns keep the type they were declared with even when they are reached through a join or
    // renamed with AS.
    EXPECT_EQ(q.FieldByName(QStringLiteral("Seen"))->DataType(), ftDateTime);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Born"))->DataType(), ftDate);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Seen"))->AsString(), QStringLiteral("01.05.2023 10:00:00"));
}

TEST_P(DataSet, EditPostWritesBack)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));
    t.SetTableName(QStringLiteral("People"));
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.CanModify());
    TField* name = t.FieldByName(QStringLiteral("Name"));
    TField* age = t.FieldByName(QStringLiteral("Age"));
    TField* born = t.FieldByName(QStringLiteral("Born"));

    // Setting a field outside edit or insert state fails and sets LastError.
    EXPECT_FALSE(name->SetAsString(QStringLiteral("x"))); // not in edit state
    EXPECT_EQ(t.LastError(), QStringLiteral("Dataset not in edit or insert mode"));

    t.SetRecNo(3);
    ASSERT_TRUE(t.Edit());
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_TRUE(name->SetAsString(QStringLiteral("it's me")));
    // Each refused value returns false: text that is not a number, 2.5 in an integer column, and a
    // day that does not exist; the field keeps its value of 28.
    EXPECT_FALSE(age->SetAsString(QStringLiteral("old")));
    EXPECT_FALSE(age->SetValue(2.5));
    EXPECT_FALSE(born->SetAsString(QStringLiteral("31.02.2000")));
    EXPECT_EQ(age->AsInteger(), 28); // refused values change nothing
    // Dates are typed in the display format and stored as yyyy-MM-dd, as the check of the stored
    // value below shows.
    EXPECT_TRUE(born->SetAsString(QStringLiteral("02.01.1997")));
    EXPECT_EQ(name->AsString(), QStringLiteral("it's me"));
    // Post returns the dataset to browse state on the same record.
    ASSERT_TRUE(t.Post()) << t.LastError().toStdString();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Name FROM People WHERE Id = 3")).toString(), QStringLiteral("it's me"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Born FROM People WHERE Id = 3")).toString(), QStringLiteral("1997-01-02"));
    EXPECT_EQ(born->AsString(), QStringLiteral("02.01.1997"));

    // Cancel forgets the changes.
    ASSERT_TRUE(t.Edit());
    age->SetAsInteger(99);
    // Cancel leaves edit state and puts back the value the record had, 28.
    t.Cancel();
    EXPECT_EQ(age->AsInteger(), 28);
    ASSERT_TRUE(t.Edit());
    // Clear sets the field to null, and Post stores NULL.
    ASSERT_TRUE(age->Clear());
    ASSERT_TRUE(t.Post());
    EXPECT_TRUE(age->IsNull());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Age IS NULL FROM People WHERE Id = 3")).toInt(), 1);

    // Append: the engine gives the key, and the new record becomes current.
    ASSERT_TRUE(t.Append());
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_TRUE(name->IsNull());
    name->SetAsString(QStringLiteral("Newman"));
    t.FieldByName(QStringLiteral("Active"))->SetAsBoolean(true);
    t.FieldByName(QStringLiteral("Joined"))->SetAsString(QStringLiteral("05.06.2024 07:08:09"));
    ASSERT_TRUE(t.Post()) << t.LastError().toStdString();
    EXPECT_EQ(t.RecordCount(), 7);
    EXPECT_EQ(t.RecNo(), 7);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Id"))->AsInteger(), 7);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM People WHERE Name = 'Newman' AND Joined = '2024-06-05 07:08:09'")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Active FROM People WHERE Name = 'Newman'")).toInt(), 1);

    // Moving posts an edit; a failed post keeps the record in edit state.
    ASSERT_TRUE(t.Edit());
    name->SetAsString(QStringLiteral("Newer"));
    // Moving while in edit state posts the pending change before the move.
    t.First();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM People WHERE Name = 'Newer'")).toInt(), 1);

    ASSERT_TRUE(t.Edit());
    name->SetAsString(QStringLiteral("Ghost"));
    // The row being edited is deleted directly in the database, so the Post finds no row to write
    // to and fails; the dataset stays in edit state until Cancel.
    Sql({QStringLiteral("DELETE FROM People WHERE Id = 1")});
    EXPECT_FALSE(t.Post());
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_FALSE(t.LastError().isEmpty());
    t.Cancel();

    // Delete removes the record from the table and the cursor.
    t.Last();
    // The last record is Newman, Id 7; after deleting it, both the cursor and the table hold 6
    // rows.
    ASSERT_TRUE(t.Delete()) << t.LastError().toStdString();
    EXPECT_EQ(t.RecordCount(), 6);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM People WHERE Id = 7")).toInt(), 0);
    t.First();
    // The cursor still holds Id 1, which was deleted directly in the database earlier, so Delete
    // fails and the count stays 6.
    EXPECT_FALSE(t.Delete()); // Id 1 was deleted behind the table's back
    EXPECT_EQ(t.RecordCount(), 6);
}

TEST_F(SqliteDataSet, TableWithoutKeyWritesBackByRowId)
{
    // The two rows are identical, so values alone cannot tell them apart.
    Sql({QStringLiteral("CREATE TABLE Loose (A TEXT, B INTEGER)"),
         QStringLiteral("INSERT INTO Loose VALUES ('same', 1)"), QStringLiteral("INSERT INTO Loose VALUES ('same', 1)")});
    TTable t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));
    t.SetTableName(QStringLiteral("Loose"));
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.FieldCount(), 2);
    t.Last();
    ASSERT_TRUE(t.Edit());
    t.FieldByName(QStringLiteral("B"))->SetAsInteger(2);
    ASSERT_TRUE(t.Post()) << t.LastError().toStdString();
    // Only one row changed, so the sum is 1 + 2 = 3: the row was found by its row id.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SUM(B) FROM Loose")).toInt(), 3);
    ASSERT_TRUE(t.Append());
    t.FieldByName(QStringLiteral("A"))->SetAsString(QStringLiteral("third"));
    ASSERT_TRUE(t.Post());
    // Editing the row just appended also works, so the new row's row id is known after Post.
    ASSERT_TRUE(t.Edit());
    t.FieldByName(QStringLiteral("B"))->SetAsInteger(30);
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT B FROM Loose WHERE A = 'third'")).toInt(), 30);
}

TEST_P(DataSet, QueryEditsWriteToItsTable)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("TESTDB"));
    // The column renamed Person still writes back to Name; after Next the current row is the
    // second match, which the check below expects to be Id 2.
    q.SetSQL({QStringLiteral("SELECT Id, Name AS Person, City FROM People WHERE City LIKE 'B%' ORDER BY Id")});
    ASSERT_TRUE(q.Open());
    ASSERT_TRUE(q.CanModify());
    q.Next();
    ASSERT_TRUE(q.Edit());
    q.FieldByName(QStringLiteral("Person"))->SetAsString(QStringLiteral("Smithers"));
    ASSERT_TRUE(q.Post()) << q.LastError().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Name FROM People WHERE Id = 2")).toString(), QStringLiteral("Smithers"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Person"))->AsString(), QStringLiteral("Smithers"));
}

TEST_P(DataSet, RefreshFetchesAgainAndStaysOnTheRecord)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));
    t.SetTableName(QStringLiteral("People"));
    ASSERT_TRUE(t.Open());
    t.SetRecNo(4);
    TField* name = t.FieldByName(QStringLiteral("Name"));
    Sql({QStringLiteral("DELETE FROM People WHERE Id = 1"), QStringLiteral("UPDATE People SET Name = 'Miller' WHERE Id = 4")});
    // Refresh follows the record, not its number: the cursor was on Id 4, and once Id 1 is gone,
    // that record is third.
    ASSERT_TRUE(t.Refresh());
    EXPECT_EQ(t.RecordCount(), 5);
    EXPECT_EQ(t.RecNo(), 3);
    // The field objects survive Refresh, so a TField pointer taken earlier stays valid and shows
    // the new value.
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name")), name); // same field objects
    EXPECT_EQ(name->AsString(), QStringLiteral("Miller"));
}

TEST_P(DataSet, DataSourcesNotifyTheirLinks)
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(QStringLiteral("TESTDB"));
    t->SetTableName(QStringLiteral("People"));
    TDataSource source;
    source.SetDataSet(t.get());
    CountingLink link;
    link.SetDataSource(&source);
    EXPECT_EQ(source.LinkCount(), 1);
    // A link on a closed dataset is not Active.
    EXPECT_FALSE(link.Active());

    // Open sends exactly one ActiveChanged.
    ASSERT_TRUE(t->Open());
    EXPECT_EQ(link.active, 1);
    EXPECT_TRUE(link.Active());
    t->Next();
    EXPECT_EQ(link.scrolled, 1);
    EXPECT_EQ(link.lastDistance, 1);
    t->Last();
    EXPECT_EQ(link.lastDistance, 4);
    const int before = link.Total();
    t->Next(); // already at the end: no move, no event
    EXPECT_EQ(link.Total(), before);

    // Disabled controls hear nothing until EnableControls sends one change.
    link.Reset();
    // DisableControls nests: two calls need two EnableControls, and nothing reaches the link in
    // between, neither moves nor filter changes.
    t->DisableControls();
    t->DisableControls();
    EXPECT_TRUE(t->ControlsDisabled());
    t->First();
    t->Next();
    t->SetFilter(QStringLiteral("Age > 30"));
    t->SetFiltered(true);
    t->EnableControls();
    EXPECT_EQ(link.Total(), 0);
    // Only the EnableControls that ends the nesting sends anything, and it sends a single
    // DataSetChanged.
    t->EnableControls();
    EXPECT_EQ(link.changed, 1);
    EXPECT_EQ(link.Total(), 1);

    link.changed = 0;
    // Switching the filter off sends one DataSetChanged, and Refresh sends another.
    t->SetFiltered(false);
    EXPECT_EQ(link.changed, 1);
    EXPECT_TRUE(t->Refresh());
    EXPECT_EQ(link.changed, 2);

    // Editing through the data source.
    link.Reset();
    source.SetAutoEdit(false);
    // Without AutoEdit the data source refuses to put the dataset into edit state.
    EXPECT_FALSE(source.Edit());
    source.SetAutoEdit(true);
    ASSERT_TRUE(source.Edit());
    EXPECT_TRUE(link.Editing());
    EXPECT_EQ(link.editing, 1);
    TField* city = t->FieldByName(QStringLiteral("City"));
    // Setting a field sends RecordChanged with that field.
    city->SetAsString(QStringLiteral("Paris"));
    EXPECT_EQ(link.record, 1);
    EXPECT_EQ(link.lastField, city);
    // Post sends EditingChanged again, making 2 with the Edit, and one DataSetChanged.
    ASSERT_TRUE(t->Post());
    EXPECT_EQ(link.editing, 2);
    EXPECT_EQ(link.changed, 1);

    // A disabled data source passes nothing on and shows the dataset inactive.
    link.Reset();
    // Disabling the source sends ActiveChanged and shows the open dataset as inactive; scrolls are
    // not passed on until the source is enabled again, which sends ActiveChanged once more.
    source.SetEnabled(false);
    EXPECT_EQ(link.active, 1);
    EXPECT_EQ(source.State(), dsInactive);
    t->Next();
    EXPECT_EQ(link.scrolled, 0);
    source.SetEnabled(true);
    EXPECT_EQ(link.active, 2);

    // Close sends ActiveChanged, making the third.
    t->Close();
    EXPECT_EQ(link.active, 3);
    // The dataset goes first: the source forgets it.
    t.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
}

TEST_P(DataSet, LinksOutliveTheirDataSource)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));
    t.SetTableName(QStringLiteral("People"));
    CountingLink link;
    {
        TDataSource source;
        source.SetDataSet(&t);
        link.SetDataSource(&source);
    }
    // Destroying the source clears the link's pointer to it.
    EXPECT_EQ(link.DataSource(), nullptr);
    ASSERT_TRUE(t.Open());
    // The only ActiveChanged is the one from the detach; the later Open no longer reaches the
    // link.
    EXPECT_EQ(link.active, 1); // only the detach
}
