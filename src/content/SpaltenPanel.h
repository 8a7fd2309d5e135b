#pragma once
// TSpaltenPanel: the column-fields dialog of a report table (the "Column" row). On the left the
// table's columns with the field each shows, on the right the fields of its data source: a click
// on a column chooses it, a click on a field gives that field to the chosen column, "Cl&ear"
// takes its field away, and columns can be added at the end or removed. Nothing changes in the
// table until "Apply"; "Cl&ose" leaves it as it was.
#include "platform/Panel.h"
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class TCloneDataSource;
class TDataSet;
class TField;
class TPrintTabelle;
class TRoWColPanel;

class TSpaltenPanel : public TPanel {
    Q_OBJECT
public:
    // Fills the dialog window (540 x 560) for the table; the window closes with Apply or Close.
    TSpaltenPanel(QWidget* window, TPrintTabelle* table);

    TPrintTabelle* Table = nullptr;
    TCloneDataSource* Source = nullptr;
    TDataSet* TableDataSet = nullptr;
    QLabel* ColumnCaption = nullptr;
    QLabel* FieldCaption = nullptr;
    // One entry per column, in column order: the column's field name, or "- No Datafield -".
    QListWidget* ColumnList = nullptr;
    // The fields of the data source, sorted by name.
    QListWidget* FieldList = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* CloseButton = nullptr;
    // The column entry last clicked.
    int ChosenColumn = 0;

    void ChooseColumn(int index);
    // The field of a FieldList entry goes to the chosen column.
    void AssignField(int fieldEntry);
    void ClearColumn();
    // A new column without a field at the end, chosen.
    void AddColumn();
    // The chosen column goes; the table keeps one column at least.
    void RemoveColumn();
    // The table takes the columns and fields of the list.
    void Apply();
    // The field an entry of ColumnList holds, or nil.
    TField* ColumnField(int index) const;

private:
    struct TEntry {
        TRoWColPanel* Column = nullptr; // nil for a column added here
        TField* Field = nullptr;
    };
    void ShowEntry(int index);
    void Close();
    std::vector<TEntry> entries_;
};
