// The value helpers the dataset's units share.
#include "platform/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Session.h"
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include "platform/db/DataSetValues.h"

namespace DataSetValues {
// For PostgreSQL, the column's type OID is named and mapped, and for text types the driver's
// length goes into size. size is left unchanged in every other case. Unknown OIDs and other
// engines fall back on the Qt meta type, with unsigned types mapped to the signed field type of
// the same width and any unlisted type read as text.
TFieldType TypeFromResult(const QSqlField& f, bool postgres, int& size)
{
    if (postgres) {
        const QString name = PostgresTypeName(f.typeID());
        if (!name.isEmpty()) {
            TDeclaredType t = PostgresFieldType(name);
            if (IsTextType(t.DataType) && f.length() > 0)
                size = f.length();
            return t.DataType;
        }
    }
    switch (f.metaType().id()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Short: case QMetaType::UShort: return ftSmallint;
    case QMetaType::Int: case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftString;
    }
}

// The columns of a PostgreSQL table or view, read from the server's catalog. The name is taken
// as written first (whatever its case), then as SQL reads it (folded to lower case, perhaps with
// a schema), then as the one visible relation whose name differs from it only in case: names are
// compared without regard to case, as SQLite compares them.
bool ReadPostgresTableInfo(const QSqlDatabase& db, const QString& table, TTableInfo& info, QString& error)
{
    // The kinds searched are ordinary, partitioned and foreign tables, views and materialized
    // views. The last column is the schema-qualified name with each part quoted.
    const QString relation = QStringLiteral(
        "SELECT c.oid, c.relname, n.nspname, c.relkind, quote_ident(n.nspname) || '.' || quote_ident(c.relname) "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND ");
    // Embedded double quotes are doubled so the whole name can be wrapped in quotes. For example,
    // My"T becomes "My""T", which to_regclass reads with its exact case.
    QString quoted = table;
    quoted.replace(u'"', QStringLiteral("\"\""));
    const std::pair<QString, QString> lookups[] = {
        {relation + QStringLiteral("c.oid = to_regclass(?)"), u'"' + quoted + u'"'},
        {relation + QStringLiteral("c.oid = to_regclass(?)"), table},
        {relation + QStringLiteral("pg_table_is_visible(c.oid) AND lower(c.relname) = lower(?)"), table},
    };
    QString oid;
    QString lastError;
    // The three lookups are tried in order, and the first one that finds exactly one relation sets
    // oid.
    for (const auto& [sql, arg] : lookups) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.addBindValue(arg);
        if (!q.exec()) {
            lastError = q.lastError().databaseText().simplified(); // a name SQL cannot read: try on
            continue;
        }
        if (!q.next())
            continue;
        const QString first = q.value(0).toString();
        info.Name = q.value(1).toString();
        info.Schema = q.value(2).toString();
        info.IsView = q.value(3).toString() == QLatin1String("v") || q.value(3).toString() == QLatin1String("m");
        info.SqlName = q.value(4).toString();
        // info has already been filled from this row. A later lookup overwrites it, and a total
        // failure resets it below.
        if (q.next())
            continue; // names that differ only in case: none of them is meant
        oid = first;
        break;
    }
    // Nothing was found uniquely, so a partly filled info is cleared before reporting.
    if (oid.isEmpty()) {
        info = TTableInfo();
        error = QStringLiteral("Table '%1' does not exist").arg(table);
        return false;
    }

    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The last column is the column's 1-based position in the primary key, or 0 when it is not
    // part of it. System columns (attnum of 0 or less) and dropped columns are skipped.
    const QString columns = QStringLiteral(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), t.typtype, format_type(t.typbasetype, t.typtypmod), "
        "t.typname, a.attidentity, pg_get_expr(d.adbin, d.adrelid), "
        "COALESCE((SELECT k.ord FROM pg_index i, unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS k(attnum, ord) "
        "          WHERE i.indrelid = a.attrelid AND i.indisprimary AND k.attnum = a.attnum), 0) "
        "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
        "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "WHERE a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum").arg(oid);
    if (!q.exec(columns)) {
        error = q.lastError().databaseText().simplified();
        return false;
    }
    while (q.next()) {
        TColumnInfo c;
        c.Name = q.value(0).toString();
        // For a domain, the domain's name is kept as the declared type, and the field type is
        // derived from its base type together with that name.
        const bool domain = q.value(2).toString() == QLatin1String("d");
        c.DeclaredType = domain ? q.value(4).toString() : q.value(1).toString();
        c.Type = domain ? PostgresFieldType(q.value(3).toString(), q.value(4).toString())
                        : PostgresFieldType(q.value(1).toString());
        // An identity column, or a default that calls nextval, counts as generated. Generated
        // numeric columns become ftAutoInc unless they are ftLargeint, which stays as it is.
        const bool generated = !q.value(5).toString().isEmpty() ||
                               q.value(6).toString().startsWith(QLatin1String("nextval("));
        if (generated && c.Type.DataType != ftLargeint && IsNumericType(c.Type.DataType))
            c.Type.DataType = ftAutoInc;
        c.PrimaryKey = q.value(7).toInt();
        info.Columns.push_back(c);
    }
    if (info.Columns.empty()) {
        error = QStringLiteral("Table '%1' has no columns").arg(table);
        return false;
    }
    return true;
}

// Gives the shortest text that reads back to the same double, in 'g' form. For example, 0.1 gives
// "0.1" and 1e20 gives "1e+20".
QString NumberText(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Compares the trimmed text without regard to case, so " yes " gives true. Any other text,
// including "" or "2", returns false and leaves value unchanged.
bool TextToBool(const QString& text, bool& value)
{
    const QString t = text.trimmed();
    for (const char* yes : {"TRUE", "T", "YES", "Y", "1"})
        if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) {
            value = true;
            return true;
        }
    for (const char* no : {"FALSE", "F", "NO", "N", "0"})
        if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0) {
            value = false;
            return true;
        }
    return false;
}

// A canonical date value (QDate, QTime, QDateTime) as TDateTime.
TDateTime VariantToDateTime(const QVariant& v)
{
    // A time becomes a fraction of a day. For example, 06:00 is 21600000 ms / 86400000 = 0.25.
    switch (v.typeId()) {
    case QMetaType::QDate: return DateToDateTime(v.toDate());
    case QMetaType::QTime: return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case QMetaType::QDateTime: return QDateTimeToDateTime(v.toDateTime());
    default: return v.toDouble();
    }
}

// Rebuilds a date-kind value from a TDateTime number: the date part for ftDate, the time of day
// for ftTime, and the full date-time for every other type.
QVariant DateTimeVariant(TDateTime d, TFieldType type)
{
    if (type == ftDate)
        return DateTimeToDate(d);
    if (type == ftTime)
        return DateTimeToQDateTime(d).time();
    return DateTimeToQDateTime(d);
}

// Wraps the type's name in parentheses, in lower case for a null value and in upper case
// otherwise, so a name X shows as (x) when null and (X) when set.
QString BlobDisplay(TFieldType type, bool null)
{
    const QString name = FieldTypeName(type);
    return u'(' + (null ? name.toLower() : name.toUpper()) + u')';
}
} // namespace DataSetValues
