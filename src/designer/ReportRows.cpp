/*
 * Answers the property panel's questions about report tables (TPrintTabelle) for the grouping row
 * and the active-rows row. Value gives the group level as text, Fill puts the grouping entries or
 * the bands into the row's combo box, and Choose applies the picked index to the table. After a
 * band is toggled, its list is filled again. At static initialization the file also installs the
 * handler that puts a TSpaltenPanel into the column-fields dialog.
 */
#include "designer/ReportRows.h"
#include "content/SpaltenPanel.h"
#include "designer/ObComboBox.h"
#include "designer/ObPanel.h"
#include "designer/PropertyTable.h"
#include "report/DynPrintTabelle.h"
#include <QDialog>
#include <QSignalBlocker>

using namespace Prop;

namespace {
void FillBands(const TPrintTabelle& table, TObComboBox& box, int shown)
{
    // Without the blocker, clearing and refilling the box from Choose would emit change signals
    // that could come back as a new choice.
    const QSignalBlocker block(&box);
    box.clear();
    const QStringList items = table.ActiveRowsList();
    // Item i carries band i, so list position and band index must stay in step.
    for (int i = 0; i < items.size(); ++i)
        box.AddItem(items[i], table.Band(i));
    // Fill passes -1, so no band is current; Choose passes the toggled item, so it stays shown
    // after the refill.
    box.setCurrentIndex(shown);
}

// The "Column" row opens the column-fields dialog of the selected report table.
[[maybe_unused]] const bool ColumnFieldsInstalled = [] {
    PropertyWindows().ColumnFieldsPanel = [](QDialog& window, TDynPanel* object) {
        // Objects that are not report tables get an empty dialog.
        if (auto* table = dynamic_cast<TPrintTabelle*>(object))
            new TSpaltenPanel(&window, table);
    };
    return true;
}();
} // namespace

namespace ReportRows {

bool Value(const TDynPanel* object, int row, QString& text, bool& number)
{
    const auto* table = dynamic_cast<const TPrintTabelle*>(object);
    // Only the grouping row has a value text here; other rows go to the panel's other handlers.
    if (!table || row != CGroup)
        return false;
    text = QString::number(table->GroupLevel);
    number = true;
    return true;
}

bool Fill(const TDynPanel* object, int row, TObComboBox& box)
{
    const auto* table = dynamic_cast<const TPrintTabelle*>(object);
    if (!table)
        return false;
    switch (row) {
    case CGroup:
        for (const TPrintTabelle::TGroupEntry& e : table->GroupingList())
            box.AddItem(e.Text, e.Column);
        // GroupLevel 2 with three entries shows item 2; with two entries or fewer no item is
        // current.
        box.setCurrentIndex(box.count() > table->GroupLevel ? table->GroupLevel : -1);
        return true;
    case CPrintTabelleZeilen:
        FillBands(*table, box, -1);
        return true;
    default:
        return false;
    }
}

bool Choose(TDynPanel* object, int row, TObComboBox& box, int item)
{
    auto* table = dynamic_cast<TPrintTabelle*>(object);
    // An index outside the box is refused before either row acts, so ChooseGrouping and ToggleBand
    // only get indexes the list held.
    if (!table || item < 0 || item >= box.count())
        return false;
    switch (row) {
    case CGroup:
        table->ChooseGrouping(item);
        return true;
    case CPrintTabelleZeilen:
        table->ToggleBand(item);
        FillBands(*table, box, item);
        return true;
    default:
        return false;
    }
}

} // namespace ReportRows
