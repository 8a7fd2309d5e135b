// What only a PostgreSQL server has: its own column types, aliases whose password comes from the
// server's usual sources, and a server that goes away and comes back.
#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include <QFileInfo>

namespace {

class Postgres : public DbTest {
protected:
    // Fixed to PostgreSQL, so DbTest's SetUp runs its server check and builds the People database
    // on the server.
    TTestEngine Engine() const override { return TTestEngine::PostgreSQL; }

    // Replaces the fixture's alias file with the given text and points the session at the
    // directory again, so later lookups read these aliases.
    void WriteAliases(const QByteArray& text)
    {
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
        ini.close();
        Session().SetWorkDir(dir.path());
    }
};

TEST_F(Postgres, ColumnTypesMapToFieldTypes)
{
    // The kinds table holds one column of each kind the mapping must handle, including an enum, an
    // array, an interval and columns typed memo, image and currency. 'loose' has no primary key.
    Sql({QStringLiteral("CREATE TYPE mood AS ENUM ('calm', 'cross')"),
         QStringLiteral("CREATE TABLE kinds (k bigserial PRIMARY KEY, n numeric(10,2), n0 numeric, ts timestamp, "
                        "tz timestamptz, d date, t time, b bytea, x text, v varchar(12), c char(3), f boolean, "
                        "s smallint, i integer, big bigint, r float4, dp double precision, u uuid, j jsonb, "
                        "span interval, m mood, list integer[], notes memo, pic image, price currency)"),
         QStringLiteral("INSERT INTO kinds (n, n0, ts, tz, d, t, b, x, v, c, f, s, i, big, r, dp, u, j, span, m, list, "
                        "notes, pic, price) VALUES (1234.5, 0.125, '2002-07-15 10:20:30', '2002-07-15 10:20:30', "
                        "'2002-07-15', '14:05:30', '\\x0102ff', 'any text', 'short', 'ab', true, -7, 70000, "
                        "9000000000, 1.5, 2.25, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{\"a\": 1}', '1 day', "
                        "'cross', '{1,2}', 'long text', '\\x89504e47', 19.99)"),
         QStringLiteral("CREATE TABLE loose (a text, b integer)"), QStringLiteral("INSERT INTO loose VALUES ('x', 1)")});
    TTable t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));
    // Given in capitals: the table was created unquoted, so the server stores its name in lower
    // case, and Open must still find it.
    t.SetTableName(QStringLiteral("KINDS"));
    ASSERT_TRUE(t.Open()) << t.LastError().toStdString();
    struct Case {
        const char* Field;
        TFieldType Type;
        int Size;
        // Null for binary columns, whose values are checked separately below.
        const char* Text;
    };
    // Worked cases: bigserial gives ftLargeint with the first number 1; char(3) holding 'ab' reads
    // back padded as 'ab '; numeric without precision gives size 0; the enum, interval and array
    // fall back to strings showing the server's own text.
    const Case cases[] = {
        {"k", ftLargeint, 0, "1"},
        {"n", ftBCD, 2, "1234.5"},
        {"n0", ftBCD, 0, "0.125"},
        {"ts", ftDateTime, 0, "15.07.2002 10:20:30"},
        {"tz", ftDateTime, 0, "15.07.2002 10:20:30"}, // written and shown in this machine's time zone
        {"d", ftDate, 0, "15.07.2002"},
        {"t", ftTime, 0, "14:05:30"},
        {"b", ftBlob, 0, nullptr},
        {"x", ftString, 0, "any text"},
        {"v", ftString, 12, "short"},
        {"c", ftFixedChar, 3, "ab "},
        {"f", ftBoolean, 0, "True"},
        {"s", ftSmallint, 0, "-7"},
        {"i", ftInteger, 0, "70000"},
        {"big", ftLargeint, 0, "9000000000"},
        {"r", ftFloat, 0, "1.5"},
        {"dp", ftFloat, 0, "2.25"},
        {"u", ftGuid, 0, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
        {"j", ftMemo, 0, "{\"a\": 1}"},
        {"span", ftString, 0, "1 day"},
        {"m", ftString, 0, "cross"},
        {"list", ftString, 0, "{1,2}"},
        {"notes", ftMemo, 0, "long text"},
        {"pic", ftGraphic, 0, nullptr},
        {"price", ftCurrency, 0, "19.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        TField* f = t.FieldByName(QLatin1String(c.Field));
        ASSERT_NE(f, nullptr);
        // Compared by name, so a mismatch prints readable types.
        EXPECT_EQ(FieldTypeName(f->DataType()), FieldTypeName(c.Type));
        EXPECT_EQ(f->Size(), c.Size);
        if (c.Text) {
            EXPECT_EQ(f->AsString(), QString::fromUtf8(c.Text));
        }
    }
    // The bytea value arrives as raw bytes, not as the server's hex text.
    EXPECT_EQ(t.FieldByName(QStringLiteral("b"))->AsBytes(), QByteArray("\x01\x02\xff", 3));
    // A graphic field displays a placeholder instead of its bytes.
    EXPECT_EQ(t.FieldByName(QStringLiteral("pic"))->DisplayText(), QStringLiteral("(GRAPHIC)"));

    // Every kind of value goes back unchanged through an edit of another field, and the edited
    // ones arrive as typed.
    ASSERT_TRUE(t.CanModify());
    // Only ts, d, n, f and b change. The count query also checks the untouched x, so every other
    // value must be written back unchanged. The date 29.02.2000 is a valid leap day.
    ASSERT_TRUE(t.Edit());
    ASSERT_TRUE(t.FieldByName(QStringLiteral("ts"))->SetAsString(QStringLiteral("31.12.1999 23:59:58")));
    ASSERT_TRUE(t.FieldByName(QStringLiteral("d"))->SetAsString(QStringLiteral("29.02.2000")));
    ASSERT_TRUE(t.FieldByName(QStringLiteral("n"))->SetAsFloat(0.75));
    ASSERT_TRUE(t.FieldByName(QStringLiteral("f"))->SetAsBoolean(false));
    ASSERT_TRUE(t.FieldByName(QStringLiteral("b"))->SetValue(QByteArray("\x00\x7f", 2)));
    ASSERT_TRUE(t.Post()) << t.LastError().toStdString();
    // The query counts 1 only if every edited value arrived with its type. A failed query gives an
    // invalid value and so 0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM kinds WHERE ts = '1999-12-31 23:59:58' AND d = '2000-02-29' "
                                    "AND n = 0.75 AND NOT f AND b = '\\x007f' AND x = 'any text'")).toInt(), 1);
    // Only x is set, and k is left to the bigserial. The first row took 1, so the new record must
    // show 2 after Post.
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.FieldByName(QStringLiteral("x"))->SetAsString(QStringLiteral("second")));
    ASSERT_TRUE(t.Post()) << t.LastError().toStdString();
    EXPECT_EQ(t.FieldByName(QStringLiteral("k"))->AsInteger(), 2); // numbered by the server

    // A table without a key cannot be written back: a row has nothing that finds it again.
    TTable loose;
    loose.SetDatabaseName(QStringLiteral("TESTDB"));
    loose.SetTableName(QStringLiteral("loose"));
    ASSERT_TRUE(loose.Open()) << loose.LastError().toStdString();
    EXPECT_FALSE(loose.CanModify());
}

