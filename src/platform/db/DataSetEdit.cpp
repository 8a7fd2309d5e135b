// Editing a dataset: inserting, changing and deleting rows, written back to the database by
// the row's key.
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
#include <algorithm>
#include <cmath>

using namespace DataSetValues;

// ---- editing -------------------------------------------------------------------------------------

bool TDataSet::CanModify() const
{
    // A reading dataset runs on a read-only connection: its rows cannot be written back.
    return Active() && modifiable_ && !readingOnly_;
}

// Turns a value assigned to a field into the form the edit buffer holds for that field's kind. On
// rejection it sets error and returns an invalid variant. SetValue tells a failure from a null
// result only by whether error is non-empty.
QVariant TDataSet::ConvertForField(const TField& f, const QVariant& value, QString& error) const
{
    // An invalid or null input becomes an invalid variant, which the buffer and Post treat as
    // null.
    if (!value.isValid() || value.isNull())
        return {};
    const int tid = value.typeId();
    const bool isText = tid == QMetaType::QString;
    const QString text = isText ? value.toString() : QString();
    // An empty text assigned to a non-text field clears it instead of failing to parse. For
    // example, "" on an integer field gives null, not an error.
    if (isText && text.isEmpty() && !IsTextType(f.type_))
        return {};
    switch (ValueKindOf(f.type_)) {
    case TValueKind::Integer: {
        // Booleans are stored with the integer kind. Text goes through TextToBool, so "Y" or "0"
        // are accepted and anything else, such as "maybe", is rejected.
        if (f.type_ == ftBoolean) {
            bool b = false;
            if (isText) {
                if (TextToBool(text, b))
                    return b;
                error = QStringLiteral("'%1' is not a valid Boolean value for field '%2'").arg(text, f.name_);
                return {};
            }
            return value.toBool();
        }
        // Text and floating inputs both land in d so they share the whole-number and range check
        // below. Other types convert directly through toLongLong.
        double d = 0;
        if (isText) {
            if (!TryStrToNumber(text, d)) {
                error = QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(text, f.name_);
                return {};
            }
        } else if (tid == QMetaType::Double || tid == QMetaType::Float) {
            d = value.toDouble();
        } else {
            bool ok = false;
            const qlonglong i = value.toLongLong(&ok);
            if (ok)
                return QVariant::fromValue<qlonglong>(i);
            error = QStringLiteral("The value is not valid for field '%1'").arg(f.name_);
            return {};
        }
        // Rejects fractions and magnitudes of 9.0e18 or more, which stays below the qlonglong
        // limit of about 9.22e18 so the cast cannot overflow. For example, "12.5" fails and "12.0"
        // gives 12.
        if (d != std::trunc(d) || std::fabs(d) >= 9.0e18) {
            error = QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(FloatToStr(d), f.name_);
            return {};
        }
        return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(d));
    }
    case TValueKind::Float: {
        // Date fields share the float kind. The input is reduced to a TDateTime number and rebuilt
        // by DateTimeVariant as the date, time or date-time value the field type calls for.
        if (IsDateType(f.type_)) {
            TDateTime d = 0;
            switch (tid) {
            case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
                d = VariantToDateTime(value);
                break;
            case QMetaType::QString:
                if (!TryStrToFieldDate(text, f.type_, d)) {
                    error = QStringLiteral("'%1' is not a valid date for field '%2'").arg(text, f.name_);
                    return {};
                }
                break;
            // Any other type is read as a TDateTime number, so a plain double such as 1.5 is taken
            // as a day count with a time of day.
            default: {
                bool ok = false;
                d = value.toDouble(&ok);
                if (!ok) {
                    error = QStringLiteral("The value is not a valid date for field '%1'").arg(f.name_);
                    return {};
                }
            }
            }
            return DateTimeVariant(d, f.type_);
        }
        double d = 0;
        if (isText) {
            if (!TryStrToNumber(text, d)) {
                error = QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(text, f.name_);
                return {};
            }
            return d;
        }
        bool ok = false;
        d = value.toDouble(&ok);
        if (!ok) {
            error = QStringLiteral("The value is not valid for field '%1'").arg(f.name_);
            return {};
        }
        return d;
    }
    // Bytes are decoded as UTF-8. Doubles use the shortest text that reads back to the same
    // number, so 0.1 stays "0.1".
    case TValueKind::Text:
        if (tid == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        if (tid == QMetaType::Double)
            return NumberText(value.toDouble());
        return value.toString();
    // Blob fields keep bytes as they are. Any other value is stored as the UTF-8 of its text.
    case TValueKind::Blob:
        if (tid == QMetaType::QByteArray)
            return value.toByteArray();
        return value.toString().toUtf8();
    }
    return {};
}

