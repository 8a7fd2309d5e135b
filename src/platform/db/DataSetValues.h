#pragma once
// Value helpers the dataset's units share: engine errors, result column types, and the
// conversions between texts, numbers, booleans and date values.
#include "platform/db/DataSet.h"
#include <QSqlField>
#include <QSqlQuery>

namespace DataSetValues {
TFieldType TypeFromResult(const QSqlField& f, bool postgres, int& size);
// The columns of a PostgreSQL table or view, read from the server's catalog. The name is taken
// as written first (whatever its case), then as SQL reads it (folded to lower case, perhaps with
// a schema), then as the one visible relation whose name differs from it only in case: names are
// compared without regard to case, as SQLite compares them.
bool ReadPostgresTableInfo(const QSqlDatabase& db, const QString& table, TTableInfo& info, QString& error);
QString NumberText(double d);
bool TextToBool(const QString& text, bool& value);
// A canonical date value (QDate, QTime, QDateTime) as TDateTime.
TDateTime VariantToDateTime(const QVariant& v);
QVariant DateTimeVariant(TDateTime d, TFieldType type);
QString BlobDisplay(TFieldType type, bool null);
} // namespace DataSetValues
