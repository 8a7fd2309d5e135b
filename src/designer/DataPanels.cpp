// The designer's windows of the data panels: "SQL-Datasource" in the menu, and the Sorting and
// Filter rows of the property panel.
#include "data/CloneTable.h"
#include "data/panels/FilterPanel.h"
#include "data/panels/SQLPanel.h"
#include "data/panels/SortPanel.h"
#include "data/panels/TableSortPanel.h"
#include "designer/ObPanel.h"
#include "designer/Objectgenerator.h"
#include "objects/DYNProject.h"
#include "platform/Dialogs.h"
#include "shell/Texts.h"
#include <QDialog>

void TObjectgenerator::ShowSqlPanel()
{
    if (!Project)
        return;
    QDialog window(this);
    PrepareRowWindow(window, 744, 530);
    window.setWindowTitle(Texts(295));
    auto* panel = new TSQLPanel(nullptr, &window, Project);
    panel->fShow();
    TDialogs::Get().ExecModal(window);
    panel->FormCloseQuery();
    // Kept, changed or deleted queries show in the rows at once.
    RefreshDesigner();
}

void FillSortWindow(QDialog& window, TDynPanel* object)
{
    if (!object || !object->DataSource)
        return;
    if (object->DataSource->Kind == HostTable) {
        auto* panel = new TTableSortPanel(nullptr, &window, object);
        panel->fShow();
    } else {
        auto* panel = new TSortPanel(nullptr, &window, TDYNProject::Current(), object);
        panel->fShow();
    }
}

void FillFilterWindow(QDialog& window, TDynPanel* object)
{
    auto* panel = new TFilterPanel(nullptr, &window, object);
    panel->ShowFilter();
}
