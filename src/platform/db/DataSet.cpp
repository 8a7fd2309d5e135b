// The dataset: opening a table or query and loading its rows, fields and records, the
// cursor, filtering and the notifications to its data sources.
#include "platform/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetValues.h"
#include "platform/db/Session.h"
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

using namespace DataSetValues;

// ---- TDataSet: opening and loading ---------------------------------------------------------------

const TColumnInfo* TTableInfo::Column(const QString& name) const
{
    // An exact match wins over a case-insensitive one: with columns "id" and "ID", looking up "ID"
    // returns the second.
    for (const TColumnInfo& c : Columns)
        if (c.Name == name)
            return &c;
    for (const TColumnInfo& c : Columns)
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList TTableInfo::KeyColumns() const
{
    std::vector<const TColumnInfo*> keys;
    for (const TColumnInfo& c : Columns)
        if (c.PrimaryKey > 0)
            keys.push_back(&c);
    // pk holds a column's position in the primary key; columns with b at 1 and a at 2 give [b, a],
    // and columns with 0 are left out.
    std::sort(keys.begin(), keys.end(), [](auto a, auto b) { return a->PrimaryKey < b->PrimaryKey; });
    QStringList names;
    for (const TColumnInfo* c : keys)
        names << c->Name;
    return names;
}

TDataSet::TDataSet(TComponent* owner) : Owner(owner) {}

TDataSet::~TDataSet()
{
    // A dataset destroyed while open tells its sources it went inactive before detaching them.
    if (Active()) {
        state_ = dsInactive;
        Notify(Event::ActiveChanged);
    }
    // The loop runs over a copy, so changes to sources_ made while detaching cannot disturb it.
    const std::vector<TDataSource*> sources = sources_;
    for (TDataSource* s : sources)
        s->SetDataSet(nullptr);
}

bool TDataSet::Fail(const QString& message) const
{
    // The message is kept in lastError_ even from const methods, and the result is always false,
    // so callers can return Fail(...) directly.
    lastError_ = message;
    return false;
}

QSqlDatabase TDataSet::Database(bool report) const
{
    // With report false, a missing alias or a closed connection only returns the database, leaving
    // lastError_ untouched.
    if (databaseName_.trimmed().isEmpty()) {
        if (report)
            Fail(QStringLiteral("No database (alias) is set"));
        return {};
    }
    QSqlDatabase db = Session().Database(databaseName_);
    if (!db.isOpen() && report)
        Fail(Session().LastError());
    return db;
}

QSqlDatabase TDataSet::LiveDatabase() const
{
    if (databaseName_.trimmed().isEmpty()) {
        Fail(QStringLiteral("No database (alias) is set"));
        return {};
    }
    // Unlike Database, every failure here is recorded in lastError_.
    QSqlDatabase db = Session().LiveDatabase(databaseName_);
    if (!db.isOpen())
        Fail(Session().LastError());
    return db;
}

QSqlDatabase TDataSet::StatementDatabase() const
{
    // Only read-only datasets ask the session for a reading connection; every other case takes the
    // live one.
    if (!readingOnly_ || databaseName_.trimmed().isEmpty())
        return LiveDatabase();
    QSqlDatabase db = Session().LiveDatabase(databaseName_, TAccess::Reading);
    if (!db.isOpen())
        Fail(Session().LastError());
    return db;
}

bool TDataSet::CheckConnection()
{
    return LiveDatabase().isOpen();
}

QString TDataSet::EngineError(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    // The engine's own message is preferred, then the driver's, then a fixed text, so the result
    // is never empty.
    QString text = e.databaseText().simplified();
    if (text.isEmpty())
        text = e.text().simplified();
    return text.isEmpty() ? QStringLiteral("The database reported an unknown error") : text;
}

bool TDataSet::FailOn(QSqlDatabase& db, const QString& message) const
{
    // When the session sees the connection as lost, the message is wrapped to say that nothing was
    // changed.
    if (TSession::ConnectionLost(db))
        return Fail(QStringLiteral("The connection to the database server was lost, and nothing was changed: %1").arg(message));
    return Fail(message);
}

bool TDataSet::BeginStatement(QSqlDatabase& db) const
{
    // Only read-only datasets on PostgreSQL get a transaction; every other case starts nothing.
    if (!readingOnly_ || !IsPostgres(db))
        return true;
    if (!db.transaction())
        return Fail(db.lastError().text().simplified());
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SET TRANSACTION READ ONLY"))) {
        const QString error = EngineError(q);
        // A failed SET rolls the transaction back first, so no open transaction outlives the
        // error.
        db.rollback();
        return Fail(error);
    }
    return true;
}

void TDataSet::EndStatement(QSqlDatabase& db) const
{
    // Nothing was written: the read-only transaction ends without committing anything.
    if (readingOnly_ && IsPostgres(db))
        db.rollback();
}

QString TDataSet::QuotedIdentifier(const QString& name) const
{
    // Database(false) is used so that quoting never overwrites lastError_.
    const QSqlDatabase db = Database(false);
    if (db.isValid() && db.driver())
        return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
    // Without a driver, the standard double-quote form is used.
    return QuoteName(name);
}

