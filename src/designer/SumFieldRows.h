#pragma once
// The property rows of sum fields (and the barcode, which is one): their value texts, the items
// of their lists, and what a choice or a typed value does. The property panel asks these first;
// each returns false for an object or a row that is not theirs.
#include "platform/Types.h"

class QString;
class TDynPanel;
class TObComboBox;

namespace SumFieldRows {
// The value text of a row; number tells that it is right-aligned like a number.
bool Value(const TDynPanel* object, int row, QString& text, bool& number);
// Fills a row's list (the function list).
bool Fill(const TDynPanel* object, int row, TObComboBox& box);
// The item chosen in a row's list.
bool Choose(TDynPanel* object, int row, const TObComboBox& box, int item);
// A typed value committed in an edit row: as a real and brought to an integer.
bool Commit(TDynPanel* object, int row, double value, Int32 integer);
} // namespace SumFieldRows
