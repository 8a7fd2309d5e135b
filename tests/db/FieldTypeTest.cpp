/*
 * These are table-driven checks of the type mapping. Declared SQLite type texts, PostgreSQL
 * catalog type names with an optional domain, and bare PostgreSQL type numbers each go through the
 * mapping functions and must give the expected field type and size. A third test parses and prints
 * date texts in ISO form and in the English preset's day.month.year form, and checks that
 * impossible or malformed dates are refused.
 */
#include "platform/db/FieldType.h"
#include "platform/FormatSettings.h"
#include <gtest/gtest.h>

TEST(FieldType, DeclaredTypesMapToFieldTypes)
{
    struct Case {
        const char* Declared;
        // Tells the mapping whether the column is the rowid alias; only with true does INTEGER
        // give ftAutoInc, otherwise ftInteger.
        bool RowidAlias;
        TFieldType Type;
        // The bracketed length for strings, and for NUMERIC the second bracket number:
        // NUMERIC(10,2) expects 2. A type without brackets expects 0.
        int Size;
    };
    // Case and inner spaces don't matter ('int', 'varchar ( 12 )' gives 12). An empty declaration
    // gives ftUnknown rather than falling through to the affinity rules of the last two rows.
    const Case cases[] = {
        {"INTEGER", true, ftAutoInc, 0},
        {"INTEGER", false, ftInteger, 0},
        {"int", false, ftInteger, 0},
        {"MEDIUMINT", false, ftInteger, 0},
        {"BIGINT", false, ftLargeint, 0},
        {"UNSIGNED BIG INT", false, ftLargeint, 0},
        {"INT8", false, ftLargeint, 0},
        {"SMALLINT", false, ftSmallint, 0},
        {"TINYINT", false, ftSmallint, 0},
        {"VARCHAR(30)", false, ftString, 30},
        {"varchar ( 12 )", false, ftString, 12},
        {"CHARACTER VARYING(20)", false, ftString, 20},
        {"TEXT", false, ftString, 0},
        {"CHAR(2)", false, ftFixedChar, 2},
        {"NVARCHAR(8)", false, ftWideString, 8},
        {"MEMO", false, ftMemo, 0},
        {"CLOB", false, ftMemo, 0},
        {"BLOB", false, ftBlob, 0},
        {"IMAGE", false, ftGraphic, 0},
        {"PICTURE", false, ftGraphic, 0},
        {"GRAPHIC", false, ftGraphic, 0},
        {"DATETIME", false, ftDateTime, 0},
        {"TIMESTAMP", false, ftDateTime, 0},
        {"TIMESTAMP WITH TIME ZONE", false, ftDateTime, 0},
        {"DATE", false, ftDate, 0},
        {"TIME", false, ftTime, 0},
        {"BOOLEAN", false, ftBoolean, 0},
        {"REAL", false, ftFloat, 0},
        {"DOUBLE PRECISION", false, ftFloat, 0},
        {"FLOAT", false, ftFloat, 0},
        {"NUMERIC(10,2)", false, ftBCD, 2},
        {"DECIMAL", false, ftBCD, 0},
        {"CURRENCY", false, ftCurrency, 0},
        {"MONEY", false, ftCurrency, 0},
        {"UUID", false, ftGuid, 0},
        {"", false, ftUnknown, 0},
        {"POINT", false, ftInteger, 0},       // contains INT: integer affinity
        {"VARYING STUFF", false, ftFloat, 0}, // no rule applies: numeric affinity
    };
    for (const Case& c : cases) {
        // Each declared text becomes a type and size pair. The failure message prints the name of
        // the type actually produced, not its enum number.
        const TDeclaredType t = FieldTypeFromDeclared(QString::fromUtf8(c.Declared), c.RowidAlias);
        EXPECT_EQ(t.DataType, c.Type) << c.Declared << " gave " << FieldTypeName(t.DataType).toStdString();
        EXPECT_EQ(t.Size, c.Size) << c.Declared;
    }
}