bool TDataSet::SetDatabaseName(const QString& alias)
{
    // Setting the current alias succeeds even on an open dataset; a different alias needs it
    // closed.
    if (alias == databaseName_)
        return true;
    if (Active())
        return Fail(QStringLiteral("Cannot perform this operation on an open dataset"));
    databaseName_ = alias;
    return true;
}

QString TDataSet::QuoteName(const QString& name)
{
    QString n = name;
    // Embedded quotes are doubled: my"t becomes "my""t".
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

bool TDataSet::IsPostgres(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

bool TDataSet::ReadTableInfo(const QSqlDatabase& db, const QString& table, TTableInfo& info, QString& error)
{
    // info is reset first, so every failure leaves it empty.
    info = TTableInfo();
    if (table.trimmed().isEmpty()) {
        error = QStringLiteral("No table name is set");
        return false;
    }
    if (IsPostgres(db))
        return ReadPostgresTableInfo(db, table, info, error);

    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The name is matched case-insensitively, and only tables and views are accepted.
    q.prepare(QStringLiteral("SELECT type, sql, name FROM sqlite_master WHERE name = ? COLLATE NOCASE AND type IN ('table', 'view')"));
    q.addBindValue(table);
    if (!q.exec()) {
        error = EngineError(q);
        return false;
    }
    if (!q.next()) {
        error = QStringLiteral("Table '%1' does not exist").arg(table);
        return false;
    }
    info.IsView = q.value(0).toString() == QLatin1String("view");
    info.Name = q.value(2).toString();
    // SqlName quotes the name as stored in the schema, not as the caller spelled it.
    info.SqlName = QuoteName(info.Name);
    const QString sql = q.value(1).toString().simplified().toUpper();
    // Views never have a rowid; a table has one unless its normalised, upper-cased SQL ends in
    // WITHOUT ROWID.
    info.HasRowid = !info.IsView && !sql.endsWith(QLatin1String("WITHOUT ROWID"));
    // The first statement is finished before the query is prepared again.
    q.finish();

    q.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    q.addBindValue(table);
    if (!q.exec()) {
        error = EngineError(q);
        return false;
    }
    int keyCount = 0;
    while (q.next()) {
        TColumnInfo c;
        c.Name = q.value(0).toString();
        c.DeclaredType = q.value(1).toString();
        c.PrimaryKey = q.value(2).toInt();
        // The count of key columns decides below whether a key can alias the rowid.
        keyCount += c.PrimaryKey > 0;
        info.Columns.push_back(c);
    }
    for (TColumnInfo& c : info.Columns) {
        // Only a single-column key declared exactly INTEGER in a rowid table aliases the rowid:
        // "id INTEGER PRIMARY KEY" does, while "id INT" or a two-column key does not.
        c.RowidAlias = info.HasRowid && keyCount == 1 && c.PrimaryKey == 1 &&
                       c.DeclaredType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        c.Type = FieldTypeFromDeclared(c.DeclaredType, c.RowidAlias);
    }
    if (info.Columns.empty()) {
        error = QStringLiteral("Table '%1' has no columns").arg(table);
        return false;
    }
    return true;
}

bool TDataSet::Open()
{
    if (Active())
        return true;
    ClearError();
    // A read-only dataset may get a reading connection here.
    QSqlDatabase db = StatementDatabase();
    if (!db.isOpen())
        return false;
    TCursorPlan plan;
    if (!PrepareCursor(db, plan))
        return FailOn(db, lastError_);
    // A failed load drops any partly read rows and fields; the state stays inactive and no
    // notification is sent.
    if (!LoadRows(db, plan, false)) {
        ClearRows();
        fields_.clear();
        return false;
    }
    plan_ = plan;
    // Changes are possible only when the plan names a table to update and rows can be found again
    // by a hidden rowid or by key columns.
    modifiable_ = !plan_.UpdateTable.isEmpty() && (plan_.HiddenRowid || !plan_.KeyColumns.isEmpty());
    for (auto& f : fields_)
        f->readOnly_ = !modifiable_ || (!plan_.ColumnOfField.isEmpty() && !plan_.ColumnOfField.contains(f->name_.toUpper()));
    filterActive_ = false;
    if (filtered_ && !filter_.trimmed().isEmpty()) {
        QString error;
        // A filter that no longer compiles against the loaded fields makes the whole Open fail.
        if (!CompileFilter(filter_, filterOptions_, filterExpr_, error)) {
            ClearRows();
            fields_.clear();
            return Fail(error);
        }
        filterActive_ = true;
        // view_ collects the store rows of all_ that pass the filter.
        view_.clear();
        for (int row : all_)
            if (filterExpr_.Matches(store_, row))
                view_.push_back(row);
    }
    state_ = dsBrowse;
    // The cursor starts on the first record; an empty result leaves it at -1 with both bof_ and
    // eof_ set.
    cur_ = IsEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = IsEmpty();
    // Sources are told only after the state and cursor are final.
    Notify(Event::ActiveChanged);
    return true;
}

bool TDataSet::SetActive(bool value)
{
    if (value)
        return Open();
    Close();
    return true;
}

void TDataSet::ClearRows()
{
    store_.Clear();
    // Swapping with empty vectors releases their memory, which clear would keep.
    std::vector<int>().swap(all_);
    std::vector<int>().swap(view_);
    cur_ = -1;
    bof_ = eof_ = true;
    rowidColumn_ = -1;
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // An unposted edit buffer is discarded, not written.
    buffer_.clear();
    assigned_.clear();
    modified_ = false;
    state_ = dsInactive;
    ClearRows();
    fields_.clear();
    plan_ = TCursorPlan();
    modifiable_ = false;
    filterActive_ = false;
    Notify(Event::ActiveChanged);
}

bool TDataSet::LoadRows(QSqlDatabase& db, const TCursorPlan& plan, bool keepFields)
{
    // EndStatement runs only when BeginStatement succeeded, and then whatever the fetch's outcome.
    bool ok = BeginStatement(db);
    if (ok) {
        ok = RunAndFetch(db, plan, keepFields);
        EndStatement(db);
    }
    // On failure lastError_ is rewrapped when the connection turns out lost; success returns true
    // unchanged.
    return ok || FailOn(db, lastError_);
}

bool TDataSet::RunAndFetch(QSqlDatabase& db, const TCursorPlan& plan, bool keepFields)
{
    QSqlQuery q(db);
    // Rows are read once from front to back.
    q.setForwardOnly(true);
    bool ok = false;
    // Named parameters are bound with a ':' prefix; a failed prepare skips exec.
    if (plan.Params.empty()) {
        ok = q.exec(plan.Sql);
    } else {
        ok = q.prepare(plan.Sql);
        for (const auto& [name, value] : plan.Params)
            q.bindValue(u':' + name, value);
        ok = ok && q.exec();
    }
    if (!ok)
        return Fail(EngineError(q));
    // Only statements that return a result set can fill the dataset.
    if (!q.isSelect())
        return Fail(QStringLiteral("The statement returns no rows"));
    return FetchRows(q, plan, keepFields);
}

namespace {
// SQLite's statement under a query that runs on SQLite, else null.
sqlite3_stmt* SqliteStatement(const QSqlQuery& q)
{
    // Only the SQLite driver, with a handle whose type name matches, yields a statement; every
    // other case returns null.
    if (!q.driver() || q.driver()->dbmsType() != QSqlDriver::SQLite || !q.result())
        return nullptr;
    const QVariant handle = q.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    // The variant holds the statement pointer itself, which this reads out.
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// One value of SQLite's current row as Qt's SQLite driver gives it.
QVariant SqliteValue(sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return QVariant::fromValue<qlonglong>(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: return sqlite3_column_double(st, c);
    // NULL becomes a null QString-typed variant, which PutValue takes as null.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(st, c));
        return QByteArray(bytes, sqlite3_column_bytes(st, c));
    }
    default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        // Text is decoded from UTF-8 using the byte count that SQLite reports.
        return QString::fromUtf8(text, sqlite3_column_bytes(st, c));
    }
    }
}
} // namespace

bool TDataSet::FetchRows(QSqlQuery& q, const TCursorPlan& plan, bool keepFields)
{
    const QSqlRecord rec = q.record();
    const bool postgres = q.driver() && q.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    const int columns = rec.count();
    // With a hidden rowid, the query's last column carries the rowid and is not a field.
    const int fieldCount = plan.HiddenRowid ? columns - 1 : columns;
    if (fieldCount <= 0)
        return Fail(QStringLiteral("The statement returns no columns"));

    // Types: declared where the plan knows the column, else from what the engine reports.
    struct Def {
        QString name_;
        TFieldType type_ = ftUnknown;
        int size_ = 0;
    };
    std::vector<Def> defs(static_cast<std::size_t>(fieldCount));
    for (int i = 0; i < fieldCount; ++i) {
        Def& d = defs[i];
        d.name_ = rec.fieldName(i);
        // Declared types are keyed by upper-cased name; an unknown declared type falls back to
        // what the engine reports.
        const auto it = plan.Declared.constFind(d.name_.toUpper());
        if (it != plan.Declared.constEnd() && it->DataType != ftUnknown) {
            d.type_ = it->DataType;
            d.size_ = it->Size;
        } else {
            d.type_ = TypeFromResult(rec.field(i), postgres, d.size_);
        }
    }
    // When reloading with the same field names in the same order, the TField objects are kept, so
    // pointers handed out earlier stay valid.
    bool sameLayout = keepFields && static_cast<int>(fields_.size()) == fieldCount;
    for (int i = 0; sameLayout && i < fieldCount; ++i)
        sameLayout = fields_[i]->name_ == defs[i].name_;
    if (!sameLayout) {
        // The layout differs, so the fields are rebuilt and earlier pointers no longer refer to
        // them.
        fields_.clear();
        for (int i = 0; i < fieldCount; ++i) {
            auto f = std::unique_ptr<TField>(new TField());
            f->dataSet_ = this;
            f->index_ = i;
            fields_.push_back(std::move(f));
        }
    }
    // Names and types are refreshed even on kept fields, since the engine may report other types
    // now.
    for (int i = 0; i < fieldCount; ++i) {
        fields_[i]->name_ = defs[i].name_;
        fields_[i]->type_ = defs[i].type_;
        fields_[i]->size_ = defs[i].size_;
    }

    store_.Clear();
    for (int i = 0; i < fieldCount; ++i)
        store_.AddColumn(ValueKindOf(fields_[i]->type_));
    // The rowid column is added after the fields, at index fieldCount, and holds integers.
    rowidColumn_ = plan.HiddenRowid ? store_.AddColumn(TValueKind::Integer) : -1;

    // The common cases inline; anything else (and every change of a column's type) through PutValue.
    struct ColumnPlan {
        TValueKind Kind;
        TFieldType Type;
        bool Date;
    };
    // Each column's kind, type and whether it holds dates are cached to avoid lookups per value.
    std::vector<ColumnPlan> plans(static_cast<std::size_t>(columns));
    auto replan = [&](int c) {
        // The rowid column, which has no field, is treated as a large integer.
        const TFieldType type = c < fieldCount ? fields_[c]->type_ : ftLargeint;
        plans[c] = {store_.Kind(c), type, IsDateType(type)};
    };
    for (int c = 0; c < columns; ++c)
        replan(c);
    if (sqlite3_stmt* st = SqliteStatement(q)) {
        // SQLite's values straight from its statement: texts stay UTF-8 from the file to the
        // store, numbers never pass through a QVariant. The engine already stands on the first
        // row when it has one; a statement that stands on none is stepped from its start.
        char16_t dateText[40];
        // A positive data count means the driver already stepped onto a row during exec, which
        // must not be skipped.
        int rc = sqlite3_data_count(st) > 0 ? SQLITE_ROW : sqlite3_step(st);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            for (int c = 0; c < columns; ++c) {
                const ColumnPlan& p = plans[c];
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL:
                    // continue here goes to the next column, while break falls through to the
                    // general PutValue path.
                    store_.AppendNull(c);
                    continue;
                case SQLITE_INTEGER:
                    if (p.Kind == TValueKind::Integer) {
                        store_.AppendInt(c, sqlite3_column_int64(st, c));
                        continue;
                    }
                    // An integer enters a non-date float column as a double; in a date or text
                    // column it takes the slow path.
                    if (p.Kind == TValueKind::Float && !p.Date) {
                        store_.AppendFloat(c, static_cast<double>(sqlite3_column_int64(st, c)));
                        continue;
                    }
                    break;
                case SQLITE_FLOAT:
                    if (p.Kind == TValueKind::Float && !p.Date) {
                        store_.AppendFloat(c, sqlite3_column_double(st, c));
                        continue;
                    }
                    break;
                case SQLITE_TEXT: {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    const int n = sqlite3_column_bytes(st, c);
                    // Text columns take SQLite's UTF-8 bytes without decoding them.
                    if (p.Kind == TValueKind::Text) {
                        if (!store_.AppendBytes(c, QByteArrayView(text, n)))
                            return Fail(QStringLiteral("The result is too large to be held in memory"));
                        continue;
                    }
                    // Dates are written as ISO texts: read the plain ASCII ones without a QString.
                    if (p.Date && n <= int(std::size(dateText))) {
                        int i = 0;
                        while (i < n && static_cast<unsigned char>(text[i]) < 0x80) {
                            dateText[i] = char16_t(text[i]);
                            ++i;
                        }
                        TDateTime d = 0;
                        // i equal to n means no byte was non-ASCII.
                        if (i == n && ParseIsoDateTime(QStringView(dateText, n), p.Type, d)) {
                            store_.AppendFloat(c, d);
                            continue;
                        }
                    }
                    break;
                }
                default:
                    break;
                }
                if (!PutValue(c, -1, SqliteValue(st, c)))
                    return false;
                // PutValue may have converted the column, so its cached plan is rebuilt before the
                // next value.
                replan(c);
            }
            store_.EndRow();
        }
        // A finished statement ends with SQLITE_DONE; any other code is an engine error read from
        // SQLite itself.
        if (rc != SQLITE_DONE)
            return Fail(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))));
    } else while (q.next()) {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = q.value(c);
            if (v.isNull()) {
                store_.AppendNull(c);
                continue;
            }
            const ColumnPlan& p = plans[c];
            const int tid = v.typeId();
            // The fast paths take only exact variant types; any other type goes through PutValue.
            if (p.Kind == TValueKind::Integer && tid == QMetaType::LongLong) {
                store_.AppendInt(c, *static_cast<const qlonglong*>(v.constData()));
                continue;
            }
            if (p.Kind == TValueKind::Float) {
                if (!p.Date && tid == QMetaType::Double) {
                    store_.AppendFloat(c, *static_cast<const double*>(v.constData()));
                    continue;
                }
                TDateTime d = 0;
                if (p.Date && tid == QMetaType::QString &&
                    ParseIsoDateTime(*static_cast<const QString*>(v.constData()), p.Type, d)) {
                    store_.AppendFloat(c, d);
                    continue;
                }
            }
            if (p.Kind == TValueKind::Text && tid == QMetaType::QString) {
                if (!store_.AppendText(c, *static_cast<const QString*>(v.constData())))
                    return Fail(QStringLiteral("The result is too large to be held in memory"));
                continue;
            }
            if (!PutValue(c, -1, v))
                return false;
            replan(c);
        }
        store_.EndRow();
    }
    // next() also returns false on an error, so the query's error is checked after the loop.
    if (q.lastError().isValid())
        return Fail(EngineError(q));
    store_.Squeeze();
    // all_ lists every store row in order, 0..n-1.
    all_.resize(static_cast<std::size_t>(store_.RowCount()));
    for (int i = 0; i < store_.RowCount(); ++i)
        all_[i] = i;
    all_.shrink_to_fit();
    // view_ is cleared here; callers rebuild it when a filter is active.
    view_.clear();
    // Only a reload whose layout changed announces LayoutChanged; Open announces ActiveChanged
    // itself.
    if (!sameLayout && keepFields)
        Notify(Event::LayoutChanged);
    return true;
}

