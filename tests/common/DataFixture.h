/*
 * Prepares each data test in order: it resets the shared variables, text defaults, screen,
 * printer, scripted dialogs and English formats, then creates the engine's database and fills it.
 * It writes Kivo.aliases into the temporary directory and points the session there. The helpers
 * hand out host tables, wrapped tables and own queries over the alias TESTDB. TearDown closes the
 * host data, the tables and the session's connections before dropping the database.
 */
#pragma once
// A work directory with the alias TESTDB on a small database, host tables over it and a window
// for projects: on SQLite (DataTest), or on either engine (DataEngineTest, a case per engine).
#include "data/CloneTable.h"
#include "data/HostData.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "shell/Variable.h"
#include "tests/common/SqlSetup.h"
#include "tests/common/TestEngines.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The sort list as "NAME-" (descending marker), "NAME+" (ascending marker), "NAME" (no direction
// word) and "NAME*" (a field as tag).
inline QStringList SortListOf(const TCloneSource& w)
{
    QStringList out;
    for (int i = 0; i < w.SortFields.Count(); ++i) {
        QString e = w.SortFields.Strings(i);
        // Each sort field's tag picks the suffix, so a descending NAME becomes "NAME-" and an
        // untagged one stays "NAME".
        switch (w.SortTag(i)) {
        case TCloneSource::TSortTag::Ascending: e += u'+'; break;
        case TCloneSource::TSortTag::Descending: e += u'-'; break;
        case TCloneSource::TSortTag::Field: e += u'*'; break;
        case TCloneSource::TSortTag::None: break;
        }
        out << e;
    }
    return out;
}

class DataTest : public testing::Test {
protected:
    virtual TTestEngine Engine() const { return TTestEngine::SQLite; }

    void SetUp() override
    {
        // The skip comes first, so a PostgreSQL case without a server leaves no state behind;
        // GTEST_SKIP returns from SetUp.
        if (Engine() == TTestEngine::PostgreSQL)
            KIVO_SKIP_WITHOUT_POSTGRES();
        ASSERT_TRUE(dir.isValid());
        // InitVariables resets every shared variable, so the lines below that set versions, screen
        // and printer metrics must come after it.
        InitVariables(dir.path());
        FillTextDefaults();
        DesignerVersion = {QStringLiteral("beta"), 0.1, DateToDateTime(QDate(2002, 9, 20))};
        TScreen::Override(96, 1280, 1024);
        TPrinter::Get().Reset();
        // The metrics are read after the printer reset, so the shared page variables follow the
        // reset printer.
        TakePrinterMetrics();
        ScriptedDialogs()->Reset();
        FormatSettings() = TFormatSettings::English();
        QString error;
        ASSERT_TRUE(database.Create(Engine(), dir.path(), QStringLiteral("data.sqlite"), error)) << error.toStdString();
        // Written for SQLite and translated on PostgreSQL. The rows include two Smiths, 'Berlin'
        // next to 'berlin', a NULL birth date, a 2003 row among 2002 ones, and a table whose
        // quoted name holds a dot.
        database.Run({
            QStringLiteral("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), CITY VARCHAR(30), "
                           "SOLD DATETIME, BORN DATE, AMOUNT FLOAT, NOTES MEMO)"),
            QStringLiteral("INSERT INTO PEOPLE VALUES (1, 'Smith', 'Berlin', '2002-01-03 10:00:00', '1990-03-01', 10, 'a')"),
            QStringLiteral("INSERT INTO PEOPLE VALUES (2, 'Jones', 'berlin', '2002-01-20 09:00:00', '1990-03-01', 20, NULL)"),
            QStringLiteral("INSERT INTO PEOPLE VALUES (3, 'O''Hara', 'Bern', '2002-02-05 08:00:00', '1985-05-05', 30, NULL)"),
            QStringLiteral("INSERT INTO PEOPLE VALUES (4, 'Adams', 'Amsterdam', '2002-03-09 12:00:00', NULL, 40, NULL)"),
            QStringLiteral("INSERT INTO PEOPLE VALUES (5, 'Smith', 'Amsterdam', '2003-01-15 00:00:00', '1990-03-01', 50, NULL)"),
            QStringLiteral("CREATE TABLE Shops (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), CITY VARCHAR(20))"),
            QStringLiteral("INSERT INTO Shops VALUES (1, 'North', 'Bern')"),
            QStringLiteral("CREATE TABLE \"legacy.db\" (ID INTEGER PRIMARY KEY, LABEL VARCHAR(20))"),
        });
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Next to TESTDB the file names BROKEN, an alias whose database file does not exist.
        ini.write(database.AliasEntry(QStringLiteral("TESTDB"), QStringLiteral("data.sqlite")) +
                  "[BROKEN]\nDriver=SQLITE\nPath=missing/none.sqlite\n");
        ini.close();
        // The session takes its work directory only after the alias file is written.
        Session().SetWorkDir(dir.path());
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
    }
    void TearDown() override
    {
        window.reset();
        HostData().Close();
        // The connections are closed before Drop, which removes a PostgreSQL schema the session
        // may still hold open.
        tables.clear();
        TScreen::ClearOverride();
        Session().CloseDatabases();
        database.Drop();
    }

