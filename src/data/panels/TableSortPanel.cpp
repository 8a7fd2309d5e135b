/*
 * Builds the sort dialog for a table data source: the left grid lists the table's indexes, the
 * right grid its fields. fShow takes the object's data source and fills both grids. Picking fields
 * adds them to tmpIndexList and shows them joined by ';' in an extra last row, and Test passes
 * that string to SortBy. SortBy replaces the data source's sort fields with the string and calls
 * ApplyTableSort, and most actions end by rebuilding the index grid from the table. Ready is
 * cleared while ColdSortString_Fill rebuilds that grid, so the click and Test handlers do nothing
 * on half-filled rows.
 */
#include "data/panels/TableSortPanel.h"
#include "data/panels/PanelParts.h"
#include "objects/DYNPanel.h"
#include "platform/Dialogs.h"
#include "platform/db/Table.h"
#include "shell/Texts.h"
#include <QFrame>
#include <QLabel>
#include <QPushButton>

TTableSortPanel::TTableSortPanel(TComponent* owner, QWidget* parent, TDynPanel* object)
    : TPanel(owner, parent), Object(object)
{
    BevelOuter = TBevelCut::bvNone;
    Bevel1 = Placed(new QFrame(this), 8, 8, 638, 241);
    Bevel1->setFrameShape(QFrame::Box);
    ColdSortStringGrid = Placed(new TCellGrid(this, {100, 240, 40}, 24), 16, 32, 390, 210);
    CSortStringGrid = Placed(new TCellGrid(this, {20, 160}, 24), 410, 32, 230, 210);
    // Not placed here; resizeEvent sets its geometry.
    testGrid = new TRecordGrid(this);
    Label3 = PanelLabel(this, Texts(333), 16, 16, ColdSortStringGrid);
    Label4 = PanelLabel(this, Texts(416), 412, 16, CSortStringGrid);
    Label5 = Placed(new QLabel(this), 10, 265, 543, 13);
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);
    TableLabel = PanelLabel(this, QString(), 560, 265);
    CloseBtn = PanelButton(this, Texts(187), 654, 8);
    NewBtn = PanelButton(this, Texts(108), 654, 72);
    ClearBtn = PanelButton(this, Texts(37), 654, 100);
    ExecuteBtn = PanelButton(this, Texts(337), 654, 219);
    ExecuteBtn->setDefault(true);

    ColdSortStringGrid->OnSelectCell = [this](int col, int row) { ColdSortStringGridSelectCell(col, row); };
    CSortStringGrid->OnSelectCell = [this](int, int row) { CSortStringGridSelectCell(row); };
    connect(CloseBtn, &QPushButton::clicked, this, [this] {
        CloseBtnClick();
        CloseWindowOf(this, mrAbort);
    });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    connect(ExecuteBtn, &QPushButton::clicked, this, [this] { ExecuteBtnClick(); });
    SetAlign(TAlign::alClient);
}

TTableSortPanel::~TTableSortPanel()
{
    testGrid->SetDataSource(nullptr);
}

void TTableSortPanel::resizeEvent(QResizeEvent* e)
{
    TPanel::resizeEvent(e);
    // The grid keeps the bottom 200 pixels but starts no higher than 282, below Label5 at 265: at
    // height 600 it starts at 400, at height 400 at 282.
    testGrid->setGeometry(0, std::max(282, height() - 200), width(), 200);
}

int TTableSortPanel::IndexCount() const
{
    // 0 without a data source or without a table.
    return fDataSource && fDataSource->Table ? static_cast<int>(fDataSource->Table->IndexDefs().size()) : 0;
}

void TTableSortPanel::fShow()
{
    // The data source is taken anew from the object at each show.
    fDataSource = Object ? Object->DataSource : nullptr;
    TableLabel->setText(fDataSource && fDataSource->Table ? fDataSource->Table->TableName() : QString());
    TableLabel->adjustSize();
    ColdSortString_Fill();
    FillFieldList();
}

void TTableSortPanel::ColdSortString_Fill()
{
    Ready = false;
    ColdSortStringGrid->ClearCells();
    ColdSortStringGrid->SetRowCount(0);
    if (fDataSource && fDataSource->Table) {
        // FillIndexList runs before IndexDefs is read, and the grid gets one row per index.
        fDataSource->FillIndexList();
        const std::vector<TIndexDef>& defs = fDataSource->Table->IndexDefs();
        ColdSortStringGrid->SetRowCount(static_cast<int>(defs.size()));
        for (int i = 0; i < static_cast<int>(defs.size()); ++i) {
            const TIndexDef& d = defs[size_t(i)];
            // An unnamed index shows its field list as its name.
            ColdSortStringGrid->SetCell(0, i, d.Name.isEmpty() ? d.Fields : d.Name);
            ColdSortStringGrid->SetCell(1, i, d.Fields);
            // The first index (the primary key) stays.
            ColdSortStringGrid->SetCell(2, i, i > 0 ? Texts(37) : QString());
        }
    }
    Ready = true;
}