// Puts one value the engine returned into the store, appending when row < 0. Values that do not
// fit the column's type change the column: integers become doubles, anything else becomes text.
bool TDataSet::PutValue(int col, int row, const QVariant& v)
{
    const bool append = row < 0;
    if (v.isNull()) {
        append ? store_.AppendNull(col) : store_.SetNull(col, row);
        return true;
    }
    // The hidden rowid column has no field and counts as a large integer.
    const TFieldType type = col < FieldCount() ? fields_[col]->type_ : ftLargeint;
    const int tid = v.typeId();
    auto putInt = [&](std::int64_t i) {
        append ? store_.AppendInt(col, i) : store_.SetInt(col, row, i);
        return true;
    };
    auto putFloat = [&](double d) {
        append ? store_.AppendFloat(col, d) : store_.SetFloat(col, row, d);
        return true;
    };
    auto putNull = [&]() {
        append ? store_.AppendNull(col) : store_.SetNull(col, row);
        return true;
    };
    auto tooLarge = [&]() { return Fail(QStringLiteral("The result is too large to be held in memory")); };
    // demote turns the column into text and retries, and the retry then lands in the Text case.
    auto demote = [&]() { return DemoteToText(col) ? PutValue(col, row, v) : false; };

    switch (store_.Kind(col)) {
    case TValueKind::Integer:
        switch (tid) {
        case QMetaType::LongLong: case QMetaType::Int: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Bool: case QMetaType::Short: case QMetaType::UShort:
            return putInt(v.toLongLong());
        case QMetaType::Double: case QMetaType::Float: {
            const double d = v.toDouble();
            // Whole doubles within ±9e18 stay integers: 3.0 is stored as 3, while 3.5 turns the
            // column into floats and its field into ftFloat.
            if (d == std::trunc(d) && std::fabs(d) < 9.0e18)
                return putInt(static_cast<std::int64_t>(d));
            // A boolean column cannot hold a fraction, so it becomes text instead.
            if (type == ftBoolean)
                return demote();
            store_.ConvertToFloat(col);
            if (col < FieldCount())
                fields_[col]->type_ = ftFloat;
            return putFloat(d);
        }
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            // An empty text is stored as null.
            if (s.isEmpty())
                return putNull();
            bool ok = false;
            // In a boolean column, text counts only if TextToBool reads it; otherwise the column
            // becomes text.
            if (type == ftBoolean) {
                bool b = false;
                if (TextToBool(s, b))
                    return putInt(b ? 1 : 0);
                return demote();
            }
            // "42" is stored as an integer, while "4.2" converts the column to float; the rowid
            // column, which has no field, becomes text instead.
            const qlonglong i = s.toLongLong(&ok);
            if (ok)
                return putInt(i);
            const double d = s.toDouble(&ok);
            if (ok && col < FieldCount()) {
                store_.ConvertToFloat(col);
                fields_[col]->type_ = ftFloat;
                return putFloat(d);
            }
            return demote();
        }
        default:
            return demote();
        }
    case TValueKind::Float:
        // Date columns take Qt date types directly and parse text as ISO, then as Qt's ISO with
        // milliseconds; blank text is null and anything else makes the column text.
        if (IsDateType(type)) {
            switch (tid) {
            case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
                return putFloat(VariantToDateTime(v));
            case QMetaType::QString: {
                const QString& s = *static_cast<const QString*>(v.constData());
                TDateTime d = 0;
                if (ParseIsoDateTime(s, type, d))
                    return putFloat(d);
                if (s.trimmed().isEmpty())
                    return putNull();
                const QDateTime dt = QDateTime::fromString(s.trimmed(), Qt::ISODateWithMs);
                if (dt.isValid())
                    return putFloat(QDateTimeToDateTime(dt));
                return demote();
            }
            default:
                return demote();
            }
        }
        switch (tid) {
        case QMetaType::Double: case QMetaType::Float: case QMetaType::LongLong: case QMetaType::Int:
        case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Bool:
            // Any numeric type, including bool, is stored as a double.
            return putFloat(v.toDouble());
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            if (s.isEmpty())
                return putNull();
            bool ok = false;
            const double d = s.toDouble(&ok);
            return ok ? putFloat(d) : demote();
        }
        default:
            return demote();
        }
    case TValueKind::Text: {
        bool ok = false;
        if (tid == QMetaType::QString) {
            const QString& s = *static_cast<const QString*>(v.constData());
            // Text columns accept every value: bytes are decoded as UTF-8, doubles go through
            // NumberText and others through toString; only a store that cannot grow fails.
            ok = append ? store_.AppendText(col, s) : store_.SetText(col, row, s);
        } else if (tid == QMetaType::QByteArray) {
            const QString s = QString::fromUtf8(v.toByteArray());
            ok = append ? store_.AppendText(col, s) : store_.SetText(col, row, s);
        } else if (tid == QMetaType::Double) {
            const QString s = NumberText(v.toDouble());
            ok = append ? store_.AppendText(col, s) : store_.SetText(col, row, s);
        } else {
            const QString s = v.toString();
            ok = append ? store_.AppendText(col, s) : store_.SetText(col, row, s);
        }
        return ok || tooLarge();
    }
    case TValueKind::Blob: {
        // Blobs take bytes as they are, or the UTF-8 form of the value's text.
        const QByteArray b = tid == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        const bool ok = append ? store_.AppendBytes(col, b) : store_.SetBytes(col, row, b);
        return ok || tooLarge();
    }
    }
    return false;
}

