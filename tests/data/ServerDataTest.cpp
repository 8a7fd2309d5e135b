// The wrapper over a PostgreSQL server: the demo data reads, sorts, filters and groups as from
// SQLite, and a server that goes away in the middle of a walk costs one message and no data.
#include "demo/DemoDatabase.h"
#include "shell/Texts.h"
#include "tests/common/DataFixture.h"

namespace {

class Server : public DataTest {
protected:
    TTestEngine Engine() const override { return TTestEngine::PostgreSQL; }

    void WriteAliases(const QByteArray& text)
    {
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
        ini.close();
        Session().SetWorkDir(dir.path());
    }

    // A wrapper over a host table of an alias.
    std::unique_ptr<TCloneDataSource> Wrap(const QString& alias, const QString& tableName)
    {
        auto e = std::make_unique<HostEntry>();
        e->Table.Name = tableName;
        e->Table.SetDatabaseName(alias);
        e->Table.SetTableName(tableName);
        e->Source.SetDataSet(&e->Table);
        tables.push_back(std::move(e));
        return std::unique_ptr<TCloneDataSource>(TCloneDataSource::WrapTable(nullptr, &tables.back()->Source));
    }

    // Every value of a dataset as it is shown, row by row.
    static QStringList Shown(TDataSet* ds)
    {
        QStringList rows;
        for (int r = 1; r <= ds->RecordCount(); ++r) {
            QStringList row;
            for (int f = 0; f < ds->FieldCount(); ++f)
                row << ds->DisplayTextAt(r, f);
            rows << row.join(u'|');
        }
        return rows;
    }
};

// The demo data ./test loaded into the server, read beside the demo database SQLite makes.
TEST_F(Server, DemoDataReadsSortsFiltersAndGroupsAsFromSqlite)
{
    const QHash<QString, QString> server = PostgresSettings();
    WriteAliases(QStringLiteral("[SHARED]\nDriver=POSTGRES\nHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                     .arg(server.value("host"), server.value("port"), server.value("dbname"), server.value("user"))
                     .toUtf8());
    QStringList tablesThere;
    ASSERT_TRUE(Session().GetTableNames(QStringLiteral("SHARED"), tablesThere)) << Session().LastError().toStdString();
    ASSERT_EQ(tablesThere, (QStringList{"countries", "customers", "orderlines", "orders", "products"}))
        << "./test loads the demo data into the server";

    for (const char* name : {"Countries", "Customers", "Products", "Orders", "OrderLines"}) {
        SCOPED_TRACE(name);
        auto here = Wrap(QStringLiteral("DEMO"), QLatin1String(name));
        auto there = Wrap(QStringLiteral("SHARED"), QLatin1String(name));
        ASSERT_NE(here, nullptr);
        ASSERT_NE(there, nullptr);
        ASSERT_TRUE(there->DataSet->Active()) << there->DataSet->LastError().toStdString();
        TDataSet* a = here->DataSet;
        TDataSet* b = there->DataSet;
        ASSERT_EQ(a->FieldCount(), b->FieldCount());
        for (int f = 0; f < a->FieldCount(); ++f) {
            EXPECT_PRED2(SameName, a->Fields(f)->FieldName(), b->Fields(f)->FieldName());
            EXPECT_EQ(FieldTypeName(a->Fields(f)->DataType()), FieldTypeName(b->Fields(f)->DataType()))
                << a->Fields(f)->FieldName().toStdString();
        }
        EXPECT_EQ(Lower(here->IndexNames.ToQStringList()), Lower(there->IndexNames.ToQStringList()));
        EXPECT_EQ(Shown(a), Shown(b));
    }
    auto productsHere = Wrap(QStringLiteral("DEMO"), QStringLiteral("Products"));
    auto productsThere = Wrap(QStringLiteral("SHARED"), QStringLiteral("Products"));
    productsHere->MoveLast();
    productsThere->MoveLast();
    EXPECT_EQ(productsHere->DataSet->FindField(QStringLiteral("Picture"))->AsBytes(),
              productsThere->DataSet->FindField(QStringLiteral("Picture"))->AsBytes());

    // Sorted through the index the table has, filtered, and grouped by month and by text.
    auto customersHere = Wrap(QStringLiteral("DEMO"), QStringLiteral("Customers"));
    auto customersThere = Wrap(QStringLiteral("SHARED"), QStringLiteral("Customers"));
    for (TCloneDataSource* w : {customersHere.get(), customersThere.get()}) {
        w->SortByField(w->DataSet->FindField(QStringLiteral("City")));
        EXPECT_PRED2(SameName, w->Table->IndexName(), QStringLiteral("CustCity"));
        EXPECT_TRUE(w->SetFilterText(QStringLiteral("[CreditLimit] >= 10000 AND Active")));
    }
    EXPECT_EQ(Column(customersHere->DataSet, "City"), Column(customersThere->DataSet, "City"));
    EXPECT_GT(customersThere->DataSet->RecordCount(), 10);

    auto ordersHere = Wrap(QStringLiteral("DEMO"), QStringLiteral("Orders"));
    auto ordersThere = Wrap(QStringLiteral("SHARED"), QStringLiteral("Orders"));
    for (int level : {2, 3, 4}) {
        SCOPED_TRACE(level);
        SGruppenFilter d;
        d.FieldName = QStringLiteral("OrderDate");
        d.DateLevel = static_cast<quint8>(level);
        ordersHere->BuildGroups(d);
        ordersThere->BuildGroups(d);
        ASSERT_GT(ordersHere->Groups.Count(), 4);
        EXPECT_EQ(ordersHere->Groups.ToQStringList(), ordersThere->Groups.ToQStringList());
        for (int i = 0; i < ordersHere->Groups.Count(); ++i) {
            EXPECT_PRED2(SameName, ordersHere->Group(i)->Value, ordersThere->Group(i)->Value);
            ASSERT_TRUE(ordersThere->SetFilterText(ordersThere->Group(i)->Value));
            ASSERT_TRUE(ordersHere->SetFilterText(ordersHere->Group(i)->Value));
            EXPECT_EQ(ordersHere->CountRecords(), ordersThere->CountRecords()) << ordersHere->Group(i)->Caption.toStdString();
        }
        ordersHere->SetFilterText(QString());
        ordersThere->SetFilterText(QString());
    }
    SGruppenFilter byRemark;
    byRemark.FieldName = QStringLiteral("Remark");
    ordersHere->BuildGroups(byRemark);
    ordersThere->BuildGroups(byRemark);
    EXPECT_EQ(ordersHere->Groups.ToQStringList(), ordersThere->Groups.ToQStringList());

    // An own query, sorted through its ORDER BY.
    std::vector<QStringList> sorted;
    for (const char* alias : {"DEMO", "SHARED"}) {
        std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
        w->Query->SetDatabaseName(QLatin1String(alias));
        w->Query->SetSQL({QStringLiteral("SELECT OrderNo, LineNo, Quantity, Price FROM OrderLines WHERE OrderNo < 1020")});
        ASSERT_TRUE(w->SetSql(w->Query->SQL()));
        ASSERT_TRUE(w->ReopenQuery()) << w->Query->LastError().toStdString();
        ASSERT_TRUE(w->ApplyQueryOrder(QStringLiteral("QUANTITY  DESC, ORDERNO  ASC, LINENO  ASC")));
        sorted.push_back(Shown(w->DataSet));
    }
    EXPECT_EQ(sorted[0], sorted[1]);
    EXPECT_GT(sorted[0].size(), 20);
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty()) << ScriptedDialogs()->Texts().join(' ').toStdString();
}

// The wrapper walks the records it holds while the server is away; an action that needs the
// server says once why it cannot and leaves the records as they were; once the server is back,
// the next action connects again.
TEST_F(Server, AServerStoppedInTheMiddleOfAWalk)
{
    const QString unavailable = TPrivateServer::Unavailable();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    TPrivateServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    TTestDatabase own;
    ASSERT_TRUE(own.CreatePostgres(error, server.Settings())) << error.toStdString();
    own.Run({QStringLiteral("CREATE TABLE Stock (Id INTEGER PRIMARY KEY, Item VARCHAR(20), Count INTEGER)"),
             QStringLiteral("INSERT INTO Stock VALUES (1, 'bolts', 40), (2, 'nuts', 10), (3, 'screws', 30), (4, 'nails', 20)")});
    WriteAliases(own.AliasEntry(QStringLiteral("STORE")));

    std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
    w->Query->SetDatabaseName(QStringLiteral("STORE"));
    w->Query->SetSQL({QStringLiteral("SELECT Id, Item, Count FROM Stock ORDER BY Id")});
    ASSERT_TRUE(w->SetSql(w->Query->SQL()));
    ASSERT_TRUE(w->ReopenQuery()) << w->Query->LastError().toStdString();
    w->MoveFirst();
    w->MoveNext();
    ASSERT_TRUE(server.Stop());

    QStringList walked;
    for (; !w->DataSet->Eof(); w->MoveNext())
        walked << w->DataSet->FindField(QStringLiteral("Item"))->AsString();
    EXPECT_EQ(walked, (QStringList{"nuts", "screws", "nails"}));
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty());

