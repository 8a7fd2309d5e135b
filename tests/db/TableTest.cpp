/*
 * Tests TTable on every engine the suite is instantiated with: index definitions read from the
 * database, indexes added and dropped through the table, record order following the chosen index
 * or field list, and settings that may change only while the table is closed. Each test starts
 * from the People table of TESTDB set up by the fixture, and indexes made with Sql or AddIndex are
 * seen by a second TTable opened on the same table.
 */
#include "DbFixture.h"
#include "platform/db/Table.h"

namespace {
QStringList Values(TDataSet& ds, const char* field)
{
    QStringList values;
    // Walks the whole dataset from First, so the cursor is left at Eof and the next Values call
    // starts over.
    for (ds.First(); !ds.Eof(); ds.Next())
        values << ds.FieldByName(QLatin1String(field))->AsString();
    return values;
}

// Name, fields and options of each index, names in lower case (see SameName).
QStringList DefsText(const TTable& t)
{
    QStringList out;
    for (const TIndexDef& d : t.IndexDefs())
        out << QStringLiteral("%1|%2|%3").arg(d.Name.toLower(), d.Fields.toLower()).arg(d.Options.toInt());
    return out;
}
} // namespace

class Table : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        table.SetDatabaseName(QStringLiteral("TESTDB"));
        table.SetTableName(QStringLiteral("People"));
    }
    TTable table;
};
INSTANTIATE_TEST_SUITE_P(Engines, Table, KIVO_ALL_ENGINES);

TEST_P(Table, IndexesAreListedCreatedAndDeleted)
{
    Sql({QStringLiteral("CREATE INDEX ByAge ON People (Age DESC)"),
         QStringLiteral("CREATE UNIQUE INDEX ByZip ON People (\"Zip Code\" COLLATE NOCASE)"),
         QStringLiteral("CREATE INDEX Calc ON People ((Age + 1))")});
    // The expected list starts with the primary index, with an empty name on field id, and holds
    // no entry for the expression index Calc.
    ASSERT_TRUE(table.UpdateIndexDefs()) << table.LastError().toStdString();
    EXPECT_TRUE(table.SupportsIndexes());
    EXPECT_EQ(DefsText(table), (QStringList{QStringLiteral("|id|3"), QStringLiteral("byage|age|4"),
                                            QStringLiteral("byzip|zip code|10")}));

    ASSERT_TRUE(table.AddIndex(QStringLiteral("NAME;CITY"), QStringLiteral("Name;City"))) << table.LastError().toStdString();
    // A double quote in the name checks that index names are quoted when the index is created.
    ASSERT_TRUE(table.AddIndex(QStringLiteral("it\"s"), QStringLiteral("City"), ixDescending | ixCaseInsensitive));
    QStringList names;
    table.GetIndexNames(names);
    EXPECT_EQ(Lower(names), (QStringList{QStringLiteral("byage"), QStringLiteral("byzip"), QStringLiteral("name;city"),
                                         QStringLiteral("it\"s")}));
    // Position 3, because the primary index is at 0 and the two indexes made by Sql come first.
    EXPECT_PRED2(SameName, table.IndexDefs()[3].Fields, QStringLiteral("Name;City"));
    EXPECT_EQ(table.IndexDefs()[4].Options, ixDescending | ixCaseInsensitive);

    EXPECT_FALSE(table.AddIndex(QStringLiteral("ByAge"), QStringLiteral("City")));  // name taken
    EXPECT_FALSE(table.AddIndex(QStringLiteral("Bad"), QStringLiteral("NoSuchField")));
    // An empty name stands for the primary index, as the DeleteIndex call below shows, so it
    // cannot be used for a new index.
    EXPECT_FALSE(table.AddIndex(QString(), QStringLiteral("City")));
    EXPECT_FALSE(table.AddIndex(QStringLiteral("Pk"), QStringLiteral("City"), ixPrimary));
    EXPECT_EQ(table.IndexDefs().size(), 5u);

    // Indexes stay with the table.
    TTable other;
    other.SetDatabaseName(QStringLiteral("TESTDB"));
    other.SetTableName(QStringLiteral("People"));
    // Open reads the index definitions afresh, so this count comes from the database, not from the
    // first TTable.
    ASSERT_TRUE(other.Open());
    EXPECT_EQ(other.IndexDefs().size(), 5u);

    ASSERT_TRUE(table.DeleteIndex(QStringLiteral("name;city"))) << table.LastError().toStdString();
    // The lower-case call above found the index made as "NAME;CITY", so names match regardless of
    // case; the repeat fails because the index is gone.
    EXPECT_FALSE(table.DeleteIndex(QStringLiteral("NAME;CITY")));
    EXPECT_FALSE(table.DeleteIndex(QString())); // the primary index
    EXPECT_EQ(table.IndexDefs().size(), 4u);
}

