#pragma once
// The property rows of the report table: "Grouping" (its value and its list), "Active rows" (the
// list of the bands, each choice switching one), and the column-fields dialog of the "Column"
// row. The property panel asks these first; each returns false for an object or a row that is
// not theirs.
class QString;
class TDynPanel;
class TObComboBox;

namespace ReportRows {
// The value text of a row; number tells that it is right-aligned like a number.
bool Value(const TDynPanel* object, int row, QString& text, bool& number);
// Fills a row's list and shows its current item.
bool Fill(const TDynPanel* object, int row, TObComboBox& box);
// The item chosen in a row's list.
bool Choose(TDynPanel* object, int row, TObComboBox& box, int item);
} // namespace ReportRows