    // Sorting would reopen the query: one message, and the query as it was.
    const QStringList sql = w->Query->SQL();
    w->SortByField(w->DataSet->FindField(QStringLiteral("Count")));
    ASSERT_EQ(ScriptedDialogs()->Texts().size(), 1);
    EXPECT_TRUE(ScriptedDialogs()->LastText().startsWith(Texts(640).arg(QString())));
    EXPECT_TRUE(ScriptedDialogs()->LastText().contains(QStringLiteral("STORE")));
    EXPECT_TRUE(w->Query->Active());
    EXPECT_EQ(w->Query->SQL(), sql);
    EXPECT_EQ(Column(w->DataSet, "Item"), (QStringList{"bolts", "nuts", "screws", "nails"}));
    ScriptedDialogs()->Reset();

    // A filter works on the records held, and the user learns that they could not be read again.
    EXPECT_TRUE(w->SetFilterText(QStringLiteral("Count >= 30")));
    EXPECT_EQ(Column(w->DataSet, "Item"), (QStringList{"bolts", "screws"}));
    ASSERT_EQ(ScriptedDialogs()->Texts().size(), 1);
    EXPECT_TRUE(ScriptedDialogs()->LastText().startsWith(Texts(641).arg(QString())));
    ScriptedDialogs()->Reset();

    // The server is back: the same sort connects again.
    ASSERT_TRUE(server.StartAgain());
    w->SortByField(w->DataSet->FindField(QStringLiteral("Count")));
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty()) << ScriptedDialogs()->LastText().toStdString();
    EXPECT_EQ(Column(w->DataSet, "Item"), (QStringList{"screws", "bolts"}));
    w.reset();
    Session().CloseDatabases();
    own.Drop();
}

} // namespace
