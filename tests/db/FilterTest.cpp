/*
 * These tests run filter expressions against the six People rows on each engine, through an open
 * TTable with filtering switched on. Every case sets the options and then the text, and counts the
 * rows twice: by RecordCount and by walking First to Eof, so count and navigation must agree.
 * Further tests cover numbers under a comma decimal separator, refused texts that leave the
 * previous filter in force, a filter set on a closed table, and deleting a row under a filter.
 */
#include "DbFixture.h"
#include "platform/db/Table.h"

namespace {
struct FilterCase {
    const char* Expr;
    int Rows;
    // Defaults to no options, so most cases compare case-sensitively with '*' as a wildcard.
    TFilterOptions Options = {};
};
} // namespace

class Filter : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // The base SetUp may skip the case, for example on PostgreSQL; returning here means
        // nothing is opened for a skipped case.
        if (IsSkipped())
            return;
        table.SetDatabaseName(QStringLiteral("TESTDB"));
        table.SetTableName(QStringLiteral("People"));
        ASSERT_TRUE(table.Open()) << table.LastError().toStdString();
        // Filtering is switched on once; the tests then only change the text and options.
        ASSERT_TRUE(table.SetFiltered(true));
    }
    TTable table;
};
INSTANTIATE_TEST_SUITE_P(Engines, Filter, KIVO_ALL_ENGINES);

TEST_P(Filter, ExpressionsSelectRows)
{
    const TFilterOptions ci = foCaseInsensitive;
    const TFilterOptions exact = foNoPartialCompare;
    // Worked counts: 'Age > Id' gives 5 because every known age exceeds its id and the null age
    // counts nowhere. 'Salary > 4000 and not (Age > 40)' keeps Smith (4200.5, 34) and Brown (4700,
    // 39) but not smithers (51). '[Zip Code] > '1'' gives 5 because all zips but the null one sort
    // above '1'. 'Joined > '2021-01-01'' shows that ISO text is accepted beside the day.month.year
    // form.
    const FilterCase cases[] = {
        {"", 6},
        {"   ", 6},
        {"City = 'Berlin'", 1},
        {"[City] ='berlin'", 1},
        {"city='Berlin' or CITY = 'berlin'", 2},
        {"City = 'berlin'", 2, ci},
        {"City <> 'berlin'", 4, ci},
        {"City = 'Ber*'", 2},            // Berlin, Bern
        {"City = 'ber*'", 3, ci},        // and berlin
        {"City = 'Ber*'", 0, exact},     // '*' is a plain character then
        {"City <> 'Ber*'", 4},
        {"Name = 'Smith*'", 1},
        {"Name = 'SMITH*'", 2, ci},
        {"City = 'München'", 1},
        {"City = 'MÜNCHEN'", 1, ci},
        {"City < 'C'", 2},               // Berlin, Bern (lower case sorts after)
        {"City >= 'London' AND City <= 'München'", 2},
        {"Name = 'O''Hara'", 1},
        {"[Zip Code] = '10115'", 1},
        {"[Zip Code] > '1'", 5},
        {"Age > 40", 2},
        {"Age >= 34 AND Age <= 45", 3},
        {"Age < 30 OR Salary > 5000", 2},
        {"Age <> 34", 4},                // nulls never compare
        {"Age = NULL", 1},
        {"Age IS NULL", 1},
        {"Salary IS NOT NULL", 5},
        {"Salary = 4200.5", 1},
        {"Salary > 4000 and not (Age > 40)", 2},
        {"(City = 'London' or City = 'Dublin') and Age is null", 1},
        {"((Age > 30))", 4},
        {"Age > Id", 5},
        {"Active", 4},
        {"NOT Active", 2},
        {"Active = False", 2},
        {"[Active] =True", 4},
        {"Born < '01.01.1980'", 2},
        {"Born = 01.03.1990", 1},        // the designer writes non-text values bare
        {"Born = '1.3.1990'", 1},
        {"Joined >= '01.01.2020'", 3},
        {"Joined >=  '01.01.2019' AND Joined <   '01.01.2020'", 1},
        {"Joined = '15.01.2020 09:30:00'", 1},
        {"Joined > '2021-01-01'", 2},
        {"'a' = 'a'", 6},
    };
    for (const FilterCase& c : cases) {
        // The options are set afresh for each case, so ci or exact never carries over to the next
        // case.
        ASSERT_TRUE(table.SetFilterOptions(c.Options));
        ASSERT_TRUE(table.SetFilter(QString::fromUtf8(c.Expr))) << c.Expr << ": " << table.LastError().toStdString();
        EXPECT_EQ(table.RecordCount(), c.Rows) << c.Expr;
        int walked = 0;
        // Walking confirms that navigation visits exactly the rows the count reports.
        for (table.First(); !table.Eof(); table.Next())
            ++walked;
        EXPECT_EQ(walked, c.Rows) << c.Expr;
    }
}

