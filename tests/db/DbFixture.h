/*
 * Before each test, this fixture builds a fresh database with six People rows, writes an alias
 * file naming it TESTDB into a temporary directory, and points the session at that directory.
 * After each test it closes the session's connections and drops the database. Engine() is virtual,
 * so DbEngineTest can swap in the gtest parameter, and every SetUp step then follows the chosen
 * engine. Sql and Scalar go through the session's own TESTDB connection, so they see the same data
 * as the tables under test.
 */
#pragma once
// A work directory with the alias TESTDB on a small database of people, on SQLite (DbTest) or on
// either engine (DbEngineTest, a test case per engine).
#include "platform/FormatSettings.h"
#include "platform/db/Session.h"
#include "tests/common/SqlSetup.h"
#include "tests/common/TestEngines.h"
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class DbTest : public testing::Test {
protected:
    // SQLite unless a subclass overrides it; the skip check and Create both follow this value.
    virtual TTestEngine Engine() const { return TTestEngine::SQLite; }
    bool Postgres() const { return Engine() == TTestEngine::PostgreSQL; }

    void SetUp() override
    {
        // Checked first, so a PostgreSQL case can stop before any directory or database work is
        // done.
        if (Postgres())
            KIVO_SKIP_WITHOUT_POSTGRES();
        ASSERT_TRUE(dir.isValid());
        // Assigned through a reference on every SetUp, so a test that changes a setting such as
        // the decimal separator does not carry it into the next test. The English preset prints
        // dates as day.month.year, which the filter texts rely on.
        FormatSettings() = TFormatSettings::English();
        dbPath = dir.filePath(QStringLiteral("test.sqlite"));
        QString error;
        ASSERT_TRUE(database.Create(Engine(), dir.path(), QStringLiteral("test.sqlite"), error)) << error.toStdString();
        // The rows are chosen for the filter cases: 'Berlin' and 'berlin' differ only in case,
        // 'Bern' shares a prefix, 'smithers' begins with 'smith' in lower case, and row 5 has a
        // null Age and Born. The doubled quote and the umlauts exercise quoting and non-ASCII
        // comparison.
        database.Run({
            QStringLiteral("CREATE TABLE People (Id INTEGER PRIMARY KEY, Name VARCHAR(30), City TEXT, Age INTEGER, "
                           "Salary REAL, Born DATE, Joined DATETIME, Active BOOLEAN, \"Zip Code\" TEXT, Notes MEMO, "
                           "Photo IMAGE)"),
            QStringLiteral("INSERT INTO People VALUES (1, 'Smith', 'Berlin', 34, 4200.5, '1990-03-01', "
                           "'2020-01-15 09:30:00', TRUE, '10115', 'likes SQL', NULL)"),
            QStringLiteral("INSERT INTO People VALUES (2, 'smithers', 'Bern', 51, 5100, '1973-07-20', "
                           "'2019-06-01 00:00:00', FALSE, '3011', NULL, NULL)"),
            QStringLiteral("INSERT INTO People VALUES (3, 'O''Hara', 'Dublin', 28, 3900.25, '1996-11-11', "
                           "'2021-03-10 14:00:00', TRUE, 'D02', NULL, NULL)"),
            QStringLiteral("INSERT INTO People VALUES (4, 'Müller', 'München', 45, NULL, '1979-02-28', "
                           "'2018-12-31 23:59:59', TRUE, '80331', NULL, x'89504E47')"),
            QStringLiteral("INSERT INTO People VALUES (5, 'Jones', 'London', NULL, 2800, NULL, NULL, FALSE, NULL, NULL, NULL)"),
            QStringLiteral("INSERT INTO People VALUES (6, 'Brown', 'berlin', 39, 4700, '1985-05-05', "
                           "'2022-07-01 08:00:00', TRUE, '10117', NULL, NULL)"),
        });
        // Written after the database exists and before SetWorkDir, so the session finds the TESTDB
        // entry when it is pointed at the directory.
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(database.AliasEntry(QStringLiteral("TESTDB"), QStringLiteral("test.sqlite")));
        ini.close();
        Session().SetWorkDir(dir.path());
    }
    void TearDown() override
    {
        // Connections are closed before Drop, so no session connection is left on the database
        // being removed.
        Session().CloseDatabases();
        database.Drop();
    }

    // Statements on the test database (written for SQLite, see PostgresDialect) while the
    // session keeps its own connection.
    void Sql(const QStringList& statements) { RunStatements(Session().Database(QStringLiteral("TESTDB")), statements); }
    // Returns the first column of the first row, or an invalid QVariant when the statement fails
    // or yields no row. Callers compare with toInt(), which gives 0 for that invalid value.
    QVariant Scalar(const QString& sql)
    {
        QSqlQuery q(Session().Database(QStringLiteral("TESTDB")));
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }

    QTemporaryDir dir;
    QString dbPath;
    TTestDatabase database;
};

// The same, once for each engine.
class DbEngineTest : public DbTest, public testing::WithParamInterface<TTestEngine> {
protected:
    // GetParam() comes from the suite's instantiation, so each listed engine runs every TEST_P
    // once.
    TTestEngine Engine() const override { return GetParam(); }
};