void TTableSortPanel::FillFieldList()
{
    CSortStringGrid->ClearCells();
    TDataSet* ds = fDataSource ? fDataSource->DataSet : nullptr;
    // Without a dataset, or with an inactive one, the field grid gets no rows.
    const int n = ds && ds->Active() ? ds->FieldCount() : 0;
    CSortStringGrid->SetRowCount(n);
    for (int i = 0; i < n; ++i) {
        CSortStringGrid->SetCell(1, i, ds->Fields(i)->FieldName());
        // The field pointer is kept in the cell so that a click can find the field again.
        CSortStringGrid->SetCellObject(1, i, ds->Fields(i));
    }
}

void TTableSortPanel::NewBtnClick()
{
    if (!fDataSource || !fDataSource->Table)
        return;
    // Starting a new index drops the fields picked before.
    tmpIndexList.clear();
    const int n = IndexCount();
    // The new row goes at index n: with 3 indexes, row 3 is added and named "Kivo" followed by 3.
    ColdSortStringGrid->SetRowCount(n + 1);
    ColdSortStringGrid->SetCell(0, n, QStringLiteral("Kivo") + QString::number(n));
    ColdSortStringGrid->SetCell(1, n, QString());
    ColdSortStringGrid->SetCell(2, n, QString());
    FillFieldList();
}

void TTableSortPanel::CSortStringGridSelectCell(int row)
{
    if (!Ready || !fDataSource)
        return;
    const TField* f = CSortStringGrid->CellObject(row);
    if (!f)
        return;
    // A lookup field is taken by its key fields, any other field by its own name.
    const QString name = f->Lookup() ? f->LookupKeyFields : f->FieldName();
    if (name.isEmpty())
        return;
    // A new row is opened only while none exists yet, that is, while the rows are no more than the
    // indexes; NewBtnClick also empties tmpIndexList.
    if (ColdSortStringGrid->RowCount() <= IndexCount())
        NewBtnClick(); // the first field picked opens the new row
    // A field counts once in an index.
    if (!tmpIndexList.contains(name, Qt::CaseInsensitive))
        tmpIndexList << name;
    // Picking A, then B, then a gives "A;B", because names are compared without case.
    SortString = tmpIndexList.join(u';');
    // The joined list always goes into the last row, which is the new one.
    ColdSortStringGrid->SetCell(1, ColdSortStringGrid->RowCount() - 1, SortString);
}

void TTableSortPanel::SortBy(const QString& fields)
{
    if (!fDataSource || fields.isEmpty())
        return;
    fDataSource->SortFields.Clear();
    fDataSource->SortFields.Add(fields);
    // On failure a message appears only when the table reports an error text; otherwise nothing is
    // shown.
    if (fDataSource->ApplyTableSort()) {
        testGrid->SetDataSource(fDataSource->DataSource);
        Label5->setText(fields);
        ShowChangedData(fDataSource);
    } else if (fDataSource->Table && !fDataSource->Table->LastError().isEmpty()) {
        TDialogs::Get().MessageDlg(Texts(546).arg(fDataSource->Table->LastError()), TMsgDlgType::Error, mbOK);
    }
}

void TTableSortPanel::ExecuteBtnClick()
{
    if (!Ready)
        return;
    // An empty SortString makes SortBy do nothing. The rebuild that follows draws the index grid
    // from the table again, which replaces the hand-built last row.
    SortBy(SortString);
    ColdSortString_Fill();
}

void TTableSortPanel::ColdSortStringGridSelectCell(int col, int row)
{
    if (!Ready || !fDataSource || !fDataSource->Table || row < 0 || row >= ColdSortStringGrid->RowCount())
        return;
    // A click in the name or field column sorts by that row's field list, and this works for the
    // new row too.
    if (col == 0 || col == 1) {
        SortBy(ColdSortStringGrid->Cell(1, row));
    } else if (col == 2 && row > 0 && row < IndexCount()) {
        const QString name = fDataSource->Table->IndexDefs()[size_t(row)].Name;
        if (!name.isEmpty() && fDataSource->DeleteSortIndex(name))
            ShowChangedData(fDataSource);
    }
    // The grid is rebuilt after every click that gets this far.
    ColdSortString_Fill();
}

void TTableSortPanel::ClearBtnClick()
{
    // Rebuilding from the table throws away the new row, though tmpIndexList and SortString are
    // kept.
    ColdSortString_Fill();
}

void TTableSortPanel::CloseBtnClick()
{
    testGrid->SetDataSource(nullptr);
}

void TTableSortPanel::FormCloseQuery()
{
    testGrid->SetDataSource(nullptr);
    // Cleared so that no later handler uses the data source after closing.
    fDataSource = nullptr;
}