    // A host table with its data source, as the host application offers it.
    TDataSource* HostTableSource(const QString& tableName)
    {
        // Each entry sits on the heap, so the returned Source pointer stays valid while the vector
        // grows; the fixture keeps it alive until TearDown.
        auto e = std::make_unique<HostEntry>();
        e->Table.Name = tableName;
        e->Table.SetDatabaseName(QStringLiteral("TESTDB"));
        e->Table.SetTableName(tableName);
        e->Source.SetDataSet(&e->Table);
        tables.push_back(std::move(e));
        return &tables.back()->Source;
    }
    std::unique_ptr<TCloneDataSource> WrappedTable(const QString& tableName)
    {
        return std::unique_ptr<TCloneDataSource>(TCloneDataSource::WrapTable(nullptr, HostTableSource(tableName)));
    }
    // An own query on TESTDB, opened.
    std::unique_ptr<TCloneDataSource> MakeOwnQuery(const QStringList& sql)
    {
        std::unique_ptr<TCloneDataSource> w(TCloneDataSource::CreateOwnQuery(nullptr));
        w->Query->SetDatabaseName(QStringLiteral("TESTDB"));
        w->Query->SetSQL(sql);
        w->QuerySql.Assign(sql);
        // Failures are only recorded with EXPECT, so the query is returned even when it did not
        // open.
        EXPECT_TRUE(w->SetSql(sql));
        EXPECT_TRUE(w->ReopenQuery()) << w->Query->LastError().toStdString();
        return w;
    }
    static QStringList Column(TDataSet* ds, const QString& field)
    {
        QStringList out;
        // The loop reads from the first record to Eof and then rewinds to the first, leaving the
        // cursor where a test expects it; an empty data set gives an empty list.
        ds->First();
        while (!ds->Eof()) {
            out << ds->FindField(field)->AsString();
            ds->Next();
        }
        ds->First();
        return out;
    }

    struct HostEntry {
        TTable Table;
        TDataSource Source; // goes before its table
    };
    // Members are destroyed in reverse order: the tables and window go first, the database is
    // dropped next, and the temporary directory is removed last.
    QTemporaryDir dir;
    TTestDatabase database;
    std::unique_ptr<QWidget> window;
    std::vector<std::unique_ptr<HostEntry>> tables;
};

// The same, once for each engine.
class DataEngineTest : public DataTest, public testing::WithParamInterface<TTestEngine> {
protected:
    // SetUp calls the virtual Engine, so each parameter runs the same fixture against its own
    // engine.
    TTestEngine Engine() const override { return GetParam(); }
};
