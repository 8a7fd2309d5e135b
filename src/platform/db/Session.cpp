/*
 * Keeps the database aliases, read from an INI file in the work directory, and the Qt SQL
 * connections opened for them, one per alias and access. Aliases load lazily: every public reader
 * calls EnsureLoaded, which runs LoadAliases once, and SetWorkDir closes all connections and then
 * reloads. Database finds the alias and either reuses a connection named in connections_ or
 * creates one and opens it through OpenConnection. LiveDatabase and ConnectionLost probe
 * PostgreSQL connections with SELECT 1 and close broken ones, so that a later call opens them
 * again. Failures go through Fail, which stores the message in lastError_, and callers get false
 * or a closed database.
 */
#include "platform/db/Session.h"
#include "demo/DemoDatabase.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFile.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>

namespace {
const char* const kAliasFile = "Kivo.aliases";
const char* const kDemoFile = "KivoDemo.sqlite";
const char* const kDemoAlias = "DEMO";

// Maps the spellings a user or an alias file may give for a driver onto the two canonical names;
// anything else gives an empty string, which callers treat as unknown. Example: " sqlite3 " trims
// and upper-cases to SQLITE3 and yields SQLITE.
QString DriverOf(const QString& driver)
{
    const QString d = driver.trimmed().toUpper();
    if (d == QLatin1String("SQLITE") || d == QLatin1String("SQLITE3") || d == QLatin1String("QSQLITE"))
        return QStringLiteral("SQLITE");
    if (d == QLatin1String("POSTGRES") || d == QLatin1String("POSTGRESQL") || d == QLatin1String("QPSQL") ||
        d == QLatin1String("PSQL"))
        return QStringLiteral("POSTGRES");
    return {};
}

// Tests the Qt driver name rather than the alias setting, so it works on any QSqlDatabase handed
// in, including one passed to the static ConnectionLost.
bool IsPostgresConnection(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

// The reason a connection could not be opened, in one line.
QString OpenError(const QSqlDatabase& db)
{
    // The server's own message is preferred; when the driver gave none, Qt's combined text is
    // used. simplified() collapses newlines and runs of whitespace.
    QString text = db.lastError().databaseText().simplified();
    if (text.isEmpty())
        text = db.lastError().text().simplified();
    return text;
}
} // namespace

// A function-local static, built on the first call and destroyed at program exit; since TSession
// cannot be copied, every caller works on this one instance.
TSession& Session()
{
    static TSession session;
    return session;
}

TSession::~TSession()
{
    // Connections go with the program; removing them here would run after Qt's own teardown.
}

// Declared const so that const readers can load lazily; the const_cast lets LoadAliases fill
// aliases_ from them. LoadAliases sets loaded_ even when no file exists, so the file is looked for
// only once per directory.
void TSession::EnsureLoaded() const
{
    if (!loaded_)
        const_cast<TSession*>(this)->LoadAliases();
}

QString TSession::WorkDir() const
{
    // Until a program names one, the session keeps its files (the alias file, the demo database)
    // beside the program, never in whatever folder the program was started from.
    if (workDir_.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Reached without a QCoreApplication instance, or once workDir_ is set; only in the first case
    // is the current directory used.
    return workDir_.isEmpty() ? QDir::currentPath() : workDir_;
}

// Connections are closed before the directory changes, because the alias list is replaced and
// SQLite paths were resolved against the old directory. The path is stored absolute, so that later
// changes of the current directory do not move it.
void TSession::SetWorkDir(const QString& dir)
{
    CloseDatabases();
    workDir_ = QDir(dir).absolutePath();
    LoadAliases();
}

QString TSession::AliasFileName() const
{
    return QDir(WorkDir()).filePath(QLatin1String(kAliasFile));
}

QString TSession::DemoDatabasePath() const
{
    return QDir(WorkDir()).filePath(QLatin1String(kDemoFile));
}

bool TSession::IsDemo(const QString& name)
{
    // Trimmed and case-insensitive, so " demo " counts as DEMO too.
    return name.trimmed().compare(QLatin1String(kDemoAlias), Qt::CaseInsensitive) == 0;
}

bool TSession::Fail(const QString& message)
{
    lastError_ = message;
    return false;
}

void TSession::LoadAliases()
{
    // loaded_ is set at the start, so even an early return when there is no file counts as loaded.
    loaded_ = true;
    aliases_.clear();
    Alias demo;
    demo.Name = QLatin1String(kDemoAlias);
    demo.Driver = QStringLiteral("SQLITE");
    demo.Path = QLatin1String(kDemoFile);
    // DEMO is always the first entry and is rebuilt here rather than read, so the file cannot
    // redefine it.
    aliases_.push_back(demo);

    hostAlias_.clear();
    // With no alias file, only DEMO exists and HostAlias stays empty.
    if (!QFileInfo::exists(AliasFileName()))
        return;
    QSettings ini(AliasFileName(), QSettings::IniFormat);
    // Keys are matched without regard to case, so "hostalias=" is read too; when several keys
    // match, the last one in childKeys order wins.
    for (const QString& k : ini.childKeys())
        if (k.compare(QLatin1String("HostAlias"), Qt::CaseInsensitive) == 0)
            hostAlias_ = ini.value(k).toString().trimmed();
    for (const QString& group : ini.childGroups()) {
        // A DEMO group, and any group whose name matches an earlier one without regard to case, is
        // skipped; the first definition stands.
        if (IsDemo(group) || Find(group))
            continue;
        ini.beginGroup(group);
        // Looks a key up case-insensitively within the current group; a missing key gives an empty
        // string, so a missing Port becomes 0 through toInt.
        auto value = [&](const char* key) {
            for (const QString& k : ini.childKeys())
                if (k.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                    return ini.value(k).toString().trimmed();
            return QString();
        };
        Alias a;
        a.Name = group;
        a.Driver = DriverOf(value("Driver"));
        if (a.Driver.isEmpty())
            a.Driver = value("Driver").toUpper(); // kept; opening reports the unknown driver
        a.Path = value("Path");
        a.Host = value("Host");
        a.Port = value("Port").toInt();
        a.DatabaseName = value("Database");
        a.User = value("User");
        a.Schema = value("Schema");
        ini.endGroup();
        aliases_.push_back(a);
    }
}

// A linear, case-insensitive search on the trimmed name. The returned pointer points into
// aliases_, so any push_back or erase on it makes the pointer invalid.
const TSession::Alias* TSession::Find(const QString& name) const
{
    for (const Alias& a : aliases_)
        if (a.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

void TSession::GetAliasNames(QStringList& list) const
{
    list = AliasNames();
}

// Sorted without regard to case; DEMO is always among the names, because LoadAliases puts it
// first.
QStringList TSession::AliasNames() const
{
    EnsureLoaded();
    QStringList names;
    for (const Alias& a : aliases_)
        names << a.Name;
    std::sort(names.begin(), names.end(), [](const QString& x, const QString& y) {
        return x.compare(y, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool TSession::IsAlias(const QString& name) const
{
    EnsureLoaded();
    return Find(name) != nullptr;
}

QString TSession::GetAliasDriverName(const QString& alias) const
{
    EnsureLoaded();
    const Alias* a = Find(alias);
    return a ? a->Driver : QString();
}

bool TSession::GetAliasParams(const QString& alias, QStringList& params) const
{
    EnsureLoaded();
    params.clear();
    const Alias* a = Find(alias);
    if (!a)
        return false;
    // PostgreSQL aliases always give HOST, PORT, DATABASE and USER, and SCHEMA only when set;
    // every other driver gives PATH alone. Port 0 gives an empty "PORT=", which AddAlias reads
    // back as 0.
    if (a->Driver == QLatin1String("POSTGRES")) {
        params << QStringLiteral("HOST=") + a->Host << QStringLiteral("PORT=") + (a->Port ? QString::number(a->Port) : QString())
               << QStringLiteral("DATABASE=") + a->DatabaseName << QStringLiteral("USER=") + a->User;
        if (!a->Schema.isEmpty())
            params << QStringLiteral("SCHEMA=") + a->Schema;
    } else {
        params << QStringLiteral("PATH=") + a->Path;
    }
    return true;
}

bool TSession::AddAlias(const QString& name, const QString& driver, const QStringList& params)
{
    EnsureLoaded();
    const QString n = name.trimmed();
    // Names are trimmed first; an empty name, or one containing a slash, backslash or square
    // bracket, is refused.
    if (n.isEmpty() || n.contains(u'/') || n.contains(u'\\') || n.contains(u'[') || n.contains(u']'))
        return Fail(QStringLiteral("'%1' is not a valid alias name").arg(name));
    if (Find(n))
        return Fail(QStringLiteral("The alias '%1' already exists").arg(n));
    Alias a;
    a.Name = n;
    a.Driver = DriverOf(driver);
    if (a.Driver.isEmpty())
        return Fail(QStringLiteral("Unknown database driver '%1'").arg(driver));
    // A line with no '=', or with '=' first, is skipped; keys are upper-cased and unknown keys
    // ignored, so a PASSWORD line is dropped. Example: " port = 5432" sets Port to 5432.
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toUpper();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("PATH"))
            a.Path = value;
        else if (key == QLatin1String("HOST"))
            a.Host = value;
        else if (key == QLatin1String("PORT"))
            a.Port = value.toInt();
        else if (key == QLatin1String("DATABASE"))
            a.DatabaseName = value;
        else if (key == QLatin1String("USER"))
            a.User = value;
        else if (key == QLatin1String("SCHEMA"))
            a.Schema = value;
    }
    // Only SQLite requires a value; a PostgreSQL alias without host or database is still accepted.
    if (a.Driver == QLatin1String("SQLITE") && a.Path.isEmpty())
        return Fail(QStringLiteral("The alias '%1' needs a PATH").arg(n));
    aliases_.push_back(a);
    return true;
}

bool TSession::AddStandardAlias(const QString& name, const QString& path, const QString& driver)
{
    // The header's default driver makes this a SQLite alias with just a PATH.
    return AddAlias(name, driver, {QStringLiteral("PATH=") + path});
}

bool TSession::DeleteAlias(const QString& name)
{
    EnsureLoaded();
    if (IsDemo(name))
        return Fail(QStringLiteral("The alias DEMO cannot be deleted"));
    const Alias* a = Find(name);
    if (!a)
        return Fail(QStringLiteral("Unknown alias '%1'").arg(name));
    // Both connections the alias could have are dropped before the entry goes, because their names
    // are derived from it; RemoveConnection ignores names that were never opened.
    for (TAccess access : {TAccess::ReadWrite, TAccess::Reading})
        RemoveConnection(ConnectionName(*a, access));
    // a points into aliases_, so its offset from data() is the index to erase; a is not used after
    // the erase.
    aliases_.erase(aliases_.begin() + (a - aliases_.data()));
    return true;
}

// Writes HostAlias and every alias except DEMO, which LoadAliases recreates. PostgreSQL aliases
// store Port and Schema only when set.
bool TSession::SaveConfigFile()
{
    EnsureLoaded();
    const auto failed = [this] {
        return Fail(QStringLiteral("The alias file '%1' could not be written").arg(AliasFileName()));
    };
    // The settings are put together aside and then replace the alias file whole, so that the file
    // is never half written nor gone.
    QTemporaryDir aside;
    if (!aside.isValid())
        return failed();
    const QString draft = aside.filePath(QLatin1String(kAliasFile));
    {
        // The braces end the QSettings object before the draft is read back below, so it holds
        // nothing still pending for the file.
        QSettings ini(draft, QSettings::IniFormat);
        if (!hostAlias_.isEmpty())
            ini.setValue(QStringLiteral("HostAlias"), hostAlias_);
        for (const Alias& a : aliases_) {
            if (IsDemo(a.Name))
                continue;
            ini.beginGroup(a.Name);
            ini.setValue(QStringLiteral("Driver"), a.Driver);
            if (a.Driver == QLatin1String("POSTGRES")) {
                ini.setValue(QStringLiteral("Host"), a.Host);
                if (a.Port)
                    ini.setValue(QStringLiteral("Port"), a.Port);
                ini.setValue(QStringLiteral("Database"), a.DatabaseName);
                ini.setValue(QStringLiteral("User"), a.User);
                if (!a.Schema.isEmpty())
                    ini.setValue(QStringLiteral("Schema"), a.Schema);
            } else {
                ini.setValue(QStringLiteral("Path"), a.Path);
            }
            ini.endGroup();
        }
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return failed();
    }
    // Without aliases of its own the session keeps no file.
    if (!QFileInfo::exists(draft))
        return !QFileInfo::exists(AliasFileName()) || QFile::remove(AliasFileName()) || failed();
    // The draft is read back whole and handed to WriteFileSafely; an EStreamError it throws
    // becomes the same failure message.
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly))
        return failed();
    try {
        WriteFileSafely(AliasFileName(), written.readAll());
    } catch (const EStreamError&) {
        return failed();
    }
    return true;
}

QString TSession::ConnectionName(const Alias& a, TAccess access) const
{
    // One name per alias and access, upper-cased so that spellings differing only in case share a
    // connection: alias sales read-only gives the prefix followed by SALES.reading.
    return QStringLiteral("kivo.alias.") + a.Name.toUpper()
           + (access == TAccess::Reading ? QStringLiteral(".reading") : QString());
}

void TSession::RemoveConnection(const QString& conn)
{
    // Only connections this session created are touched.
    if (!connections_.contains(conn))
        return;
    {
        // The handle lives in an inner scope so that it is destroyed before removeDatabase; Qt
        // warns of a connection still in use when handles remain.
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    connections_.removeAll(conn);
}

QSqlDatabase TSession::Database(const QString& alias, TAccess access)
{
    EnsureLoaded();
    const Alias* a = Find(alias);
    if (!a) {
        Fail(QStringLiteral("Unknown alias '%1'").arg(alias));
        return {};
    }
    // A PostgreSQL server has no read-only connections: reading shares the one connection and
    // its statements run in read-only transactions.
    if (a->Driver == QLatin1String("POSTGRES"))
        access = TAccess::ReadWrite;
    const QString conn = ConnectionName(*a, access);
    // A connection made before is reused. If it is closed, because it failed to open or
    // ConnectionLost closed it, it is opened again and any failure lands in LastError.
    if (connections_.contains(conn)) {
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        if (!db.isOpen())
            OpenConnection(db, *a);
        return db;
    }

    QString driver;
    if (a->Driver == QLatin1String("SQLITE"))
        driver = QStringLiteral("QSQLITE");
    else if (a->Driver == QLatin1String("POSTGRES"))
        driver = QStringLiteral("QPSQL");
    else {
        Fail(QStringLiteral("The alias '%1' names the unknown driver '%2'").arg(a->Name, a->Driver));
        return {};
    }
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        Fail(QStringLiteral("The database driver %1 is not installed").arg(driver));
        return {};
    }
    if (driver == QLatin1String("QSQLITE")) {
        // Relative paths are resolved against the work directory; absoluteFilePath leaves an
        // absolute Path as it is.
        const QString path = QDir(WorkDir()).absoluteFilePath(a->Path);
        // Only DEMO is generated when its file is missing. A failed generation removes the partial
        // file, so the next call tries again from scratch.
        if (IsDemo(a->Name) && !QFileInfo::exists(path)) {
            QString error;
            if (!CreateDemoDatabase(path, &error)) {
                QFile::remove(path);
                Fail(QStringLiteral("The demo database could not be created: %1").arg(error));
                return {};
            }
        }
        // Checked before addDatabase, since otherwise SQLite would create a new, empty database
        // file for a read-write connection to a missing path.
        if (!QFileInfo::exists(path)) {
            Fail(QStringLiteral("The database file '%1' of alias '%2' does not exist").arg(path, a->Name));
            return {};
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, conn);
        // The name is recorded before opening, so that a connection that fails to open is still
        // reused by the next call and closed by CloseDatabases.
        connections_ << conn;
        db.setDatabaseName(path);
        // Reading connections open the file read-only. Both kinds wait up to 5000 ms for a lock
        // held elsewhere instead of failing at once.
        db.setConnectOptions(access == TAccess::Reading ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                                        : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        OpenConnection(db, *a);
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, conn);
    connections_ << conn;
    db.setHostName(a->Host);
    if (a->Port)
        db.setPort(a->Port);
    db.setDatabaseName(a->DatabaseName);
    db.setUserName(a->User);
    // No password is set: the client library finds it in its password file or PGPASSWORD. A
    // server that does not answer is given up after a while instead of hanging the program.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    OpenConnection(db, *a);
    return db;
}

// A failed open is reported per engine: a PostgreSQL failure names the alias and says the server
// cannot be reached. SQLite needs no session setup and returns right after opening.
bool TSession::OpenConnection(QSqlDatabase& db, const Alias& a)
{
    if (!db.open()) {
        if (IsPostgresConnection(db))
            return Fail(QStringLiteral("The database server of alias %1 cannot be reached: %2").arg(a.Name, OpenError(db)));
        return Fail(OpenError(db));
    }
    if (!IsPostgresConnection(db))
        return true;
    QSqlQuery q(db);
    // The schema is quoted by the driver, so a name with capitals or spaces is used as spelled. If
    // the SET fails, the connection is closed so that it is never used with the wrong search path.
    if (!a.Schema.isEmpty() &&
        !q.exec(QStringLiteral("SET search_path TO ") + db.driver()->escapeIdentifier(a.Schema, QSqlDriver::TableName))) {
        const QString error = q.lastError().databaseText().simplified();
        db.close();
        return Fail(QStringLiteral("The schema %1 of alias %2 cannot be used: %3").arg(a.Schema, a.Name, error));
    }
    // Times of day are written as the user sees them: the session reads them in this machine's
    // time zone, as the values read from the server are shown. A zone the server does not know
    // leaves its own.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // An empty id is skipped, as is one containing a quote, which would break the literal. The
    // result of this SET is not checked.
    if (!zone.isEmpty() && !zone.contains('\''))
        q.exec(QStringLiteral("SET TIME ZONE '%1'").arg(QString::fromLatin1(zone)));
    return true;
}

QSqlDatabase TSession::LiveDatabase(const QString& alias, TAccess access)
{
    QSqlDatabase db = Database(alias, access);
    // Only an open PostgreSQL connection is probed; SQLite connections and closed ones come back
    // exactly as Database gave them.
    if (!db.isOpen() || !IsPostgresConnection(db))
        return db;
    {
        // The probe query is scoped so that it is destroyed before the connection is closed.
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1")))
            return db;
    }
    // The server went away since the connection was last used (restarted, or the network broke):
    // connect again.
    db.close();
    // The alias was already found by Database. If reopening fails, db comes back closed with the
    // reason in LastError.
    if (const Alias* a = Find(alias))
        OpenConnection(db, *a);
    return db;
}

bool TSession::ConnectionLost(QSqlDatabase& db)
{
    // Non-PostgreSQL connections never count as lost. A closed connection counts as lost, and an
    // open one that still answers SELECT 1 means the statement failed for another reason.
    if (!IsPostgresConnection(db))
        return false;
    if (!db.isOpen())
        return true;
    {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1")))
            return false;
    }
    db.close();
    return true;
}

QString TSession::HostAlias() const
{
    EnsureLoaded();
    // The stored name is returned as it stands, without checking that such an alias exists.
    return hostAlias_.isEmpty() ? QLatin1String(kDemoAlias) : hostAlias_;
}

bool TSession::GetTableNames(const QString& alias, QStringList& list)
{
    list.clear();
    // Uses LiveDatabase so that a connection whose server went away is reopened before the catalog
    // is read.
    QSqlDatabase db = LiveDatabase(alias);
    if (!db.isOpen())
        return false;
    if (IsPostgresConnection(db)) {
        // The tables and views the connection finds by their plain names (its search path),
        // without the server's own catalogs.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(
                "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND pg_table_is_visible(c.oid) "
                "AND n.nspname <> 'pg_catalog' AND n.nspname <> 'information_schema'"))) {
            const QString error = q.lastError().databaseText().simplified();
            // When the connection is gone, the message says so, and ConnectionLost has already
            // closed it for the next call.
            if (ConnectionLost(db))
                return Fail(QStringLiteral("The connection to the database server was lost: %1").arg(error));
            return Fail(error);
        }
        while (q.next())
            list << q.value(0).toString();
    } else {
        // Qt lists SQLite tables and views separately; the engine's own sqlite_ tables are
        // filtered out below.
        list = db.tables(QSql::Tables) + db.tables(QSql::Views);
    }
    // The filter and the case-insensitive sort apply to both engines.
    list.removeIf([](const QString& t) { return t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); });
    std::sort(list.begin(), list.end(), [](const QString& x, const QString& y) {
        return x.compare(y, Qt::CaseInsensitive) < 0;
    });
    return true;
}

void TSession::CloseDatabases()
{
    // Uses the same order as RemoveConnection: each handle is released before removeDatabase. The
    // loaded aliases stay as they are.
    for (const QString& conn : connections_) {
        {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    connections_.clear();
}