TEST_F(Postgres, TableNamesAreFoundWhateverTheirCase)
{
    // Names that differ only in case (twin and Twin, Pair and PAIR), one mixed-case name and one
    // with a space.
    Sql({QStringLiteral("CREATE TABLE \"MixedCase\" (\"Key\" integer PRIMARY KEY, \"Label\" text)"),
         QStringLiteral("INSERT INTO \"MixedCase\" VALUES (1, 'one')"),
         QStringLiteral("CREATE TABLE twin (k integer PRIMARY KEY)"), QStringLiteral("CREATE TABLE \"Twin\" (k integer PRIMARY KEY)"),
         QStringLiteral("CREATE TABLE \"Pair\" (k integer PRIMARY KEY)"), QStringLiteral("CREATE TABLE \"PAIR\" (k integer PRIMARY KEY)"),
         QStringLiteral("CREATE TABLE \"odd name\" (k integer PRIMARY KEY)")});
    QStringList tables;
    ASSERT_TRUE(Session().GetTableNames(QStringLiteral("TESTDB"), tables));
    tables.sort();
    // sort() compares case-sensitively, so upper-case initials come first: 'PAIR' before 'Pair'
    // and 'Twin' before 'odd name'.
    EXPECT_EQ(tables, (QStringList{"MixedCase", "PAIR", "Pair", "Twin", "odd name", "people", "twin"}));
    // As written, else as SQL reads it, else the one name that differs only in case.
    struct Case {
        const char* Name;
        const char* Found;
    };
    // 'TWIN' has no exact match and folds to 'twin'. 'mixedcase' matches nothing exactly or
    // folded, and 'MixedCase' is the only name differing from it only in case. 'pair' fails
    // because both 'Pair' and 'PAIR' differ from it only in case. A quoted name is taken as
    // written.
    const Case cases[] = {{"MixedCase", "MixedCase"}, {"mixedcase", "MixedCase"}, {"\"MixedCase\"", "MixedCase"},
                          {"odd name", "odd name"}, {"PEOPLE", "people"}, {"twin", "twin"}, {"Twin", "Twin"},
                          {"TWIN", "twin"}, {"Pair", "Pair"}, {"pair", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTable t;
        t.SetDatabaseName(QStringLiteral("TESTDB"));
        t.SetTableName(QLatin1String(c.Name));
        ASSERT_EQ(t.Open(), c.Found != nullptr) << t.LastError().toStdString();
        if (c.Found)
            EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(c.Found))).toInt(), t.RecordCount());
        else
            EXPECT_EQ(t.LastError(), QStringLiteral("Table 'pair' does not exist"));
    }
    TTable t;
    t.SetDatabaseName(QStringLiteral("TESTDB"));

    // Written back under the names the server gave.
    t.SetTableName(QStringLiteral("mixedcase"));
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.SetIndexFieldNames(QStringLiteral("LABEL")));
    ASSERT_TRUE(t.Edit());
    ASSERT_TRUE(t.FieldByName(QStringLiteral("label"))->SetAsString(QStringLiteral("uno")));
    ASSERT_TRUE(t.Post()) << t.LastError().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Label\" FROM \"MixedCase\"")).toString(), QStringLiteral("uno"));
    ASSERT_TRUE(t.AddIndex(QStringLiteral("ByLabel"), QStringLiteral("label")));
    EXPECT_EQ(t.IndexDefs().back().Fields, QStringLiteral("Label"));
}

