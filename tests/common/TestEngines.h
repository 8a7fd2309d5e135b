#pragma once
// The two database engines the data tests run on: SQLite, and a PostgreSQL server.
//
// ./test starts a throwaway server and names it in KIVO_TEST_POSTGRES ("host=127.0.0.1 port=...
// dbname=kivo user=kivo"; the password lies in the file PGPASSFILE names, as for any client of
// the server). Without the variable the PostgreSQL cases are skipped, so that one test program
// run by hand still runs its SQLite cases. KIVO_TEST_POSTGRES_CTL names the script that starts
// servers of a test's own, which the test may stop and start again.
//
// Each test gets a database of its own: an SQLite file, or a schema of its own on the server
// (the alias names it, so the test sees only its own tables), dropped at the end.
#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

enum class TTestEngine { SQLite, PostgreSQL };

inline const char* EngineName(TTestEngine e)
{
    return e == TTestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

// Failure messages name the engine.
inline void PrintTo(TTestEngine e, std::ostream* os)
{
    *os << EngineName(e);
}

// For INSTANTIATE_TEST_SUITE_P: the cases are named after their engine.
inline std::string EngineParamName(const testing::TestParamInfo<TTestEngine>& info)
{
    return EngineName(info.param);
}

// The driver name TSession gives an alias of the engine.
inline QString EngineDriverName(TTestEngine e)
{
    return e == TTestEngine::SQLite ? QStringLiteral("SQLITE") : QStringLiteral("POSTGRES");
}

// Names as the engine spells them: PostgreSQL folds unquoted names to lower case, SQLite keeps
// them as written; SQL compares them without regard to case, and so do the tests.
inline bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
inline QStringList Lower(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << n.toLower();
    return out;
}

#define KIVO_ALL_ENGINES testing::Values(TTestEngine::SQLite, TTestEngine::PostgreSQL), EngineParamName

// The server's settings (host, port, dbname, user) from KIVO_TEST_POSTGRES; empty without it.
inline QHash<QString, QString> PostgresSettings()
{
    QHash<QString, QString> settings;
    for (const QString& part : qEnvironmentVariable("KIVO_TEST_POSTGRES").split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0)
            settings.insert(part.left(eq), part.mid(eq + 1));
    }
    return settings;
}

#define KIVO_SKIP_WITHOUT_POSTGRES()                                                                           \
    do {                                                                                                       \
        if (PostgresSettings().isEmpty())                                                                      \
            GTEST_SKIP() << "PostgreSQL case: KIVO_TEST_POSTGRES names no server (./test starts one and sets it)"; \
    } while (false)

// Statements written for SQLite, read the way PostgreSQL writes the same: a key the engine numbers
// is SERIAL, DATETIME is TIMESTAMP, REAL is double precision, x'..' a bytea, and NOCASE its ICU
// collation. MEMO, IMAGE and CURRENCY are domains of the test's schema.
inline QString PostgresDialect(QString sql)
{
    sql.replace(QRegularExpression(QStringLiteral("\\bINTEGER PRIMARY KEY\\b"), QRegularExpression::CaseInsensitiveOption),
                QStringLiteral("SERIAL PRIMARY KEY"));
    sql.replace(QRegularExpression(QStringLiteral("\\bDATETIME\\b"), QRegularExpression::CaseInsensitiveOption),
                QStringLiteral("TIMESTAMP"));
    sql.replace(QRegularExpression(QStringLiteral("\\bREAL\\b"), QRegularExpression::CaseInsensitiveOption),
                QStringLiteral("DOUBLE PRECISION"));
    sql.replace(QRegularExpression(QStringLiteral("\\bx'([0-9A-Fa-f]*)'")), QStringLiteral("'\\x\\1'::bytea"));
    sql.replace(QRegularExpression(QStringLiteral("COLLATE NOCASE"), QRegularExpression::CaseInsensitiveOption),
                QStringLiteral("COLLATE \"und-x-icu\""));
    return sql;
}

