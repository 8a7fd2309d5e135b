#pragma once
// TSession: the process-wide registry of database aliases and their connections.
//
// Aliases live in the INI file "Kivo.aliases" in the work directory, one group per alias:
//   HostAlias=CENTRAL
//   [SALES]                      [CENTRAL]
//   Driver=SQLITE                Driver=POSTGRES
//   Path=data/sales.sqlite       Host=db.example.org
//                                Port=5432
//                                Database=central
//                                User=report
//                                Schema=sales      (optional: the schema its tables are looked up in)
// SQLite paths are relative to the work directory (the program's directory until one is set).
// PostgreSQL passwords are never stored: the client library takes them from its usual sources
// (the password file PGPASSFILE names or ~/.pgpass, or PGPASSWORD); a Password entry is ignored.
// The alias DEMO always exists: the SQLite database KivoDemo.sqlite in the work directory,
// generated on first use. HostAlias names the alias whose tables the program offers (DEMO when
// it names none).
//
// A PostgreSQL server can go away while the program runs. LiveDatabase checks a connection before
// an action that needs the server and opens a broken one again; ConnectionLost tells, after a
// statement failed, whether the connection broke, and closes it so that the next action connects
// again.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

// How a connection is used. Reading: the engine itself refuses every change (SQLite opens the
// file read-only; on PostgreSQL the dataset runs its statement in a read-only transaction).
enum class TAccess { ReadWrite, Reading };

class TSession {
public:
    TSession() = default;
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // Closes every connection and reads the aliases of the new directory.
    void SetWorkDir(const QString& dir);
    QString WorkDir() const;
    QString AliasFileName() const;
    QString DemoDatabasePath() const;

    void GetAliasNames(QStringList& list) const;
    QStringList AliasNames() const;
    bool IsAlias(const QString& name) const;
    // "SQLITE" or "POSTGRES"; empty for an unknown alias.
    QString GetAliasDriverName(const QString& alias) const;
    // The alias settings as NAME=value lines (PATH, or HOST, PORT, DATABASE, USER, SCHEMA).
    bool GetAliasParams(const QString& alias, QStringList& params) const;
    bool GetTableNames(const QString& alias, QStringList& list);

    // Adds an alias for this session; SaveConfigFile writes the aliases to Kivo.aliases.
    // params are NAME=value lines as GetAliasParams gives them.
    bool AddAlias(const QString& name, const QString& driver, const QStringList& params);
    bool AddStandardAlias(const QString& name, const QString& path, const QString& driver = QStringLiteral("SQLITE"));
    bool DeleteAlias(const QString& name);
    bool SaveConfigFile();
    bool SaveConfig() { return SaveConfigFile(); }
    // The alias whose tables the program offers: HostAlias of the alias file, else DEMO.
    QString HostAlias() const;
    void SetHostAlias(const QString& alias) { EnsureLoaded(); hostAlias_ = alias.trimmed(); }

    // The open connection of an alias (one per alias and access, reused). A connection that
    // could not be opened is returned closed, with the reason in LastError.
    QSqlDatabase Database(const QString& alias, TAccess access = TAccess::ReadWrite);
    // As Database, for an action that goes to the server now: a PostgreSQL connection is asked
    // whether it still reaches its server, and one that does not is opened again. Closed, with
    // the reason in LastError, when the server cannot be reached.
    QSqlDatabase LiveDatabase(const QString& alias, TAccess access = TAccess::ReadWrite);
    // After a statement failed on db: whether its connection to the server is gone. A broken
    // connection is closed, so that the next LiveDatabase (or Database) opens it again. Call it
    // outside any transaction of the connection.
    static bool ConnectionLost(QSqlDatabase& db);
    void CloseDatabases();
    const QString& LastError() const { return lastError_; }

private:
    struct Alias {
        QString Name;
        QString Driver; // SQLITE or POSTGRES
        QString Path;
        QString Host;
        int Port = 0;
        QString DatabaseName;
        QString User;
        QString Schema;
    };
    void EnsureLoaded() const;
    void LoadAliases();
    const Alias* Find(const QString& name) const;
    static bool IsDemo(const QString& name);
    bool Fail(const QString& message);
    QString ConnectionName(const Alias& a, TAccess access) const;
    void RemoveConnection(const QString& conn);
    // Opens a connection and prepares its session; false with the reason in LastError.
    bool OpenConnection(QSqlDatabase& db, const Alias& a);

    QString workDir_;
    bool loaded_ = false;
    std::vector<Alias> aliases_;
    QStringList connections_;
    QString lastError_;
    QString hostAlias_;
};

// The session every dataset uses.
TSession& Session();

// Makes the session work in a directory for a while and then returns it where it was.
class TSessionDirScope {
public:
    explicit TSessionDirScope(const QString& dir) : previous_(Session().WorkDir()) { Session().SetWorkDir(dir); }
    ~TSessionDirScope() { Session().SetWorkDir(previous_); }
    TSessionDirScope(const TSessionDirScope&) = delete;
    TSessionDirScope& operator=(const TSessionDirScope&) = delete;

private:
    QString previous_;
};