// Prepares a buffer or row value for binding to a query. An invalid value is bound as a typed
// null: a boolean null for a PostgreSQL boolean field, a string null otherwise. Post also writes
// these results into the store, so the store receives the same forms.
QVariant TDataSet::BindValue(const TField& f, const QVariant& value, bool postgres) const
{
    // A QVariant with no type cannot be bound, so a null of a concrete type is made.
    if (!value.isValid())
        return QVariant(QMetaType(f.type_ == ftBoolean && postgres ? QMetaType::Bool : QMetaType::QString));
    switch (value.typeId()) {
    case QMetaType::Bool:
        if (postgres)
            return value;
        // For engines other than PostgreSQL, booleans go as the integers 1 and 0.
        return QVariant::fromValue<qlonglong>(value.toBool() ? 1 : 0);
    case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
        // Dates go as the text both engines read: the day and time of day as the user sees them.
        return IsoDateTimeText(VariantToDateTime(value), f.type_);
    default: return value;
    }
}

// Builds the WHERE clause that identifies a row and appends its bind values in the order of the ?
// markers. With a rowid column, _rowid_ alone is used; otherwise each of plan_'s key columns is
// used. It fails when a key field is missing, when the row's key value is null, or when nothing
// identifies the row.
bool TDataSet::KeyWhere(int row, QString& where, std::vector<QVariant>& binds) const
{
    const bool postgres = IsPostgres(Database(false));
    QStringList parts;
    if (rowidColumn_ >= 0) {
        parts << QStringLiteral("_rowid_ = ?");
        binds.push_back(QVariant::fromValue<qlonglong>(store_.Int(rowidColumn_, row)));
    } else {
        // Each key column is matched to a field through ColumnOfField, falling back to the field's
        // own name, and compared case-insensitively. If several fields match, the last one wins.
        for (const QString& k : plan_.KeyColumns) {
            const TField* key = nullptr;
            for (const auto& f : fields_)
                if (plan_.ColumnOfField.value(f->name_.toUpper(), f->name_).compare(k, Qt::CaseInsensitive) == 0)
                    key = f.get();
            if (!key)
                return Fail(QStringLiteral("The key field '%1' is not in the dataset").arg(k));
            const QVariant v = key->ValueAtRow(row);
            // A null key could never match "= ?", so the row could not be found.
            if (!v.isValid())
                return Fail(QStringLiteral("The record has no value in its key field '%1'").arg(k));
            parts << QuoteName(k) + QStringLiteral(" = ?");
            binds.push_back(BindValue(*key, v, postgres));
        }
    }
    // With no rowid and no key columns, nothing identifies the row, so editing is refused.
    if (parts.isEmpty())
        return Fail(QStringLiteral("Cannot modify a read-only dataset"));
    where = parts.join(QStringLiteral(" AND "));
    return true;
}

// Reads one row of the table again into the store (defaults, triggers and the engine's own
// conversions included). False when the row cannot be found.
bool TDataSet::ReadBack(QSqlDatabase& db, const QString& where, const std::vector<QVariant>& binds, int row)
{
    // Result column c must land in store column c, so the select list follows the field order,
    // with _rowid_ last. When the plan maps columns but not this field, the field is not a table
    // column and the row cannot be read back. With an empty map, field names serve as column
    // names.
    QStringList cols;
    for (const auto& f : fields_) {
        const QString c = plan_.ColumnOfField.value(f->name_.toUpper());
        if (c.isEmpty() && !plan_.ColumnOfField.isEmpty())
            return false;
        cols << QuoteName(c.isEmpty() ? f->name_ : c);
    }
    if (rowidColumn_ >= 0)
        cols << QStringLiteral("_rowid_");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(u','), plan_.UpdateTableSql, where));
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        return false;
    // A value the store will not accept ends the read-back with false, possibly after some columns
    // were already replaced.
    for (int c = 0; c < store_.ColumnCount(); ++c)
        if (!PutValue(c, row, q.value(c)))
            return false;
    return true;
}

// Copies the current row into buffer_, indexed by field index. A call while already editing or
// inserting keeps the pending buffer untouched. On an empty dataset, editing becomes an insert.
bool TDataSet::Edit()
{
    if (!CheckActive())
        return false;
    if (state_ == dsEdit || state_ == dsInsert)
        return true;
    if (!CanModify())
        return Fail(QStringLiteral("Cannot modify a read-only dataset"));
    if (IsEmpty())
        return Insert();
    const int row = CurrentRow();
    buffer_.assign(fields_.size(), QVariant());
    for (const auto& f : fields_)
        buffer_[f->index_] = f->ValueAtRow(row);
    // assigned_ records which fields SetValue has touched, and Post writes only those.
    assigned_.assign(fields_.size(), false);
    modified_ = false;
    state_ = dsEdit;
    Notify(Event::EditingChanged);
    return true;
}