bool TDataSet::DemoteToText(int col)
{
    const TValueKind kind = store_.Kind(col);
    const TFieldType type = col < FieldCount() ? fields_[col]->type_ : ftLargeint;
    // The old kind is captured before conversion, and each row's value is rewritten as text by
    // this callback.
    const bool ok = store_.ConvertToBytes(col, TValueKind::Text, [&](int row) -> QByteArray {
        if (kind == TValueKind::Integer)
            return type == ftBoolean ? QByteArray(store_.Int(col, row) ? "1" : "0")
                                     : QByteArray::number(static_cast<qlonglong>(store_.Int(col, row)));
        if (IsDateType(type))
            return IsoDateTimeText(store_.Float(col, row), type).toUtf8();
        return NumberText(store_.Float(col, row)).toUtf8();
    });
    if (!ok)
        return Fail(QStringLiteral("The result is too large to be held in memory"));
    if (col < FieldCount()) {
        // The field becomes a plain string of no fixed size.
        fields_[col]->type_ = ftString;
        fields_[col]->size_ = 0;
    }
    return true;
}

bool TDataSet::Reload()
{
    if (!Active())
        return Fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    QSqlDatabase db = StatementDatabase();
    if (!db.isOpen())
        return false;
    // Remember the current record by its key (or its number).
    std::vector<QVariant> key;
    const int oldRow = CurrentRow();
    std::vector<int> keyCols;
    if (oldRow >= 0) {
        // The current record is remembered by its hidden rowid first, then by the plan's key
        // columns.
        if (rowidColumn_ >= 0)
            keyCols.push_back(rowidColumn_);
        for (const QString& k : plan_.KeyColumns)
            for (const auto& f : fields_)
                if (plan_.ColumnOfField.value(f->name_.toUpper(), f->name_).compare(k, Qt::CaseInsensitive) == 0)
                    keyCols.push_back(f->index_);
        for (int c : keyCols)
            key.push_back(c < FieldCount() ? fields_[c]->ValueAtRow(oldRow)
                                           : QVariant::fromValue<qlonglong>(store_.Int(c, oldRow)));
    }
    // The old position serves as a fallback when the key is not found again.
    const int oldIndex = cur_;

    TCursorPlan plan;
    // The plan is prepared before anything is moved aside, so a failure here leaves the data
    // untouched.
    if (!PrepareCursor(db, plan))
        return FailOn(db, lastError_);
    // Load beside the current rows so that a failure leaves everything as it was.
    TRecordStore oldStore = std::move(store_);
    std::vector<int> oldAll = std::move(all_);
    std::vector<int> oldView = std::move(view_);
    std::vector<TFieldType> oldTypes;
    for (const auto& f : fields_)
        oldTypes.push_back(f->type_);
    const int oldRowid = rowidColumn_;
    // A fresh store lets LoadRows fill new rows while the old ones wait in oldStore.
    store_ = TRecordStore();
    if (!LoadRows(db, plan, true)) {
        const QString error = lastError_;
        store_ = std::move(oldStore);
        all_ = std::move(oldAll);
        view_ = std::move(oldView);
        rowidColumn_ = oldRowid;
        // Field types are restored only when the field count still matches the saved list.
        if (fields_.size() == oldTypes.size())
            for (std::size_t i = 0; i < oldTypes.size(); ++i)
                fields_[i]->type_ = oldTypes[i];
        return Fail(error);
    }
    plan_ = plan;
    filterActive_ = false;
    if (filtered_ && !filter_.trimmed().isEmpty()) {
        QString error;
        if (CompileFilter(filter_, filterOptions_, filterExpr_, error)) {
            filterActive_ = true;
            for (int row : all_)
                if (filterExpr_.Matches(store_, row))
                    view_.push_back(row);
        } else {
            // A filter that no longer compiles switches filtering off and leaves its message in
            // lastError_, while Reload still succeeds.
            filtered_ = false;
            lastError_ = error;
        }
    }
    int index = -1;
    // The key is searched linearly through the reachable rows; the first row whose key values all
    // match wins.
    if (!key.empty() && static_cast<int>(key.size()) == static_cast<int>(keyCols.size())) {
        const std::vector<int>& rows = Rows();
        for (int i = 0; i < static_cast<int>(rows.size()) && index < 0; ++i) {
            bool same = true;
            for (std::size_t k = 0; same && k < keyCols.size(); ++k) {
                const int c = keyCols[k];
                const QVariant v = c < FieldCount() ? fields_[c]->ValueAtRow(rows[i])
                                                    : QVariant::fromValue<qlonglong>(store_.Int(c, rows[i]));
                same = v == key[k];
            }
            if (same)
                index = i;
        }
    }
    if (index < 0)
        index = std::min(oldIndex, RecordCount() - 1);
    cur_ = IsEmpty() ? -1 : std::max(index, 0);
    // bof_ is true only on the first record.
    bof_ = cur_ <= 0;
    eof_ = IsEmpty();
    Notify(Event::DataSetChanged);
    return true;
}

