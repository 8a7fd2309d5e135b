/*
 * Builds and drives the sort dialog for a project's query data sources. fShow lists the project's
 * query wrappers in the combo and selects the object's own data source. QueryComboChange then
 * loads that source's order text into the editor and runs it. NewQueryExecute reads the editor's
 * list, runs the query's SQL in that order and, when the engine refuses, puts back the sort fields
 * it had before. Grid clicks change the same sort list through ClickSortEntry and rewrite the
 * editor, and every handler works on the shared fDataSource, which closing clears.
 */
#include "data/panels/SortPanel.h"
#include "data/panels/PanelParts.h"
#include "objects/DYNPanel.h"
#include "objects/DYNProject.h"
#include "platform/Dialogs.h"
#include "platform/db/Query.h"
#include "shell/Texts.h"
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TSortPanel::TSortPanel(TComponent* owner, QWidget* parent, TDYNProject* project, TDynPanel* object)
    : TPanel(owner, parent), Project(project), Object(object)
{
    BevelOuter = TBevelCut::bvNone;
    Bevel1 = Placed(new QFrame(this), 8, 8, 638, 241);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    CSortStringGrid = Placed(new TCellGrid(this, {20, 228, 30, 126}, 24), 16, 32, 432, 177);
    QueryEdit = Placed(new QPlainTextEdit(this), 450, 32, 190, 210);
    QueryCombo = Placed(new QComboBox(this), 126, 219, 322, 21);
    // The test grid is not placed here; resizeEvent sets its geometry on every resize.
    testGrid = new TRecordGrid(this);
    Label3 = PanelLabel(this, Texts(4), 16, 16, CSortStringGrid);
    Label4 = PanelLabel(this, Texts(333), 450, 16, QueryEdit);
    Label5 = PanelLabel(this, Texts(334), 15, 219, QueryCombo);
    QueryLabel = PanelLabel(this, QString(), 16, 252);
    CloseBtn = PanelButton(this, Texts(187), 654, 8);
    NewBtn = PanelButton(this, Texts(108), 654, 72);
    DelBtn = PanelButton(this, Texts(37), 654, 104);
    ExecuteBtn = PanelButton(this, Texts(337), 654, 219);
    ExecuteBtn->setDefault(true);

    connect(QueryCombo, &QComboBox::activated, this, [this] { QueryComboChange(); });
    CSortStringGrid->OnSelectCell = [this](int col, int row) { CSortStringGridSelectCell(col, row); };
    connect(CloseBtn, &QPushButton::clicked, this, [this] {
        CloseBtnClick();
        CloseWindowOf(this, mrAbort);
    });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(ExecuteBtn, &QPushButton::clicked, this, [this] { ExecuteBtnClick(); });
    SetAlign(TAlign::alClient);
}

TSortPanel::~TSortPanel()
{
    // The test grid is detached from the data source before the panel goes.
    testGrid->SetDataSource(nullptr);
}

void TSortPanel::resizeEvent(QResizeEvent* e)
{
    TPanel::resizeEvent(e);
    // The grid keeps the bottom 230 pixels but never starts above 257, below the frame and
    // QueryLabel: at height 600 it starts at 370, at height 400 at 257.
    testGrid->setGeometry(0, std::max(257, height() - 230), width(), 230);
}

void TSortPanel::fShow()
{
    QueryEdit->clear();
    QueryCombo->clear();
    // Only query wrappers are listed, and each item carries its wrapper pointer as item data.
    if (Project)
        for (TComponent* item : Project->DataSources.All())
            if (auto* w = dynamic_cast<TCloneDataSource*>(item); w && w->IsQuery())
                QueryCombo->addItem(w->Name, QVariant::fromValue<void*>(w));
    // findData gives -1 when the object's data source is not a listed query, and without an object
    // the index is -1 too, so nothing is selected.
    QueryCombo->setCurrentIndex(Object ? QueryCombo->findData(QVariant::fromValue<void*>(Object->DataSource)) : -1);
    // Called directly because activated is emitted only for a user's choice, not for
    // setCurrentIndex.
    QueryComboChange();
}

