#pragma once
// The Datafield row of a database grid: its list names the grid's columns (a "+" before each
// visible one) instead of fields, and choosing a column shows or hides it. The property panel asks
// these first; each returns false for an object that is not a database grid.
class TDynPanel;
class TObComboBox;

namespace DataGridRows {
// Fills the Datafield list of a database grid.
bool Fill(const TDynPanel* object, TObComboBox& box);
// A column chosen in that list: shown when hidden, hidden when shown; the list is filled again.
bool Choose(TDynPanel* object, TObComboBox& box, int item);
} // namespace DataGridRows