TEST_P(Filter, NumbersFollowTheDecimalSeparator)
{
    // With ',' as separator, '4200,5' reads as a number. 'Salary < 3900.5' still gives 2 (3900.25
    // and 2800), so a point is accepted as well.
    FormatSettings().DecimalSeparator = ',';
    ASSERT_TRUE(table.SetFilter(QStringLiteral("[Salary] =4200,5")));
    EXPECT_EQ(table.RecordCount(), 1);
    ASSERT_TRUE(table.SetFilter(QStringLiteral("Salary < 3900.5")));
    EXPECT_EQ(table.RecordCount(), 2);
}

TEST_P(Filter, BadTextsAreRefusedAndThePreviousFilterStays)
{
    ASSERT_TRUE(table.SetFilter(QStringLiteral("City = 'Berlin'")));
    ASSERT_EQ(table.RecordCount(), 1);
    const char* const bad[] = {
        "City =",
        "City = 'Berlin",
        "Nope = 1",
        "[Nope] = 'x'",
        "Nope",
        "[City = 'x'",
        "(Age > 1",
        "Age > 1)",
        "Age > 'abc'",
        "Born > 'not a date'",
        "Active = maybe",
        "Age >",
        "AND Age > 1",
        "Age > 1 AND",
        "Age > 1 Age < 3",
        "Photo = 'x'",
        "Age > NULL",
        "City = Age",
        "Name",
        "Age ! 3",
    };
    // Each refused text must leave an error message, the old filter text and the old row count, so
    // a failed SetFilter changes nothing visible.
    for (const char* text : bad) {
        EXPECT_FALSE(table.SetFilter(QLatin1String(text))) << text;
        EXPECT_FALSE(table.LastError().isEmpty()) << text;
        EXPECT_EQ(table.Filter(), QStringLiteral("City = 'Berlin'")) << text;
        EXPECT_EQ(table.RecordCount(), 1) << text;
    }
    // Unbalanced deep nesting is refused, and so is a well-formed chain of 3001 terms, so very
    // large texts are rejected rather than evaluated.
    EXPECT_FALSE(table.SetFilter(QString(5000, u'(')));
    EXPECT_FALSE(table.SetFilter(QStringLiteral("Age > 1 AND ").repeated(3000) + QStringLiteral("Age > 1")));
}

TEST_P(Filter, SetWhileClosedAppliesOnOpen)
{
    table.Close();
    EXPECT_FALSE(table.SetFilter(QStringLiteral("City = ")));  // syntax is checked at once
    ASSERT_TRUE(table.SetFilter(QStringLiteral("Nope = 1")));  // names only when open
    // Open fails on the unknown name and the table stays closed; the filter text is still kept.
    EXPECT_FALSE(table.Open());
    EXPECT_EQ(table.LastError(), QStringLiteral("Field 'Nope' not found"));
    EXPECT_FALSE(table.Active());
    // A valid filter replaces the bad one while the table is closed, and Open then applies it.
    ASSERT_TRUE(table.SetFilter(QStringLiteral("Age > 40")));
    ASSERT_TRUE(table.Open());
    EXPECT_EQ(table.RecordCount(), 2);
    ASSERT_TRUE(table.SetFiltered(false));
    EXPECT_EQ(table.RecordCount(), 6);
    // After unfiltering, the cursor is on the first of all six rows.
    EXPECT_EQ(table.RecNo(), 1);
}

TEST_P(Filter, RowsAddedOrRemovedUnderAFilter)
{
    // Age > 40 keeps smithers (51) and Müller (45); deleting the last of them leaves 1 row under
    // the filter and 5 in all.
    ASSERT_TRUE(table.SetFilter(QStringLiteral("Age > 40")));
    ASSERT_EQ(table.RecordCount(), 2);
    table.Last();
    ASSERT_TRUE(table.Delete());
    EXPECT_EQ(table.RecordCount(), 1);
    ASSERT_TRUE(table.SetFiltered(false));
    EXPECT_EQ(table.RecordCount(), 5);
}
