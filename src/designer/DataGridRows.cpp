// The Datafield row of a database grid: one item per column panel, in column order.
#include "designer/DataGridRows.h"
#include "designer/ObComboBox.h"
#include "grids/ColPanel.h"
#include "grids/DBTabelle.h"
#include "grids/DynDBStrGrid.h"
#include "shell/Texts.h"
#include <QSignalBlocker>

namespace DataGridRows {

bool Fill(const TDynPanel* object, TObComboBox& box)
{
    // Any other object returns false so the caller fills the list its own way.
    const auto* grid = dynamic_cast<const TDynDBStrGrid*>(object);
    if (!grid)
        return false;
    // Signals stay blocked while the list is cleared and refilled, so no choice fires meanwhile.
    const QSignalBlocker block(&box);
    box.clear();
    box.Sorted = false;
    box.AddItem(Texts(274));
    for (int i = 0; i < grid->ColumnPanelCount(); ++i) {
        TColPanel* panel = grid->ColumnPanel(i);
        // A column counts as shown only if its panel is a grid column and the grid reports it
        // visible.
        const bool shown = panel->GridColumn() && grid->DBGrid->ColumnVisible(panel->Column);
        // The caption names the item; an empty caption falls back to the field name.
        const QString title = panel->Caption.isEmpty() ? panel->ColumnField : panel->Caption;
        box.AddItem((shown ? QStringLiteral("+  ") : QStringLiteral("    ")) + title, panel);
    }
    return true;
}

bool Choose(TDynPanel* object, TObComboBox& box, int item)
{
    auto* grid = dynamic_cast<TDynDBStrGrid*>(object);
    if (!grid)
        return false;
    // The first item carries no panel, so choosing it toggles nothing but still returns true.
    if (auto* panel = box.ItemAs<TColPanel>(item)) {
        grid->ToggleColumnVisible(panel);
        Fill(grid, box);
        // After the refill the same index is selected again, keeping the chosen column current.
        box.setCurrentIndex(item);
    }
    return true;
}

} // namespace DataGridRows
