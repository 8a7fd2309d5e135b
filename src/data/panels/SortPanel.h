#pragma once
// TSortPanel: the dialog of the "Sorting" row for a query data source. The user picks sort fields
// in a grid (a click adds or removes a field, a click on its direction flips it) or types the
// ORDER BY list; "Test" runs the query in that order and shows it in the test grid. A typed list
// is taken only when it names sortable fields of the query with ASC or DESC, and an order the
// engine refuses is reported and leaves the query as it was.
#include "data/CloneTable.h"
#include "platform/Panel.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TCellGrid;
class TDYNProject;
class TDynPanel;
class TRecordGrid;

class TSortPanel : public TPanel {
    Q_OBJECT
public:
    // The panel for the data source of an object of a project; it fills its parent.
    TSortPanel(TComponent* owner, QWidget* parent, TDYNProject* project, TDynPanel* object);
    ~TSortPanel() override;

    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QFrame* Bevel1 = nullptr;
    TCellGrid* CSortStringGrid = nullptr;
    QPlainTextEdit* QueryEdit = nullptr;
    QComboBox* QueryCombo = nullptr;
    TRecordGrid* testGrid = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* ExecuteBtn = nullptr;
    QLabel* QueryLabel = nullptr;
    TCloneDataSource* fDataSource = nullptr;
    TDYNProject* Project = nullptr;
    TDynPanel* Object = nullptr;

    void fShow();
    void QueryComboChange();
    // Runs the query in the order the editor names; false, with the reason shown and the query
    // as it was, when the list names anything but sortable fields or the engine refuses it.
    bool NewQueryExecute();
    void ExecuteBtnClick();
    void NewBtnClick();
    void DelBtnClick() {}
    void CSortStringGridSelectCell(int col, int row);
    void SetSortIndex(int col, int row);
    void CloseBtnClick();
    void FormCloseQuery();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void FillGrid();
};
