#include "designer/GridRows.h"
#include "designer/ObComboBox.h"
#include "designer/PropertyTable.h"
#include "designer/PropertyValues.h"
#include "grids/DynStrGrid.h"
#include "grids/RowColPanel.h"
#include "grids/Tabelle.h"
#include "objects/DynRichEdit.h"

using namespace Prop;
using namespace PropertyValues;

namespace GridRows {

// The grid of a grid or of one of its column and row panels.
TDynStrGrid* GridOf(TDynPanel* o)
{
    if (auto* grid = dynamic_cast<TDynStrGrid*>(o))
        return grid;
    if (auto* panel = dynamic_cast<TRoWColPanel*>(o))
        return panel->Grid();
    return nullptr;
}

// The object as a cell of a string grid, or nil.
TDynRichEdit* CellOf(TDynPanel* o)
{
    auto* cell = dynamic_cast<TDynRichEdit*>(o);
    return cell && cell->IsGridCell && dynamic_cast<TDynStrGrid*>(cell->Host) ? cell : nullptr;
}

// The value of a grid row; nullopt for every other row. Lengths set number.
std::optional<QString> Value(int index, TDynPanel* o, bool& number)
{
    TDynStrGrid* grid = GridOf(o);
    TDynRichEdit* cell = CellOf(o);
    switch (index) {
    case CColumns:
    case CRows:
        if (!grid)
            return std::nullopt;
        number = true;
        return QString::number(index == CColumns ? grid->Columns : grid->Rows);
    case CRowLinewidth:
    case CColLinewidth:
        if (!grid)
            return QString();
        number = true;
        return LengthText((index == CRowLinewidth ? grid->RowRuler : grid->ColumnRuler)->pGridLinewidth);
    case CCelle: return cell ? BoolText(!cell->WidthChanged) : QString();
    default: return std::nullopt;
    }
}

// A click on a grid row; false for every other row.
bool Click(int index, TDynPanel* o)
{
    auto* panel = dynamic_cast<TRoWColPanel*>(o);
    switch (index) {
    case CselIns:
        if (TDynStrGrid* grid = panel ? panel->Grid() : nullptr)
            grid->InsertRowOrCol();
        return true;
    case Cseldel:
        if (panel)
            panel->DeleteLine();
        return true;
    case CCelle:
        // A cell fixed in its cell takes its column's width; a loose one keeps its own.
        if (TDynRichEdit* cell = CellOf(o)) {
            cell->WidthChanged = !cell->WidthChanged;
            cell->Host->UpdateLayout();
            cell->UpdateLayout();
        }
        return true;
    default:
        return false;
    }
}

// A typed value of a grid row (p in logical pixels); false for every other row.
bool Commit(int index, TDynPanel* o, Int32 p)
{
    switch (index) {
    case CRowLinewidth:
    case CColLinewidth:
        if (TDynStrGrid* grid = GridOf(o))
            index == CRowLinewidth ? grid->SetRowLineWidth(p) : grid->SetColLineWidth(p);
        return true;
    case CwidthEdit:
        // A cell given a width keeps it.
        if (TDynRichEdit* cell = CellOf(o)) {
            if (p >= 1 && !cell->Locked()) {
                cell->pwidth = p;
                cell->WidthChanged = true;
                cell->Host->UpdateLayout();
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The items of Choose row and Choose column: the grid's row (column) panels by name.
bool Fill(int index, TDynPanel* o, TObComboBox& box)
{
    if (index != CRowsel && index != CColsel)
        return false;
    if (TDynStrGrid* grid = GridOf(o)) {
        const bool rows = index == CRowsel;
        for (int i = 0; i < (rows ? grid->Rows : grid->Columns); ++i)
            if (TRoWColPanel* panel = rows ? grid->RowPanel(i) : grid->ColumnPanel(i))
                box.AddItem(panel->Name, panel);
    }
    return true;
}

// A choice in Choose row or Choose column: that row (column) is selected.
bool Choose(int index, TDynPanel* o, int item)
{
    if (index != CRowsel && index != CColsel)
        return false;
    if (TDynStrGrid* grid = dynamic_cast<TDynStrGrid*>(o); grid && item >= 0)
        index == CRowsel ? grid->SelectRow(item) : grid->SelectCol(item);
    return true;
}

} // namespace GridRows
