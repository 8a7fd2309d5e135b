#include "platform/db/Table.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {
// A collation that orders texts without regard to case, as SQLite's NOCASE does: ICU's root
// collation, which the server offers when it was built with ICU (empty otherwise).
QString CaseInsensitiveCollation(const QSqlDatabase& db)
{
    // Queried on every call. A server without this collation gives no COLLATE clause, and the
    // order then follows each column's own collation.
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu'")) && q.next())
        return QStringLiteral(" COLLATE \"und-x-icu\"");
    return {};
}

QStringList SplitFields(const QString& fields)
{
    // Empty pieces are dropped and the rest are trimmed, so "A;;B; " gives A and B.
    QStringList out;
    for (const QString& f : fields.split(u';'))
        if (!f.trimmed().isEmpty())
            out << f.trimmed();
    return out;
}
} // namespace

TTable::TTable(TComponent* owner) : TDataSet(owner) {}

bool TTable::SetTableName(const QString& name)
{
    // An equal name changes nothing, even on an open dataset. A new name drops indexDefs_, which
    // described the old table.
    if (name == tableName_)
        return true;
    if (Active())
        return Fail(QStringLiteral("Cannot perform this operation on an open dataset"));
    tableName_ = name;
    indexDefs_.clear();
    return true;
}

bool TTable::SetExclusive(bool value)
{
    if (value == exclusive_)
        return true;
    if (Active())
        return Fail(QStringLiteral("Cannot perform this operation on an open dataset"));
    exclusive_ = value;
    return true;
}