// Starts a blank pending row. Nothing is added to the store until Post. insertAt_ is the current
// position, or 0 when cur_ is -1 on an empty dataset. DataSetChanged is sent because views now
// show the pending row.
bool TDataSet::Insert()
{
    if (!CheckActive() || !CheckBrowseMode())
        return false;
    if (!CanModify())
        return Fail(QStringLiteral("Cannot modify a read-only dataset"));
    insertAt_ = std::max(cur_, 0);
    buffer_.assign(fields_.size(), QVariant());
    assigned_.assign(fields_.size(), false);
    modified_ = false;
    state_ = dsInsert;
    Notify(Event::EditingChanged);
    Notify(Event::DataSetChanged);
    return true;
}

// Same as Insert but places the row after the last one. The position is set after Insert because
// Insert has just set it from cur_.
bool TDataSet::Append()
{
    if (!Insert())
        return false;
    insertAt_ = RecordCount();
    return true;
}

// Discards the buffer. Since the store was never written, nothing else needs undoing. Cancelling
// an insert sends DataSetChanged because the pending row disappears, while cancelling an edit only
// sends RecordChanged.
void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    const bool inserting = state_ == dsInsert;
    buffer_.clear();
    assigned_.clear();
    modified_ = false;
    state_ = dsBrowse;
    Notify(Event::EditingChanged);
    if (inserting)
        Notify(Event::DataSetChanged);
    else
        Notify(Event::RecordChanged);
}