// The password is never in an alias: the client library takes it from the password file
// (PGPASSFILE) or PGPASSWORD, as every client of the server does.
TEST_F(Postgres, PasswordsComeFromTheServersUsualSources)
{
    const QHash<QString, QString> server = PostgresSettings();
    // SHARED reaches the test server with a wrong Password entry. GONE points at port 1 on the
    // local host.
    const QByteArray alias = QStringLiteral("[SHARED]\nDriver=POSTGRES\nHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n"
                                            "Password=wrong\n[GONE]\nDriver=POSTGRES\nHost=127.0.0.1\nPort=1\n"
                                            "Database=x\nUser=y\n")
                                 .arg(server.value("host"), server.value("port"), server.value("dbname"), server.value("user"))
                                 .toUtf8();
    WriteAliases(alias);
    // The open succeeds despite the wrong entry, and the connection holds no password, so the
    // entry is not used.
    EXPECT_TRUE(Session().Database(QStringLiteral("SHARED")).isOpen()) << Session().LastError().toStdString();
    EXPECT_TRUE(Session().Database(QStringLiteral("SHARED")).password().isEmpty());
    Session().CloseDatabases();

    // The password file's password through the environment instead.
    QFile passFile(qEnvironmentVariable("PGPASSFILE"));
    ASSERT_TRUE(passFile.open(QIODevice::ReadOnly)) << "./test writes the password file";
    // Takes everything from the fifth colon-separated field of the password file's line as the
    // password.
    const QString password = QString::fromUtf8(passFile.readAll()).trimmed().section(u':', 4);
    const QByteArray file = qgetenv("PGPASSFILE");
    // Pointing PGPASSFILE at a missing file leaves PGPASSWORD as the only source. The first open
    // uses it; the second, with it unset, must fail with a message about the password.
    qputenv("PGPASSFILE", dir.filePath(QStringLiteral("none")).toLocal8Bit());
    qputenv("PGPASSWORD", password.toUtf8());
    const bool withVariable = Session().Database(QStringLiteral("SHARED")).isOpen();
    Session().CloseDatabases();
    qunsetenv("PGPASSWORD");
    const bool without = Session().Database(QStringLiteral("SHARED")).isOpen();
    const QString refused = Session().LastError();
    Session().CloseDatabases();
    // Restored before the checks, so a failing expectation cannot leave the environment changed
    // for later tests.
    qputenv("PGPASSFILE", file);
    EXPECT_TRUE(withVariable);
    EXPECT_FALSE(without);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("The database server of alias SHARED cannot be reached: ")))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("password"))) << refused.toStdString();

    // Nothing listens there: said at once, with the server's address.
    EXPECT_FALSE(Session().Database(QStringLiteral("GONE")).isOpen());
    EXPECT_TRUE(Session().LastError().startsWith(QStringLiteral("The database server of alias GONE cannot be reached: ")));
    EXPECT_TRUE(Session().LastError().contains(QStringLiteral("127.0.0.1")));

    // Saved again, the alias file holds no password.
    ASSERT_TRUE(Session().SaveConfigFile());
    QFile ini(Session().AliasFileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("wrong"));
}