TEST_P(Table, OrderFollowsTheCurrentIndex)
{
    ASSERT_TRUE(table.AddIndex(QStringLiteral("ByCity"), QStringLiteral("City;Name")));
    ASSERT_TRUE(table.AddIndex(QStringLiteral("CityNoCase"), QStringLiteral("City"), ixCaseInsensitive | ixDescending));
    ASSERT_TRUE(table.Open());
    // With no index chosen, records come in primary-key order.
    EXPECT_EQ(Values(table, "Id"), QString("1 2 3 4 5 6").split(u' '));

    ASSERT_TRUE(table.SetIndexName(QStringLiteral("bycity")));
    EXPECT_EQ(table.IndexName(), QStringLiteral("ByCity"));
    // Case-sensitive order sorts "berlin" after all the capitalised names.
    EXPECT_EQ(Values(table, "City"), QString("Berlin Bern Dublin London München berlin").split(u' '));
    ASSERT_TRUE(table.SetIndexName(QStringLiteral("CityNoCase")));
    EXPECT_EQ(Values(table, "City").mid(0, 3), QString("München London Dublin").split(u' '));

    EXPECT_FALSE(table.SetIndexName(QStringLiteral("Nope")));
    EXPECT_EQ(table.LastError(), QStringLiteral("Index 'Nope' not found"));
    EXPECT_EQ(table.IndexName(), QStringLiteral("CityNoCase"));
    // The current index cannot be dropped.
    EXPECT_FALSE(table.DeleteIndex(QStringLiteral("CityNoCase"))); // in use

    ASSERT_TRUE(table.SetIndexFieldNames(QStringLiteral("Salary;Name")));
    // Choosing fields clears the index name, and choosing a name replaces the field list.
    EXPECT_EQ(table.IndexName(), QString());
    EXPECT_EQ(Values(table, "Name").first(), QStringLiteral("Müller")); // null salary first
    EXPECT_EQ(Values(table, "Name").last(), QStringLiteral("smithers"));
    EXPECT_FALSE(table.SetIndexFieldNames(QStringLiteral("Nope")));
    // A failed call leaves the previous field list in place.
    EXPECT_EQ(table.IndexFieldNames(), QStringLiteral("Salary;Name"));

    ASSERT_TRUE(table.SetIndexName(QString()));
    EXPECT_EQ(Values(table, "Id").first(), QStringLiteral("1"));

    // Set while closed, used at the next open.
    table.Close();
    ASSERT_TRUE(table.SetIndexName(QStringLiteral("ByCity")));
    // While closed, a name is still checked against the index definitions already loaded.
    EXPECT_FALSE(table.SetIndexName(QStringLiteral("Gone")));
    ASSERT_TRUE(table.Open());
    EXPECT_EQ(table.FieldByName(QStringLiteral("City"))->AsString(), QStringLiteral("Berlin"));
    table.Close();
    ASSERT_TRUE(table.DeleteIndex(QStringLiteral("ByCity")));
    // Dropping the index chosen while closed also clears IndexName.
    EXPECT_EQ(table.IndexName(), QString());
    ASSERT_TRUE(table.Open());
}

TEST_P(Table, ClosedOnlySettingsAndMissingTables)
{
    ASSERT_TRUE(table.SetExclusive(true));
    ASSERT_TRUE(table.Open()) << table.LastError().toStdString(); // the engine has no exclusive mode; it opens
    EXPECT_TRUE(table.Exclusive());
    // While open, neither Exclusive nor the table or database name can be changed.
    EXPECT_FALSE(table.SetExclusive(false));
    EXPECT_FALSE(table.SetTableName(QStringLiteral("Other")));
    EXPECT_FALSE(table.SetDatabaseName(QStringLiteral("DEMO")));
    table.Close();
    ASSERT_TRUE(table.SetExclusive(false));

    ASSERT_TRUE(table.SetTableName(QStringLiteral("Missing")));
    EXPECT_FALSE(table.Open());
    EXPECT_EQ(table.LastError(), QStringLiteral("Table 'Missing' does not exist"));
    // UpdateIndexDefs fails as well when the table is missing.
    EXPECT_FALSE(table.UpdateIndexDefs());

    // A view can be read but not changed.
    Sql({QStringLiteral("CREATE VIEW Adults AS SELECT Name, Age FROM People WHERE Age >= 40")});
    ASSERT_TRUE(table.SetTableName(QStringLiteral("Adults")));
    ASSERT_TRUE(table.Open()) << table.LastError().toStdString();
    // Only the People rows with Age of 40 or more appear through the view.
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_FALSE(table.CanModify());
    EXPECT_FALSE(table.Edit());
}
