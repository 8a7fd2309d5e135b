#pragma once
// The barcode sample: one sheet with a barcode of each symbology the barcode object offers, each
// with data its symbology encodes.
#include <QString>

// Writes "Sample4.KvR" into dir; false with a reason in error when it cannot be written.
bool WriteBarcodeSample(const QString& dir, QString& file, QString& error);
