// A field of a dataset: its value in the current row, as text, number, date and bytes, and
// setting it.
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

// ---- TField --------------------------------------------------------------------------------------

QVariant TField::ValueAtRow(int row) const
{
    // Reads the store directly, ignoring any edit buffer. A negative row or a null cell gives an
    // invalid variant. Booleans come from a non-zero integer, and date types are rebuilt from
    // their stored number.
    const TRecordStore& s = dataSet_->store_;
    const int col = index_;
    if (row < 0 || s.IsNull(col, row))
        return {};
    switch (s.Kind(col)) {
    case TValueKind::Integer:
        if (type_ == ftBoolean)
            return s.Int(col, row) != 0;
        return QVariant::fromValue<qlonglong>(s.Int(col, row));
    case TValueKind::Float:
        if (IsDateType(type_))
            return DateTimeVariant(s.Float(col, row), type_);
        return s.Float(col, row);
    case TValueKind::Text:
        return s.Text(col, row);
    case TValueKind::Blob: {
        const QByteArrayView b = s.Bytes(col, row);
        // The view points into the store, so the bytes are copied into an owned array.
        return QByteArray(b.data(), b.size());
    }
    }
    return {};
}

bool TField::IsNull() const
{
    const TDataSet* ds = dataSet_;
    // While editing or inserting, the buffer decides, so a field not yet set on a new row is null.
    if (ds->state_ == dsEdit || ds->state_ == dsInsert)
        return !ds->buffer_[index_].isValid();
    const int row = ds->CurrentRow();
    return row < 0 || ds->store_.IsNull(index_, row);
}

QVariant TField::Value() const
{
    const TDataSet* ds = dataSet_;
    // Returns the pending buffer value during edit or insert, including values not yet posted.
    if (ds->state_ == dsEdit || ds->state_ == dsInsert)
        return ds->buffer_[index_];
    return ValueAtRow(ds->CurrentRow());
}

QString TField::AsString() const
{
    const TDataSet* ds = dataSet_;
    // In browse mode the text is built from the store without building a QVariant. Other states go
    // through Value.
    if (ds->state_ == dsBrowse) {
        // Straight from the store: the common case of reports and grids.
        const int row = ds->CurrentRow();
        const TRecordStore& s = ds->store_;
        if (row < 0 || s.IsNull(index_, row))
            return {};
        switch (s.Kind(index_)) {
        case TValueKind::Integer:
            if (type_ == ftBoolean)
                return s.Int(index_, row) ? QStringLiteral("True") : QStringLiteral("False");
            return QString::number(s.Int(index_, row));
        case TValueKind::Float:
            // Booleans read "True" or "False". Date types use the field's date text, and other
            // numbers use FloatToStr.
            return IsDateType(type_) ? FieldDateToStr(s.Float(index_, row), type_) : FloatToStr(s.Float(index_, row));
        default:
            return s.Text(index_, row);
        }
    }
    const QVariant v = Value();
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return FloatToStr(v.toDouble());
    case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
        return FieldDateToStr(VariantToDateTime(v), type_);
    // Bytes are decoded as UTF-8.
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

QString TField::DisplayText() const
{
    // Blob fields show a type placeholder instead of their contents.
    if (IsBlob())
        return BlobDisplay(type_, IsNull());
    return AsString();
}

// A double is rounded to the nearest integer with halves away from zero, so 2.5 gives 3. Text that
// does not parse gives 0. A date becomes its rounded day number, so a time after noon rounds up to
// the next day. Null gives 0.
std::int64_t TField::AsLargeInt() const
{
    const QVariant v = Value();
    switch (v.typeId()) {
    case QMetaType::Double: return std::llround(v.toDouble());
    case QMetaType::QString: {
        double d = 0;
        return TryStrToNumber(v.toString(), d) ? std::llround(d) : 0;
    }
    case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
        return std::llround(VariantToDateTime(v));
    default: return v.toLongLong();
    }
}

int TField::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    switch (v.typeId()) {
    case QMetaType::QString: {
        double d = 0;
        // Text that does not parse as a number gives 0.
        return TryStrToNumber(v.toString(), d) ? d : 0;
    }
    case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
        return VariantToDateTime(v);
    default: return v.toDouble();
    }
}

TDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString) {
        TDateTime d = 0;
        // Text is parsed as a time for time fields and as a date-time otherwise, giving 0 when
        // parsing fails.
        return TryStrToFieldDate(v.toString(), type_ == ftTime ? ftTime : ftDateTime, d) ? d : 0;
    }
    return VariantToDateTime(v);
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString) {
        bool b = false;
        // Text counts as true only when it is one of TextToBool's true words. For example, "Y" is
        // true, and unknown text is false.
        return TextToBool(v.toString(), b) && b;
    }
    return v.toBool();
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Non-byte values become the UTF-8 of their AsString text.
    return AsString().toUtf8();
}

// Works only in edit or insert mode on a field that is not read-only. The value is converted by
// ConvertForField and stored in the buffer, not the table. assigned_ is marked so Post writes it,
// and links get RecordChanged with this field.
bool TField::SetValue(const QVariant& value)
{
    TDataSet* ds = dataSet_;
    if (ds->state_ != dsEdit && ds->state_ != dsInsert)
        return ds->Fail(QStringLiteral("Dataset not in edit or insert mode"));
    if (readOnly_)
        return ds->Fail(QStringLiteral("Field '%1' cannot be modified").arg(name_));
    QString error;
    const QVariant v = ds->ConvertForField(*this, value, error);
    // A non-empty error is the only sign of failure, and it leaves the buffer unchanged. An
    // invalid v without an error is a valid null assignment.
    if (!error.isEmpty())
        return ds->Fail(error);
    ds->buffer_[index_] = v;
    ds->assigned_[index_] = true;
    ds->modified_ = true;
    ds->Notify(TDataSet::Event::RecordChanged, 0, this);
    return true;
}

bool TField::SetAsString(const QString& text)
{
    return SetValue(text);
}

// Date fields receive the matching date value. Any other field gets the raw number, which
// ConvertForField then handles by kind; an integer field, for example, rejects 1.5.
bool TField::SetAsDateTime(TDateTime value)
{
    if (IsDateType(type_))
        return SetValue(DateTimeVariant(value, type_));
    return SetValue(value);
}