bool TDataSet::Refresh()
{
    // A pending edit is posted first; if the post fails, nothing reloads.
    if (!CheckActive() || !CheckBrowseMode())
        return false;
    return Reload();
}

std::size_t TDataSet::MemoryUsed() const
{
    // Capacities, not sizes, are counted, since that is the memory actually held.
    return store_.MemoryUsed() + all_.capacity() * sizeof(int) + view_.capacity() * sizeof(int);
}

// ---- fields and records --------------------------------------------------------------------------

TField* TDataSet::Fields(int index) const
{
    // Out-of-range indexes return null without setting an error.
    return index >= 0 && index < FieldCount() ? fields_[index].get() : nullptr;
}

TField* TDataSet::FindField(const QString& name) const
{
    // The first field whose name matches case-insensitively is returned.
    for (const auto& f : fields_)
        if (f->name_.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name)
{
    TField* f = FindField(name);
    // A missing field sets lastError_ but still returns null, which callers must check.
    if (!f)
        Fail(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& f : fields_)
        names << f->name_;
    return names;
}

QVariant TDataSet::ValueAt(int recNo, int fieldIndex) const
{
    if (recNo < 1 || recNo > RecordCount() || fieldIndex < 0 || fieldIndex >= FieldCount())
        return {};
    // The current record in dsEdit returns the buffered, unposted value; other states read the
    // store.
    if ((state_ == dsEdit) && recNo - 1 == cur_)
        return buffer_[fieldIndex];
    // recNo counts through Rows(); the mapped store row is what is read.
    return fields_[fieldIndex]->ValueAtRow(Rows()[recNo - 1]);
}

QString TDataSet::DisplayTextAt(int recNo, int fieldIndex) const
{
    if (recNo < 1 || recNo > RecordCount() || fieldIndex < 0 || fieldIndex >= FieldCount())
        return {};
    const TField& f = *fields_[fieldIndex];
    const QVariant v = ValueAt(recNo, fieldIndex);
    if (f.IsBlob())
        return BlobDisplay(f.type_, !v.isValid());
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return FloatToStr(v.toDouble());
    case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
        return FieldDateToStr(VariantToDateTime(v), f.type_);
    default: return v.toString();
    }
}