// Writes the assigned buffer fields to the table. Every failure returns before the buffer is
// cleared, so the dataset stays in edit or insert mode and the caller can correct the values and
// retry, or call Cancel.
bool TDataSet::Post()
{
    if (!CheckActive())
        return false;
    if (state_ != dsEdit && state_ != dsInsert)
        return true;
    QSqlDatabase db = LiveDatabase();
    if (!db.isOpen())
        return false;
    const bool postgres = IsPostgres(db);
    // Maps a field to its table column through plan_, falling back to the field's own name.
    auto columnOf = [&](const TField& f) {
        const QString c = plan_.ColumnOfField.value(f.name_.toUpper());
        return c.isEmpty() ? f.name_ : c;
    };
    QStringList cols;
    std::vector<QVariant> values;
    // Only assigned fields are written, so on insert every unassigned column takes the table's
    // default.
    for (const auto& f : fields_)
        if (assigned_[f->index_]) {
            cols << QuoteName(columnOf(*f));
            values.push_back(BindValue(*f, buffer_[f->index_], postgres));
        }

    if (state_ == dsEdit) {
        const int row = CurrentRow();
        // An edit with no assigned field issues no UPDATE and simply returns to browse mode.
        if (!cols.isEmpty()) {
            QString where;
            std::vector<QVariant> keyBinds;
            // The key is taken from the store row, which still holds the old values, so a row
            // whose key is being changed is still found.
            if (!KeyWhere(row, where, keyBinds))
                return false;
            QSqlQuery q(db);
            QStringList sets;
            for (const QString& c : cols)
                sets << c + QStringLiteral(" = ?");
            q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(plan_.UpdateTableSql, sets.join(QStringLiteral(", ")), where));
            // SET values are bound first and key values after them, matching the order of the ?
            // markers in the statement.
            for (const QVariant& v : values)
                q.addBindValue(v);
            for (const QVariant& v : keyBinds)
                q.addBindValue(v);
            if (!q.exec())
                return FailOn(db, EngineError(q));
            // No row matched the old key, so the row was changed or deleted since it was read.
            if (q.numRowsAffected() == 0)
                return Fail(QStringLiteral("The record was not found; another user may have changed or deleted it"));
            q.finish();
            // The key may itself have changed: find the row by its new key values.
            for (const auto& f : fields_)
                if (assigned_[f->index_] && !PutValue(f->index_, row, BindValue(*f, buffer_[f->index_], postgres)))
                    return false;
            // If the row cannot be found again, the store keeps the values just written.
            QString newWhere;
            std::vector<QVariant> newBinds;
            if (KeyWhere(row, newWhere, newBinds))
                ReadBack(db, newWhere, newBinds, row);
        }
    } else {
        QSqlQuery q(db);
        // With no assigned field, DEFAULT VALUES lets every column take its default.
        QString sql = cols.isEmpty()
                          ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(plan_.UpdateTableSql)
                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(plan_.UpdateTableSql, cols.join(u','),
                                     QStringList(cols.size(), QStringLiteral("?")).join(u','));
        QStringList quotedKeys;
        for (const QString& k : plan_.KeyColumns)
            quotedKeys << QuoteName(k);
        // On PostgreSQL, RETURNING hands back the new row's key values, including generated ones.
        // Other engines use lastInsertId as the _rowid_.
        if (postgres && !quotedKeys.isEmpty())
            sql += QStringLiteral(" RETURNING ") + quotedKeys.join(u',');
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            return FailOn(db, EngineError(q));
        QString where;
        std::vector<QVariant> binds;
        // The returned values come in the order of quotedKeys and are bound in that same order.
        if (postgres && !quotedKeys.isEmpty() && q.next()) {
            QStringList parts;
            for (int i = 0; i < quotedKeys.size(); ++i) {
                parts << quotedKeys[i] + QStringLiteral(" = ?");
                binds.push_back(q.value(i));
            }
            where = parts.join(QStringLiteral(" AND "));
        } else if (!postgres && q.lastInsertId().isValid()) {
            where = QStringLiteral("_rowid_ = ?");
            binds.push_back(q.lastInsertId());
        }
        q.finish();
        // The new data always goes at the end of the store. Its place in the dataset's order is
        // set only by the row lists below.
        const int row = store_.AddNullRow();
        // When the row cannot be read back, the buffer is stored as written, so unassigned fields
        // stay null even if the table gave them defaults. The first bind value, if any, fills the
        // rowid column.
        if (where.isEmpty() || !ReadBack(db, where, binds, row)) {
            for (const auto& f : fields_)
                if (!PutValue(f->index_, row, BindValue(*f, buffer_[f->index_], postgres)))
                    return false;
            if (rowidColumn_ >= 0 && !binds.empty())
                store_.SetInt(rowidColumn_, row, binds.front().toLongLong());
        }
        // Into the row lists at the insert position.
        const std::vector<int>& rows = Rows();
        // Keeps the position within 0 to RecordCount(). For example, Append on 5 records gives 5,
        // after the last one.
        const int at = std::clamp(insertAt_, 0, RecordCount());
        // With an active filter, both lists are updated. The view takes the row at position at,
        // and all_ takes it just before the row that held that view position, or at the end when
        // appending. For example, with view [2,7,9] and at 1, the new row goes before 7 in all_.
        if (filtered_ && filterActive_) {
            const int before = at < RecordCount() ? rows[at] : -1;
            view_.insert(view_.begin() + at, row);
            auto it = before < 0 ? all_.end() : std::find(all_.begin(), all_.end(), before);
            all_.insert(it, row);
        } else {
            all_.insert(all_.begin() + at, row);
        }
        // The inserted row becomes the current one.
        cur_ = at;
    }
    buffer_.clear();
    assigned_.clear();
    modified_ = false;
    state_ = dsBrowse;
    bof_ = eof_ = false;
    Notify(Event::EditingChanged);
    Notify(Event::DataSetChanged);
    return true;
}

// During an insert, deleting only discards the pending row. During an edit, pending changes are
// discarded first and then the current row is deleted.
bool TDataSet::Delete()
{
    if (!CheckActive())
        return false;
    if (state_ == dsInsert) {
        Cancel();
        return true;
    }
    if (state_ == dsEdit)
        Cancel();
    if (IsEmpty())
        return Fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify())
        return Fail(QStringLiteral("Cannot modify a read-only dataset"));
    QSqlDatabase db = LiveDatabase();
    if (!db.isOpen())
        return false;
    const int row = CurrentRow();
    QString where;
    std::vector<QVariant> binds;
    if (!KeyWhere(row, where, binds))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(plan_.UpdateTableSql, where));
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        return FailOn(db, EngineError(q));
    if (q.numRowsAffected() == 0)
        return Fail(QStringLiteral("The record was not found; another user may have changed or deleted it"));
    // The row is dropped from both lists by its store index. Its data stays in the store, and only
    // the lists stop referring to it.
    all_.erase(std::remove(all_.begin(), all_.end(), row), all_.end());
    view_.erase(std::remove(view_.begin(), view_.end(), row), view_.end());
    // The current position stays where it was, so it moves onto the next row. When the last row is
    // deleted, it moves to the previous one, and to -1 when nothing is left.
    if (cur_ >= RecordCount())
        cur_ = RecordCount() - 1;
    bof_ = cur_ <= 0;
    eof_ = IsEmpty();
    Notify(Event::DataSetChanged);
    return true;
}