const TIndexDef* TTable::FindIndex(const QString& name) const
{
    // The primary key's entry has an empty name, so it can never be found by name.
    for (const TIndexDef& d : indexDefs_)
        if (!d.Name.isEmpty() && d.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

bool TTable::UpdateIndexDefs()
{
    QSqlDatabase db = LiveDatabase();
    if (!db.isOpen())
        return false;
    TTableInfo info;
    QString error;
    if (!ReadTableInfo(db, tableName_, info, error))
        return FailOn(db, error);
    // The new list is built in defs and replaces indexDefs_ only on success, so a failed read
    // keeps the previous list.
    std::vector<TIndexDef> defs;
    const QStringList keys = info.KeyColumns();
    // The primary key becomes the unnamed first entry, its columns joined by ';'.
    if (!keys.isEmpty())
        defs.push_back({QString(), keys.join(u';'), ixPrimary | ixUnique});

    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (IsPostgres(db)) {
        // The indexes over plain columns, in the order they were made. An index over expressions
        // cannot order a table and is left out; one whose keys use a collation of ICU orders
        // without regard to case.
        q.prepare(QStringLiteral(
            "SELECT ic.relname, i.indisunique, "
            "(SELECT string_agg(a.attname, ';' ORDER BY k.ord) FROM unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS k(attnum, ord) "
            " JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum WHERE k.ord <= i.indnkeyatts), "
            "(SELECT bool_and((i.indoption[k.ord - 1] & 1) = 1) FROM unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS k(attnum, ord) "
            " WHERE k.ord <= i.indnkeyatts), "
            "(SELECT bool_or(k.attnum = 0) FROM unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS k(attnum, ord) "
            " WHERE k.ord <= i.indnkeyatts) OR i.indexprs IS NOT NULL, "
            "(SELECT COALESCE(bool_or(co.collprovider = 'i'), false) FROM unnest(CAST(i.indcollation AS oid[])) AS kc(coll) "
            " JOIN pg_collation co ON co.oid = kc.coll) "
            "FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid "
            "WHERE i.indrelid = to_regclass(?) AND NOT i.indisprimary ORDER BY ic.oid"));
        // to_regclass takes the SQL name, so a schema-qualified table resolves; an unknown name
        // gives NULL and hence no rows.
        q.addBindValue(info.SqlName);
        if (!q.exec())
            return FailOn(db, EngineError(q));
        // Result columns are: 0 the index name, 1 unique, 2 the key columns in key order (included
        // non-key columns left out), 3 all keys descending, 4 any expression key, and 5 any ICU
        // collation.
        while (q.next()) {
            const QString fields = q.value(2).toString();
            if (fields.isEmpty() || q.value(4).toBool())
                continue; // an index over expressions
            TIndexOptions options;
            if (q.value(1).toBool())
                options |= ixUnique;
            if (q.value(3).toBool())
                options |= ixDescending;
            if (q.value(5).toBool())
                options |= ixCaseInsensitive;
            defs.push_back({q.value(0).toString(), fields, options});
        }
        indexDefs_ = std::move(defs);
        return true;
    }

    // Index names in creation order, with their kind from the engine's index list.
    q.prepare(QStringLiteral("SELECT m.name, l.\"unique\", l.origin FROM sqlite_master m "
                             "JOIN pragma_index_list(?) l ON l.name = m.name "
                             "WHERE m.type = 'index' ORDER BY m.rowid"));
    q.addBindValue(info.Name);
    if (!q.exec())
        return FailOn(db, EngineError(q));
    struct Entry {
        QString Name;
        bool Unique;
    };
    std::vector<Entry> entries;
    while (q.next()) {
        if (q.value(2).toString() == QLatin1String("pk"))
            continue; // already listed as the primary index
        entries.push_back({q.value(0).toString(), q.value(1).toInt() != 0});
    }
    q.finish();
    for (const Entry& e : entries) {
        QSqlQuery c(db);
        c.setForwardOnly(true);
        c.prepare(QStringLiteral("SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"));
        c.addBindValue(e.Name);
        if (!c.exec())
            return FailOn(db, EngineError(c));
        QStringList fields;
        // Descending only when every key is descending, case-insensitive when any key uses NOCASE.
        // Example: (Name COLLATE NOCASE, Id DESC) counts as case-insensitive but not descending.
        bool allDesc = true, noCase = false, expression = false;
        while (c.next()) {
            if (c.value(0).isNull())
                expression = true;
            fields << c.value(0).toString();
            allDesc = allDesc && c.value(1).toInt() != 0;
            noCase = noCase || c.value(2).toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0;
        }
        if (expression || fields.isEmpty())
            continue;
        TIndexOptions options;
        if (e.Unique)
            options |= ixUnique;
        if (allDesc)
            options |= ixDescending;
        if (noCase)
            options |= ixCaseInsensitive;
        defs.push_back({e.Name, fields.join(u';'), options});
    }
    indexDefs_ = std::move(defs);
    return true;
}

void TTable::GetIndexNames(QStringList& list)
{
    list.clear();
    // The result of the refresh is not checked here; the list is built from whatever indexDefs_
    // then holds, and the unnamed primary entry is left out.
    UpdateIndexDefs();
    for (const TIndexDef& d : indexDefs_)
        if (!d.Name.isEmpty())
            list << d.Name;
}

bool TTable::AddIndex(const QString& name, const QString& fields, TIndexOptions options)
{
    const QString n = name.trimmed();
    const QStringList cols = SplitFields(fields);
    // The arguments are checked before any database work. The list is then refreshed so that the
    // duplicate check also sees indexes made elsewhere.
    if (n.isEmpty())
        return Fail(QStringLiteral("An index needs a name"));
    if (cols.isEmpty())
        return Fail(QStringLiteral("The index '%1' needs at least one field").arg(n));
    if (options.testFlag(ixPrimary))
        return Fail(QStringLiteral("A primary index cannot be added to an existing table"));
    // Index names are compared without regard to case, on PostgreSQL as on SQLite.
    if (!UpdateIndexDefs())
        return false;
    if (FindIndex(n))
        return Fail(QStringLiteral("Index '%1' exists already").arg(n));
    QSqlDatabase db = LiveDatabase();
    if (!db.isOpen())
        return false;
    TTableInfo info;
    QString error;
    if (!ReadTableInfo(db, tableName_, info, error))
        return FailOn(db, error);
    const bool postgres = IsPostgres(db);
    // Case-insensitive keys get SQLite's NOCASE or, on PostgreSQL, the ICU collation when the
    // server offers it.
    const QString noCase = !options.testFlag(ixCaseInsensitive) ? QString()
                           : postgres                           ? CaseInsensitiveCollation(db)
                                                                : QStringLiteral(" COLLATE NOCASE");
    QStringList parts;
    for (const QString& c : cols) {
        // Each field is resolved without regard to case and written through QuoteName as the
        // engine spells it. The collation and DESC go on every key: two fields with ixDescending
        // give two descending keys.
        const TColumnInfo* column = info.Column(c);
        if (!column)
            return Fail(QStringLiteral("Field '%1' not found").arg(c));
        QString part = QuoteName(column->Name) + noCase;
        if (options.testFlag(ixDescending))
            part += QStringLiteral(" DESC");
        parts << part;
    }
    QSqlQuery q(db);
    const QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                            .arg(options.testFlag(ixUnique) ? QStringLiteral("UNIQUE ") : QString(), QuoteName(n),
                                 info.SqlName, parts.join(QStringLiteral(", ")));
    if (!q.exec(sql))
        return FailOn(db, EngineError(q));
    // Refreshing afterwards lets SetIndexName find the new index at once.
    return UpdateIndexDefs();
}

bool TTable::DeleteIndex(const QString& name)
{
    if (!UpdateIndexDefs())
        return false;
    const TIndexDef* def = FindIndex(name);
    if (!def) {
        // Only the primary entry is unnamed, so an empty name is never found; that case gets its
        // own message.
        if (name.trimmed().isEmpty())
            return Fail(QStringLiteral("The primary index cannot be deleted"));
        return Fail(QStringLiteral("Index '%1' not found").arg(name));
    }
    // The index an open dataset is ordered by cannot be dropped; on a closed dataset it can, and
    // IndexName is then cleared.
    const bool current = def->Name.compare(indexName_, Qt::CaseInsensitive) == 0;
    if (current && Active())
        return Fail(QStringLiteral("Index '%1' is in use").arg(def->Name));
    QSqlDatabase db = LiveDatabase();
    if (!db.isOpen())
        return false;
    TTableInfo info;
    QString error;
    if (!ReadTableInfo(db, tableName_, info, error))
        return FailOn(db, error);
    // A PostgreSQL index lies in its table's schema.
    const QString index = info.Schema.isEmpty() ? QuoteName(def->Name) : QuoteName(info.Schema) + u'.' + QuoteName(def->Name);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DROP INDEX %1").arg(index)))
        return FailOn(db, EngineError(q));
    if (current)
        indexName_.clear();
    return UpdateIndexDefs();
}

bool TTable::SetIndexName(const QString& name)
{
    const QString n = name.trimmed();
    // An IndexName differing only in case, with no IndexFieldNames set, counts as unchanged.
    if (n.compare(indexName_, Qt::CaseInsensitive) == 0 && indexFieldNames_.isEmpty())
        return true;
    QString canonical = n;
    if (!n.isEmpty()) {
        // Checked against the engine whenever the table can be reached.
        const bool reachable = !tableName_.isEmpty() && !DatabaseName().isEmpty() && UpdateIndexDefs();
        if (reachable || Active()) {
            const TIndexDef* def = FindIndex(n);
            if (!def)
                return Fail(QStringLiteral("Index '%1' not found").arg(n));
            // The stored name takes the engine's spelling.
            canonical = def->Name;
        }
    }
    const QString oldName = indexName_, oldFields = indexFieldNames_;
    indexName_ = canonical;
    indexFieldNames_.clear();
    // On a failed reload, both names are put back, so the dataset keeps its previous order.
    if (Active() && !Reload()) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        return false;
    }
    return true;
}

bool TTable::SetIndexFieldNames(const QString& fields)
{
    // Compared exactly, so a change in spacing or case counts as a change.
    if (fields == indexFieldNames_)
        return true;
    // Fields are checked only on an open dataset; a closed one has them checked by OrderBy when it
    // opens.
    if (Active())
        for (const QString& f : SplitFields(fields))
            if (!FindField(f))
                return Fail(QStringLiteral("Field '%1' not found").arg(f));
    const QString oldName = indexName_, oldFields = indexFieldNames_;
    indexFieldNames_ = fields;
    indexName_.clear();
    if (Active() && !Reload()) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        return false;
    }
    return true;
}