// ---- the cursor ----------------------------------------------------------------------------------

bool TDataSet::CheckActive()
{
    if (!Active())
        return Fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    return true;
}

bool TDataSet::CheckBrowseMode()
{
    // An edit or insert is posted, and the cursor can move only if the post succeeds.
    if (state_ == dsEdit || state_ == dsInsert)
        return Post();
    return Active();
}

void TDataSet::MoveTo(int index, bool notify)
{
    const int old = cur_;
    cur_ = index;
    // Scrolled carries the distance moved; no event is sent when the position does not change.
    if (notify && cur_ != old)
        Notify(Event::Scrolled, cur_ - old);
}

void TDataSet::First()
{
    if (!CheckBrowseMode())
        return;
    bof_ = true;
    eof_ = IsEmpty();
    // An empty dataset leaves the cursor at -1 with both flags set.
    MoveTo(IsEmpty() ? -1 : 0, true);
}

void TDataSet::Last()
{
    if (!CheckBrowseMode())
        return;
    eof_ = true;
    bof_ = IsEmpty();
    // On an empty dataset this moves to -1.
    MoveTo(RecordCount() - 1, true);
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    if (!CheckBrowseMode())
        return 0;
    if (IsEmpty()) {
        bof_ = eof_ = true;
        return 0;
    }
    // The sum is clamped in long long so it cannot overflow an int: from index 3 of 5 records,
    // MoveBy(10) goes to 4 (moved 1, eof_ set) and MoveBy(-10) goes to 0 (moved -3, bof_ set).
    const long long target = std::clamp<long long>(static_cast<long long>(cur_) + distance, 0, RecordCount() - 1);
    const int moved = static_cast<int>(target - cur_);
    // Each flag is set only when a move in its direction fell short; MoveBy(0) clears both.
    bof_ = distance < 0 && moved > distance;
    eof_ = distance > 0 && moved < distance;
    MoveTo(static_cast<int>(target), true);
    return moved;
}