TEST_F(Postgres, TheHostAliasAndTheSchemaAreKeptWithTheAliases)
{
    // The host alias line comes before the alias sections in the file.
    WriteAliases("hostalias = TESTDB\n" + database.AliasEntry(QStringLiteral("TESTDB")));
    EXPECT_EQ(Session().HostAlias(), QStringLiteral("TESTDB"));
    QStringList params;
    ASSERT_TRUE(Session().GetAliasParams(QStringLiteral("TESTDB"), params));
    // The last parameter is the schema, whose name starts with 't_'.
    EXPECT_TRUE(params.last().startsWith(QStringLiteral("SCHEMA=t_")));
    // Saving and then rereading the directory must give the same host alias and the same
    // parameters in the same order.
    ASSERT_TRUE(Session().SaveConfigFile());
    Session().SetWorkDir(dir.path());
    EXPECT_EQ(Session().HostAlias(), QStringLiteral("TESTDB"));
    QStringList again;
    ASSERT_TRUE(Session().GetAliasParams(QStringLiteral("TESTDB"), again));
    EXPECT_EQ(again, params);
    QStringList tables;
    ASSERT_TRUE(Session().GetTableNames(QStringLiteral("TESTDB"), tables)) << Session().LastError().toStdString();
    // The listing keeps to the alias's schema, so only people appears.
    EXPECT_EQ(tables, QStringList{"people"});

    // A schema that is not there.
    ASSERT_TRUE(Session().AddAlias(QStringLiteral("NOSCHEMA"), QStringLiteral("POSTGRES"),
                                   {QStringLiteral("HOST=") + PostgresSettings().value("host"),
                                    QStringLiteral("PORT=") + PostgresSettings().value("port"),
                                    QStringLiteral("DATABASE=") + PostgresSettings().value("dbname"),
                                    QStringLiteral("USER=") + PostgresSettings().value("user"),
                                    QStringLiteral("SCHEMA=nowhere")}));
    // A missing schema is not an error: the listing succeeds and is empty.
    EXPECT_TRUE(Session().GetTableNames(QStringLiteral("NOSCHEMA"), tables));
    EXPECT_TRUE(tables.isEmpty());

    // Without an entry, the program offers the demo database.
    WriteAliases(database.AliasEntry(QStringLiteral("TESTDB")));
    EXPECT_EQ(Session().HostAlias(), QStringLiteral("DEMO"));
}