bool TTable::OrderBy(const QSqlDatabase& db, const TTableInfo& info, QString& order)
{
    // A quoted name that is no column would be taken as a constant by SQLite: check first. Names
    // are compared without regard to case and written as the engine spells them.
    QString column;
    // known sets column as a side effect; the caller reads column right after each successful
    // call.
    auto known = [&](const QString& f) {
        const TColumnInfo* c = info.Column(f);
        if (!c)
            return Fail(QStringLiteral("Field '%1' not found").arg(f));
        column = QuoteName(c->Name);
        return true;
    };
    // Empty values come first, as SQLite orders them (PostgreSQL's own order puts them last).
    const bool postgres = IsPostgres(db);
    const QString nullsFirst = postgres ? QStringLiteral(" NULLS FIRST") : QString();
    const QString nullsLast = postgres ? QStringLiteral(" NULLS LAST") : QString();
    QStringList parts;
    // IndexFieldNames takes precedence over IndexName; its fields are always ascending.
    if (!indexFieldNames_.trimmed().isEmpty()) {
        for (const QString& f : SplitFields(indexFieldNames_)) {
            if (!known(f))
                return false;
            parts << column + nullsFirst;
        }
    } else if (!indexName_.isEmpty()) {
        const TIndexDef* def = FindIndex(indexName_);
        if (!def)
            return Fail(QStringLiteral("Index '%1' not found").arg(indexName_));
        const QString noCase = !def->Options.testFlag(ixCaseInsensitive) ? QString()
                               : postgres                                ? CaseInsensitiveCollation(db)
                                                                         : QStringLiteral(" COLLATE NOCASE");
        // Example: an index on Name;Id with ixDescending gives, on PostgreSQL, ORDER BY Name DESC
        // NULLS LAST, Id DESC NULLS LAST, with both names quoted.
        for (const QString& f : SplitFields(def->Fields)) {
            if (!known(f))
                return false;
            QString part = column + noCase;
            if (def->Options.testFlag(ixDescending))
                part += QStringLiteral(" DESC") + nullsLast;
            else
                part += nullsFirst;
            parts << part;
        }
    } else {
        // With no order chosen, rows follow the primary key, or SQLite's rowid when there is none.
        // A table with neither gets no ORDER BY.
        for (const QString& k : info.KeyColumns())
            parts << QuoteName(k);
        if (parts.isEmpty() && info.HasRowid)
            parts << QStringLiteral("_rowid_");
    }
    order = parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
    return true;
}

bool TTable::PrepareCursor(QSqlDatabase& db, TCursorPlan& plan)
{
    TTableInfo info;
    QString error;
    if (!ReadTableInfo(db, tableName_, info, error))
        return Fail(error);
    // The index list is refreshed so that OrderBy sees the engine's current indexes.
    if (!UpdateIndexDefs())
        return false;
    QString order;
    if (!OrderBy(db, info, order))
        return false;
    for (const TColumnInfo& c : info.Columns)
        plan.Declared.insert(c.Name.toUpper(), c.Type);
    plan.KeyColumns = info.KeyColumns();
    // The rowid is added as an extra column after * only when there is no primary key.
    plan.HiddenRowid = plan.KeyColumns.isEmpty() && info.HasRowid;
    // A view gets no update table, so UpdateTable and UpdateTableSql stay empty.
    if (!info.IsView) {
        plan.UpdateTable = info.Name;
        plan.UpdateTableSql = info.SqlName;
    }
    plan.Sql = QStringLiteral("SELECT *%1 FROM %2%3")
                   .arg(plan.HiddenRowid ? QStringLiteral(", _rowid_") : QString(), info.SqlName, order);
    return true;
}