bool TDataSet::SetRecNo(int recNo)
{
    if (!CheckBrowseMode())
        return false;
    // A record number out of range fails and leaves the cursor where it was.
    if (recNo < 1 || recNo > RecordCount())
        return Fail(QStringLiteral("Record %1 does not exist").arg(recNo));
    bof_ = eof_ = false;
    MoveTo(recNo - 1, true);
    return true;
}

// ---- filtering -----------------------------------------------------------------------------------

bool TDataSet::CompileFilter(const QString& text, TFilterOptions options, TFilterExpr& out, QString& error) const
{
    // The filter is compiled against the current fields, with their types and indexes.
    std::vector<TFilterField> fields;
    for (const auto& f : fields_)
        fields.push_back({f->name_, f->type_, f->index_});
    return out.Compile(text, fields, store_, options, &error);
}

void TDataSet::ApplyFilter()
{
    view_.clear();
    filterActive_ = filtered_ && !filterExpr_.IsEmpty();
    // view_ is filled only while a filter is active.
    if (filterActive_)
        for (int row : all_)
            if (filterExpr_.Matches(store_, row))
                view_.push_back(row);
    bof_ = true;
    eof_ = IsEmpty();
    // Any filter change returns the cursor to the first record.
    cur_ = IsEmpty() ? -1 : 0;
    Notify(Event::DataSetChanged);
}

