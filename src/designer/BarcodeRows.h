#pragma once
// The property rows of the barcode object: their value texts, a choice in their lists, the
// test-digit flag and the typed values. A value the barcode refuses, or takes only brought into
// its range, is said in a message. Each returns false for an object or a row that is not theirs.
#include "platform/Types.h"

class QString;
class TDynPanel;

namespace BarcodeRows {
// The value text of a row; number tells that it is right-aligned like a number.
bool Value(const TDynPanel* object, int row, QString& text, bool& number);
// The item chosen in a row's list.
bool Choose(TDynPanel* object, int row, int item);
// A click on a row.
bool Click(TDynPanel* object, int row);
// A typed text committed in an edit row.
bool Commit(TDynPanel* object, int row, const QString& text);
} // namespace BarcodeRows
