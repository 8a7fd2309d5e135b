#pragma once
// TSQLPanel: the dialog in which the user writes SQL queries against the engine's aliases, tries
// them in a test grid, chooses their order field by field, names them and keeps them as the
// project's own-query data sources.
//
// The panel always works on a scratch wrapper (fDBDataSource), an own query not yet in the
// project; "Save" hands it to the project under a name no other data source has (objects bind
// by name) and starts a new scratch wrapper. A kept query changes only through "Apply", and only
// when its new text runs. Every text runs as one reading statement (the own query's rule), so
// "Testing" never changes data; a text the engine refuses is reported with the engine's words and
// leaves the data source as it was.
#include "data/CloneTable.h"
#include "platform/Panel.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TCellGrid;
class TDYNProject;
class TRecordGrid;

class TSQLPanel : public TPanel {
    Q_OBJECT
public:
    // The panel for a project's data sources; it fills its parent (the modal window).
    TSQLPanel(TComponent* owner, QWidget* parent, TDYNProject* project);
    ~TSQLPanel() override;

    QFrame* Bevel1 = nullptr;
    QComboBox* AliasCombo = nullptr;
    QComboBox* TableCombo = nullptr;
    QComboBox* FieldCombo = nullptr;
    QPlainTextEdit* QueryEdit = nullptr;
    QComboBox* QueryCombo = nullptr;
    TCellGrid* CSortStringGrid = nullptr;
    TRecordGrid* testGrid = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* Uebernehmen = nullptr;
    QPushButton* ExecuteBtn = nullptr;
    QLabel* QueryLabel = nullptr;
    // The scratch query, and the kept query chosen last (nil when none is chosen).
    TCloneDataSource* fDBDataSource = nullptr;
    TCloneDataSource* oldDataSource = nullptr;
    TDYNProject* Project = nullptr;

    // The designer calls it each time it shows the panel.
    void fShow();
    void Datasource_einlesen();
    void AliasComboChange();
    void NewTableFields();
    void SelectField() {}
    // Runs the lines on the alias in the scratch query; see RunQuery.
    bool NewQueryExecute(const QString& alias, const QStringList& lines);
    void ExecuteBtnClick();
    // "Query1", or the first "QueryN" that no kept query and no data source of the project has.
    QString UniqueName() const;
    // Asks for the scratch query's name until the answer is a name no data source of the project
    // has; false (the name unchanged) when the user cancels.
    bool GetNewName();
    bool SaveQueryAs();
    void SaveBtnClick();
    void NewBtnClick();
    void UebernehemBtnClick();
    void DelBtnClick();
    void QueryComboChange();
    void SelectQuery(TCloneDataSource* wrapper);
    void CSortStringGridSelectCell(int col, int row);
    void SetSortIndex(int col, int row);
    void CSort_fill();
    void fDBDataSource_free();
    void FormCloseQuery();
    void CloseBtnClick() {}

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // Runs the lines on the alias in a query wrapper: false, doing nothing, without a wrapper,
    // with an empty text or an alias the panel does not list; false with the engine's reason
    // shown when the query does not run (the wrapper then as it was). On success the editor shows
    // the query's SQL and the sort grid its fields.
    bool RunQuery(TCloneDataSource* wrapper, const QString& alias, const QStringList& lines);
    TCloneDataSource* ChosenKeptQuery() const;
    bool NameTaken(const QString& name) const;
    void NewScratch();
};