bool TDataSet::SetFilter(const QString& text)
{
    if (text == filter_)
        return true;
    QString error;
    if (!Active()) {
        // On a closed dataset only the syntax can be checked, since there are no fields yet.
        if (!TFilterExpr::CheckSyntax(text, &error))
            return Fail(error);
        filter_ = text;
        return true;
    }
    if (!CheckBrowseMode())
        return false;
    TFilterExpr expr;
    // The new text is stored only after it compiles, and applied only while filtering is on.
    if (!CompileFilter(text, filterOptions_, expr, error))
        return Fail(error);
    filter_ = text;
    if (filtered_) {
        filterExpr_ = std::move(expr);
        ApplyFilter();
    }
    return true;
}

bool TDataSet::SetFiltered(bool value)
{
    if (value == filtered_)
        return true;
    if (!Active()) {
        filtered_ = value;
        return true;
    }
    if (!CheckBrowseMode())
        return false;
    // Turning filtering on compiles the stored text; turning it off skips compilation and
    // ApplyFilter then finds no active filter.
    if (value) {
        TFilterExpr expr;
        QString error;
        if (!CompileFilter(filter_, filterOptions_, expr, error))
            return Fail(error);
        filterExpr_ = std::move(expr);
    }
    filtered_ = value;
    ApplyFilter();
    return true;
}

bool TDataSet::SetFilterOptions(TFilterOptions options)
{
    if (options == filterOptions_)
        return true;
    // New options are compiled and applied at once only on an open, filtered dataset; otherwise
    // they wait for the next compile.
    if (Active() && filtered_) {
        if (!CheckBrowseMode())
            return false;
        TFilterExpr expr;
        QString error;
        if (!CompileFilter(filter_, options, expr, error))
            return Fail(error);
        filterOptions_ = options;
        filterExpr_ = std::move(expr);
        ApplyFilter();
        return true;
    }
    filterOptions_ = options;
    return true;
}

// ---- notifications -------------------------------------------------------------------------------

void TDataSet::Notify(Event e, int info, TField* field)
{
    // While controls are disabled, events collapse into two flags, with ActiveChanged kept apart
    // from every other event.
    if (disableCount_ > 0) {
        if (e == Event::ActiveChanged)
            pendingActive_ = true;
        else
            pendingChange_ = true;
        return;
    }
    // A copy is walked, and each source is checked again, so one removed by an earlier broadcast
    // receives nothing.
    const std::vector<TDataSource*> sources = sources_;
    for (TDataSource* s : sources)
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end())
            s->Broadcast(static_cast<int>(e), info, field);
}

void TDataSet::EnableControls()
{
    // Calls with nothing disabled are ignored; only the call that brings the count to zero sends
    // anything.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    const bool activeChanged = pendingActive_;
    pendingActive_ = pendingChange_ = false;
    // One ActiveChanged is sent if any was held back; otherwise an open dataset gets one
    // DataSetChanged, whether or not changes were pending.
    if (activeChanged)
        Notify(Event::ActiveChanged);
    else if (Active())
        Notify(Event::DataSetChanged);
}

void TDataSet::AddDataSource(TDataSource* s)
{
    // A source already registered is not added twice.
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end())
        sources_.push_back(s);
}

void TDataSet::RemoveDataSource(TDataSource* s)
{
    sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
}
