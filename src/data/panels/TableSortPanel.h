#pragma once
// TTableSortPanel: the dialog of the "Sorting" row for a table data source. A table is sorted by
// an index: the user picks one from the index list, or picks fields one after another for a new
// one ("New", then the fields, then "Test", which uses an index over those fields or creates it),
// and deletes indexes other than the first. The test grid shows the table in the order chosen.
#include "data/CloneTable.h"
#include "platform/Panel.h"
#include <QStringList>

class QFrame;
class QLabel;
class QPushButton;
class TCellGrid;
class TDynPanel;
class TRecordGrid;

class TTableSortPanel : public TPanel {
    Q_OBJECT
public:
    // The panel for the data source of an object; it fills its parent.
    TTableSortPanel(TComponent* owner, QWidget* parent, TDynPanel* object);
    ~TTableSortPanel() override;

    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    // The sort string last applied.
    QLabel* Label5 = nullptr;
    QFrame* Bevel1 = nullptr;
    // The index list: name (or field list), field list, "delete".
    TCellGrid* ColdSortStringGrid = nullptr;
    // The field list: the table's fields, each row keyed by its field.
    TCellGrid* CSortStringGrid = nullptr;
    TRecordGrid* testGrid = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* ClearBtn = nullptr;
    QPushButton* ExecuteBtn = nullptr;
    QLabel* TableLabel = nullptr;
    // The fields picked for a new index, and them joined by ';'.
    QStringList tmpIndexList;
    QString SortString;
    // Grid clicks are handled only while set (not while the grids are refilled).
    bool Ready = false;
    TCloneDataSource* fDataSource = nullptr;
    TDynPanel* Object = nullptr;

    void fShow();
    void ColdSortString_Fill();
    void NewBtnClick();
    void ClearBtnClick();
    void ExecuteBtnClick();
    void CSortStringGridSelectCell(int row);
    void ColdSortStringGridSelectCell(int col, int row);
    void NewQueryExecute() {}
    void CloseBtnClick();
    void FormCloseQuery();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int IndexCount() const;
    void FillFieldList();
    // Sorts by the fields ("A;B"); on success the test grid and the label show it.
    void SortBy(const QString& fields);
};
