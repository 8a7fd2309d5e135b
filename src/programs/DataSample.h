#pragma once
// The sample project with data: a form bound to the demo database's customers table, a query of
// its own over the orders with a sort order and saved filters, and a data-entry form over the
// products (edits, a memo, the picture, a navigator and a grid).
#include <QString>

// Writes "Sample3.KvR" into dir; the demo database is generated beside it when it is not there
// yet. False with a reason in error when it cannot be written.
bool WriteDataSample(const QString& dir, QString& file, QString& error);

// Writes "Sample5.KvR" into dir: address labels of the demo database's customers on an A4 sheet of
// 3 x 7 labels (63.5 x 38.1 mm), one customer per label. False with a reason in error when it
// cannot be written.
bool WriteLabelSample(const QString& dir, QString& file, QString& error);
