#pragma once
// The property rows of the string grid, its column and row panels and its cells: their value
// texts, what a click or a typed value does, and the items of Choose row and Choose column. The
// property panel asks these first; each returns false (nullopt) for a row that is not theirs.
#include "platform/Types.h"
#include <QString>
#include <optional>

class TDynPanel;
class TDynRichEdit;
class TDynStrGrid;
class TObComboBox;

namespace GridRows {
// The grid of a grid or of one of its column and row panels.
TDynStrGrid* GridOf(TDynPanel* o);
// The object as a cell of a string grid, or nil.
TDynRichEdit* CellOf(TDynPanel* o);
// The value of a grid row; nullopt for every other row. Lengths set number.
std::optional<QString> Value(int index, TDynPanel* o, bool& number);
// A click on a grid row.
bool Click(int index, TDynPanel* o);
// A typed value of a grid row (p in logical pixels).
bool Commit(int index, TDynPanel* o, Int32 p);
// The items of Choose row and Choose column: the grid's row (column) panels by name.
bool Fill(int index, TDynPanel* o, TObComboBox& box);
// A choice in Choose row or Choose column: that row (column) is selected.
bool Choose(int index, TDynPanel* o, int item);
} // namespace GridRows