// Runs statements (in the engine's dialect) on a connection; a failing one fails the test. On
// PostgreSQL the numbering of SERIAL keys then goes on after the highest key given explicitly,
// as SQLite numbers from its highest row id.
inline void RunStatements(QSqlDatabase db, const QStringList& statements)
{
    const bool postgres = db.driverName() == QLatin1String("QPSQL");
    QSqlQuery q(db);
    for (const QString& s : statements) {
        const QString sql = postgres ? PostgresDialect(s) : s;
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    if (postgres) {
        ASSERT_TRUE(q.exec(QStringLiteral(
            "DO $$ DECLARE r record; BEGIN "
            "FOR r IN SELECT c.relname AS t, a.attname AS col, "
            "  pg_get_serial_sequence(quote_ident(c.relname), a.attname) AS s "
            "  FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
            "  WHERE c.relnamespace = CAST(current_schema() AS regnamespace) AND c.relkind = 'r' AND a.attnum > 0 "
            "  AND pg_get_serial_sequence(quote_ident(c.relname), a.attname) IS NOT NULL "
            "LOOP EXECUTE format('SELECT setval(%L, COALESCE((SELECT max(%I) FROM %I), 0) + 1, false)', r.s, r.col, r.t); "
            "END LOOP; END $$")))
            << q.lastError().text().toStdString();
    }
}

// One test's database on one engine.
class TTestDatabase {
public:
    TTestDatabase() = default;
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;
    ~TTestDatabase() { Drop(); }

    // An SQLite file at path.
    void CreateSqlite(const QString& path)
    {
        Drop();
        engine_ = TTestEngine::SQLite;
        path_ = path;
    }
    // A schema of its own on a server (by default the one of KIVO_TEST_POSTGRES), with the
    // domains the tests' table definitions use. False with the reason when the server refuses.
    bool CreatePostgres(QString& error, QHash<QString, QString> settings = PostgresSettings())
    {
        Drop();
        engine_ = TTestEngine::PostgreSQL;
        settings_ = settings;
        static int count = 0;
        schema_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
        bool ok = false;
        WithConnection(QString(), [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE SCHEMA ") + schema_) &&
                 q.exec(QStringLiteral("SET search_path TO ") + schema_) &&
                 q.exec(QStringLiteral("CREATE DOMAIN memo AS text")) &&
                 q.exec(QStringLiteral("CREATE DOMAIN image AS bytea")) &&
                 q.exec(QStringLiteral("CREATE DOMAIN currency AS numeric(19,4)"));
            if (!ok)
                error = q.lastError().text();
        }, &error);
        if (!ok)
            schema_.clear();
        return ok;
    }
    // Creates the database of the engine for a test: an SQLite file in dir, or a schema.
    bool Create(TTestEngine engine, const QString& dir, const QString& fileName, QString& error)
    {
        if (engine == TTestEngine::SQLite) {
            CreateSqlite(dir + u'/' + fileName);
            return true;
        }
        return CreatePostgres(error);
    }

    TTestEngine Engine() const { return engine_; }
    // The alias's entry for Kivo.aliases.
    QByteArray AliasEntry(const QString& alias, const QString& relativePath = QString()) const
    {
        if (engine_ == TTestEngine::SQLite)
            return QStringLiteral("[%1]\nDriver=SQLITE\nPath=%2\n")
                .arg(alias, relativePath.isEmpty() ? path_ : relativePath)
                .toUtf8();
        return QStringLiteral("[%1]\nDriver=POSTGRES\nHost=%2\nPort=%3\nDatabase=%4\nUser=%5\nSchema=%6\n")
            .arg(alias, settings_.value("host"), settings_.value("port"), settings_.value("dbname"),
                 settings_.value("user"), schema_)
            .toUtf8();
    }

    // Runs statements written for SQLite (see PostgresDialect) through a connection of its own.
    void Run(const QStringList& statements) const
    {
        QString error;
        WithConnection(schema_, [&](QSqlDatabase& db) { RunStatements(db, statements); }, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // Drops the schema (after the session closed its connections to it).
    void Drop()
    {
        if (engine_ == TTestEngine::PostgreSQL && !schema_.isEmpty()) {
            WithConnection(QString(), [&](QSqlDatabase& db) {
                QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema_));
            });
            schema_.clear();
        }
    }

private:
    template <typename F>
    void WithConnection(const QString& schema, F&& work, QString* error = nullptr) const
    {
        const QString conn = QStringLiteral("test.setup");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                engine_ == TTestEngine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), conn);
            if (engine_ == TTestEngine::SQLite) {
                db.setDatabaseName(path_);
            } else {
                db.setHostName(settings_.value("host"));
                db.setPort(settings_.value("port").toInt());
                db.setDatabaseName(settings_.value("dbname"));
                db.setUserName(settings_.value("user"));
            }
            if (!db.open()) {
                if (error)
                    *error = db.lastError().text();
            } else {
                // The server's notices (what a DROP ... CASCADE took along) stay out of the test output.
                if (engine_ == TTestEngine::PostgreSQL)
                    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO WARNING"));
                if (!schema.isEmpty())
                    QSqlQuery(db).exec(QStringLiteral("SET search_path TO ") + schema);
                work(db);
            }
        }
        QSqlDatabase::removeDatabase(conn);
    }

    TTestEngine engine_ = TTestEngine::SQLite;
    QString path_;
    QHash<QString, QString> settings_;
    QString schema_;
};

// A PostgreSQL server of the test's own (a fresh cluster), which it may stop and start again.
class TPrivateServer {
public:
    TPrivateServer() = default;
    TPrivateServer(const TPrivateServer&) = delete;
    TPrivateServer& operator=(const TPrivateServer&) = delete;
    ~TPrivateServer()
    {
        if (!name_.isEmpty())
            Control({QStringLiteral("stop"), name_});
    }
    // Why such a server cannot be had here; empty when it can.
    static QString Unavailable()
    {
        if (PostgresSettings().isEmpty())
            return QStringLiteral("KIVO_TEST_POSTGRES names no server (./test starts one and sets it)");
        if (qEnvironmentVariable("KIVO_TEST_POSTGRES_CTL").isEmpty())
            return QStringLiteral("KIVO_TEST_POSTGRES_CTL names no script that starts servers");
        return {};
    }
    bool Start(QString& error)
    {
        static int count = 0;
        const QString name = QStringLiteral("p%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
        QString out;
        if (!Control({QStringLiteral("private"), name}, &out, &error))
            return false;
        name_ = name;
        settings_ = PostgresSettings();
        settings_.insert(QStringLiteral("port"), out.trimmed());
        settings_.insert(QStringLiteral("dbname"), QStringLiteral("postgres"));
        return true;
    }
    bool Stop() { return Control({QStringLiteral("stop"), name_}); }
    bool StartAgain() { return Control({QStringLiteral("start-again"), name_}); }
    const QHash<QString, QString>& Settings() const { return settings_; }

private:
    static bool Control(const QStringList& args, QString* out = nullptr, QString* error = nullptr)
    {
        QProcess p;
        p.start(qEnvironmentVariable("KIVO_TEST_POSTGRES_CTL"), args);
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (out)
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (!ok && error)
            *error = QString::fromLocal8Bit(p.readAllStandardError());
        return ok;
    }
    QString name_;
    QHash<QString, QString> settings_;
};