// PostgreSQL's names as its catalog writes them (and as result columns name them by type), where
// SQLite's rules would read them wrongly: an interval or a point holds no integer.
TEST(FieldType, PostgresTypesMapToFieldTypes)
{
    struct Case {
        const char* Type;
        // When non-empty, the domain decides the type over the base name: 'text' with 'memo' gives
        // ftMemo, 'bytea' with 'picture' gives ftGraphic, and numeric(19,4) with 'currency' gives
        // ftCurrency with size 0. An unmatched domain such as 'postal_code' keeps the base mapping
        // and its size 10.
        const char* Domain;
        TFieldType Expected;
        int Size;
    };
    const Case cases[] = {
        {"character varying(30)", "", ftString, 30},
        {"character(2)", "", ftFixedChar, 2},
        {"numeric(10,2)", "", ftBCD, 2},
        {"timestamp(3) with time zone", "", ftDateTime, 0},
        {"time without time zone", "", ftTime, 0},
        {"double precision", "", ftFloat, 0},
        {"interval", "", ftString, 0},
        {"point", "", ftString, 0},
        {"integer[]", "", ftString, 0},
        {"jsonb", "", ftMemo, 0},
        {"text", "memo", ftMemo, 0},
        {"bytea", "picture", ftGraphic, 0},
        {"numeric(19,4)", "currency", ftCurrency, 0},
        {"character varying(10)", "postal_code", ftString, 10},
    };
    for (const Case& c : cases) {
        const TDeclaredType t = PostgresFieldType(QLatin1String(c.Type), QLatin1String(c.Domain));
        // Compared by name, so a mismatch prints readable type names on both sides.
        EXPECT_EQ(FieldTypeName(t.DataType), FieldTypeName(c.Expected)) << c.Type << " " << c.Domain;
        EXPECT_EQ(t.Size, c.Size) << c.Type;
    }
    // Computed columns of a query are known by their type's number only.
    const std::pair<int, TFieldType> oids[] = {{16, ftBoolean}, {17, ftBlob}, {20, ftLargeint}, {25, ftString},
                                               {1082, ftDate}, {1114, ftDateTime}, {1700, ftBCD}, {3802, ftMemo}};
    // Each number goes through PostgresTypeName to a type text and then through the same mapping
    // as catalog names with no domain, so both paths must agree.
    for (const auto& [oid, type] : oids)
        EXPECT_EQ(FieldTypeName(PostgresFieldType(PostgresTypeName(oid)).DataType), FieldTypeName(type)) << oid;
}

TEST(FieldType, DateTextsReadAndWritten)
{
    // Set here because this test has no fixture; the day.month.year outputs below depend on it.
    FormatSettings() = TFormatSettings::English();
    TDateTime d = 0;
    ASSERT_TRUE(ParseIsoDateTime(u"2020-01-15 09:30:00", ftDateTime, d));
    EXPECT_EQ(IsoDateTimeText(d, ftDateTime), QStringLiteral("2020-01-15 09:30:00"));
    EXPECT_EQ(FieldDateToStr(d, ftDateTime), QStringLiteral("15.01.2020 09:30:00"));
    EXPECT_EQ(FieldDateToStr(d, ftDate), QStringLiteral("15.01.2020"));
    // A 'T' separator and milliseconds are accepted; the milliseconds are kept and printed with
    // three digits as .250.
    ASSERT_TRUE(ParseIsoDateTime(u"2020-01-15T09:30:00.250", ftDateTime, d));
    EXPECT_EQ(IsoDateTimeText(d, ftDateTime), QStringLiteral("2020-01-15 09:30:00.250"));
    // The day count starts at 1899-12-30, so that date parses to exactly 0.0.
    ASSERT_TRUE(ParseIsoDateTime(u"1899-12-30", ftDate, d));
    EXPECT_EQ(d, 0.0);
    // Each is refused: a day that doesn't exist, unpadded parts, day-first order, hour 25, and
    // trailing text.
    for (const char16_t* bad : {u"2020-02-30", u"2020-1-5", u"15.01.2020", u"2020-01-15 25:00", u"2020-01-15x"})
        EXPECT_FALSE(ParseIsoDateTime(bad, ftDateTime, d)) << QString::fromUtf16(bad).toStdString();

    // The locale form accepts an unpadded day and month ('1.3.1990' is 1 March). An impossible day
    // such as 31.02 is refused, as in ISO parsing.
    ASSERT_TRUE(TryStrToFieldDate(QStringLiteral("1.3.1990"), ftDate, d));
    EXPECT_EQ(DateTimeToDate(d), QDate(1990, 3, 1));
    ASSERT_TRUE(TryStrToFieldDate(QStringLiteral("01.03.1990 10:15"), ftDateTime, d));
    EXPECT_EQ(DateTimeToQDateTime(d), QDateTime(QDate(1990, 3, 1), QTime(10, 15)));
    EXPECT_FALSE(TryStrToFieldDate(QStringLiteral("31.02.1990"), ftDate, d));
    // A time alone is read for ftTime and printed back with no date part.
    ASSERT_TRUE(TryStrToFieldDate(QStringLiteral("14:05:30"), ftTime, d));
    EXPECT_EQ(IsoDateTimeText(d, ftTime), QStringLiteral("14:05:30"));
}