// A server that goes away while the records are walked: the walk goes on over the records held;
// what needs the server fails with one clear message and changes nothing; once the server is
// back, the next action connects again.
TEST_F(Postgres, AServerStoppedInTheMiddleOfAWalk)
{
    // An empty text means a private server can run here; otherwise the test is skipped with that
    // reason.
    const QString unavailable = TPrivateServer::Unavailable();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    TPrivateServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    TTestDatabase own;
    // This database lives on the private server, apart from TESTDB, so stopping this server leaves
    // the fixture's database alone.
    ASSERT_TRUE(own.CreatePostgres(error, server.Settings())) << error.toStdString();
    own.Run({QStringLiteral("CREATE TABLE Stock (Id INTEGER PRIMARY KEY, Item VARCHAR(20), Count INTEGER)"),
             QStringLiteral("INSERT INTO Stock VALUES (1, 'bolts', 10), (2, 'nuts', 20), (3, 'screws', 30), (4, 'nails', 40)")});
    WriteAliases(own.AliasEntry(QStringLiteral("STORE")));

    TTable t;
    t.SetDatabaseName(QStringLiteral("STORE"));
    t.SetTableName(QStringLiteral("Stock"));
    ASSERT_TRUE(t.Open()) << t.LastError().toStdString();
    // The cursor is on the second record when the server stops, so the walk begins at 'nuts'.
    t.First();
    t.Next();
    ASSERT_TRUE(server.Stop());

    QStringList walked;
    // The walk reads only records already held, so it needs no server.
    for (; !t.Eof(); t.Next())
        walked << t.FieldByName(QStringLiteral("Item"))->AsString();
    EXPECT_EQ(walked, (QStringList{"nuts", "screws", "nails"}));

    // Reading again: refused, the records stay.
    EXPECT_FALSE(t.Refresh());
    EXPECT_TRUE(t.LastError().startsWith(QStringLiteral("The database server of alias STORE cannot be reached: ")))
        << t.LastError().toStdString();
    // The failed Refresh keeps all four records and leaves the table open.
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_TRUE(t.Active());

    // An edit: not saved, and still there to be saved.
    t.First();
    ASSERT_TRUE(t.Edit());
    ASSERT_TRUE(t.FieldByName(QStringLiteral("Count"))->SetAsInteger(11));
    // Post fails but stays in dsEdit with the value 11, so the same Post can be repeated once the
    // server returns.
    EXPECT_FALSE(t.Post());
    EXPECT_TRUE(t.LastError().contains(QStringLiteral("cannot be reached"))) << t.LastError().toStdString();
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Count"))->AsInteger(), 11);

    // The server is back: the same actions connect again.
    ASSERT_TRUE(server.StartAgain());
    // The pending Post now succeeds with no Open or reconnect call in between.
    ASSERT_TRUE(t.Post()) << t.LastError().toStdString();
    EXPECT_EQ(t.State(), dsBrowse);
    ASSERT_TRUE(t.Refresh()) << t.LastError().toStdString();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Count"))->AsInteger(), 11);

    // Restarted behind the program's back: the next action connects again by itself.
    ASSERT_TRUE(server.Stop());
    ASSERT_TRUE(server.StartAgain());
    TQuery q;
    q.SetDatabaseName(QStringLiteral("STORE"));
    q.SetSQL({QStringLiteral("SELECT SUM(Count) AS Total FROM Stock")});
    ASSERT_TRUE(q.Open()) << q.LastError().toStdString();
    // 101 is 11 + 20 + 30 + 40, which shows the earlier post reached the table.
    EXPECT_EQ(q.FieldByName(QStringLiteral("Total"))->AsInteger(), 101);

    // The connection breaks in the middle of a statement: the statement says so, and the next
    // one connects again.
    TQuery cut;
    cut.SetDatabaseName(QStringLiteral("STORE"));
    // The statement ends its own server session, which breaks the connection in the middle of the
    // statement.
    cut.SetSQL({QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid()) AS Gone")});
    EXPECT_FALSE(cut.Open());
    EXPECT_TRUE(cut.LastError().startsWith(QStringLiteral("The connection to the database server was lost, and nothing was changed: ")))
        << cut.LastError().toStdString();
    // Reopening q after the cut must reconnect by itself.
    q.Close();
    ASSERT_TRUE(q.Open()) << q.LastError().toStdString();
    // Connections to STORE are closed before its database is dropped.
    Session().CloseDatabases();
    own.Drop();
}

} // namespace
