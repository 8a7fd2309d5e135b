// The group-break test of a grid column over a real SQLite table: date levels compare calendar
// periods, other fields compare values, and the column remembers what it saw.
#include "grids/RowColPanel.h"
#include "tests/common/DataFixture.h"
#include <string>

namespace {

class GroupBreak : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        RunSql(dir.filePath(QStringLiteral("data.sqlite")), {
            QStringLiteral("CREATE TABLE DAYS (ID INTEGER PRIMARY KEY, D DATETIME, T VARCHAR(10))"),
            QStringLiteral("INSERT INTO DAYS VALUES (1, '2002-03-05 10:00:00', 'a')"),
            QStringLiteral("INSERT INTO DAYS VALUES (2, '2002-03-20 11:00:00', 'a')"),
            QStringLiteral("INSERT INTO DAYS VALUES (3, '2003-03-01 09:00:00', 'b')"),
            QStringLiteral("INSERT INTO DAYS VALUES (4, '2003-05-10 09:00:00', 'b')"),
            QStringLiteral("INSERT INTO DAYS VALUES (5, '2003-06-10 09:00:00', 'b')"),
            QStringLiteral("INSERT INTO DAYS VALUES (6, '2004-12-31 09:00:00', 'c')"),
            QStringLiteral("INSERT INTO DAYS VALUES (7, '2005-01-01 09:00:00', 'c')"),
            QStringLiteral("INSERT INTO DAYS VALUES (8, '2005-01-03 09:00:00', 'c')"),
            QStringLiteral("INSERT INTO DAYS VALUES (9, '2006-01-02 09:00:00', 'd')"),
        });
        source = MakeOwnQuery({QStringLiteral("SELECT ID, D, T FROM DAYS ORDER BY ID")});
    }
    void TearDown() override
    {
        source.reset();
        DataTest::TearDown();
    }

    // The breaks the column reports walking the records from the second on.
    std::string Breaks(const QString& fieldName, int level, bool groupBreak = true)
    {
        TRoWColPanel column(nullptr, window.get(), true);
        column.BindDataSource(source.get());
        column.BindField(source->DataSet->FindField(fieldName));
        column.GroupBreak = groupBreak;
        column.SetModeA(static_cast<quint8>(level));
        TDataSet* ds = source->DataSet;
        ds->First();
        column.RememberGroupValue();
        std::string out;
        for (ds->Next(); !ds->Eof(); ds->Next())
            out += column.TestGroupBreak() ? 'Y' : '.';
        ds->First();
        return out;
    }

    std::unique_ptr<TCloneDataSource> source;
};

TEST_F(GroupBreak, DateLevelsBreakWhenTheirCalendarPeriodChanges)
{
    ASSERT_EQ(source->DataSet->FindField(QStringLiteral("D"))->DataType(), ftDateTime);
    struct Case {
        int level;
        const char* breaks; // for the records 2 to 9
    };
    // March 2002 and March 2003 are two months; 31 Dec 2004 and 1 Jan 2005 share ISO week 53 of
    // 2004; the first weeks of 2005 and 2006 are two weeks.
    const Case cases[] = {
        {1, ".Y..YY.Y"}, // year
        {2, ".YY.YY.Y"}, // quarter
        {3, ".YYYYY.Y"}, // month
        {4, "YYYYY.YY"}, // week
        {5, "YYYYYYYY"}, // day
        {0, "YYYYYYYY"}, // the value itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(Breaks(QStringLiteral("D"), c.level), c.breaks) << "level " << c.level;
}

TEST_F(GroupBreak, OtherFieldsBreakOnAnotherValueAndOnlyMarkedColumnsBreak)
{
    EXPECT_EQ(Breaks(QStringLiteral("T"), 3), ".Y..Y..Y");
    EXPECT_EQ(Breaks(QStringLiteral("T"), 3, false), "........");

    // The date parts of the last value, kept for the report's texts.
    TRoWColPanel column(nullptr, window.get(), true);
    column.BindDataSource(source.get());
    column.BindField(source->DataSet->FindField(QStringLiteral("D")));
    column.GroupBreak = true;
    column.SetModeA(4);
    source->DataSet->First();
    column.RememberGroupValue();
    EXPECT_EQ(column.BreakDateLast.Year, 2002);
    EXPECT_EQ(column.BreakDateLast.Month, 3);
    source->DataSet->Next();
    EXPECT_TRUE(column.TestGroupBreak());
    EXPECT_EQ(column.BreakDateNow.Week, 12);
    EXPECT_EQ(column.BreakDateLast.Week, 12);
    EXPECT_EQ(column.BreakDateLast.Month, 3);

    // A row panel or a column without a field never breaks.
    TRoWColPanel unbound(nullptr, window.get(), true);
    unbound.GroupBreak = true;
    EXPECT_FALSE(unbound.TestGroupBreak());
}

} // namespace