void TSortPanel::QueryComboChange()
{
    auto* w = static_cast<TCloneDataSource*>(QueryCombo->currentData().value<void*>());
    // The stored pointer is used only while the project still holds it, so a data source removed
    // since fShow is never touched.
    fDataSource = w && Project && Project->DataSources.Contains(w) ? w : nullptr;
    if (!fDataSource)
        return;
    QueryEdit->setPlainText(fDataSource->OrderText());
    CSortStringGrid->setColumnHidden(2, !fDataSource->IsQuery());
    if (!NewQueryExecute())
        return;
    FillGrid();
}

bool TSortPanel::NewQueryExecute()
{
    TCloneDataSource* w = fDataSource;
    // Nothing runs for a non-query, a wrapper without a query or blank SQL, and the grid is then
    // not refilled.
    if (!w || !w->IsQuery() || !w->Query || w->Query->SQLText().trimmed().isEmpty())
        return false;
    // These are snapshots taken before ReadOrderList changes anything; they are put back only when
    // the engine refuses the run.
    const TStringList before = w->SortFields;
    const QString beforeOrder = w->FOrderText;
    QString refused;
    // On failure refused holds the part of the list that was not taken, and the message shows it.
    bool ok = w->ReadOrderList(QueryEdit->toPlainText(), refused);
    if (!ok) {
        TDialogs::Get().MessageDlg(Texts(608).arg(refused), TMsgDlgType::Error, mbOK);
    } else {
        QString error;
        // The SQL that OrderedSql builds from the wrapper and its order text runs on the query's
        // own database.
        ok = w->RunQueryText(w->Query->DatabaseName(), OrderedSql(*w, w->OrderText()), error);
        if (!ok) {
            w->SortFields = before;
            w->FOrderText = beforeOrder;
            TDialogs::Get().MessageDlg(Texts(546).arg(error), TMsgDlgType::Error, mbOK);
        } else {
            // The editor then shows the order as the wrapper now holds it.
            QueryEdit->setPlainText(w->OrderText());
            ShowChangedData(w);
        }
    }
    // The grid is refilled whatever the outcome, so it matches the new list or the one put back.
    FillGrid();
    return ok;
}

void TSortPanel::ExecuteBtnClick()
{
    // The test grid binds only after a run that succeeded.
    if (NewQueryExecute())
        testGrid->SetDataSource(fDataSource->DataSource);
}

void TSortPanel::NewBtnClick()
{
    // Only the editor is cleared; the sort fields stay as they are until the next run.
    QueryEdit->clear();
}

void TSortPanel::CSortStringGridSelectCell(int col, int row)
{
    TCloneDataSource* w = fDataSource;
    // Rows with an empty name in column 1 or without a field object ignore the click.
    if (!w || !w->IsQuery() || CSortStringGrid->Cell(1, row).isEmpty() || !CSortStringGrid->CellObject(row))
        return;
    // The click changes the list as the editor shows it, when the editor holds one.
    QString refused;
    // The result is ignored, so the click still applies when the typed list is refused.
    w->ReadOrderList(QueryEdit->toPlainText(), refused);
    SetSortIndex(col, row);
    QueryEdit->setPlainText(w->OrderText());
}

void TSortPanel::SetSortIndex(int col, int row)
{
    // The clicked column is passed on with the row's field, and the grid is refilled even without
    // a data source.
    if (fDataSource)
        ClickSortEntry(*fDataSource, CSortStringGrid->CellObject(row), col);
    FillGrid();
}

void TSortPanel::FillGrid()
{
    FillSortGrid(*CSortStringGrid, fDataSource);
}

void TSortPanel::CloseBtnClick()
{
    testGrid->SetDataSource(nullptr);
}

void TSortPanel::FormCloseQuery()
{
    testGrid->SetDataSource(nullptr);
    // Cleared so that no later handler works on the data source after the dialog closes.
    fDataSource = nullptr;
}
