/*
 * Lets the user write, test and keep SQL queries of a project. fDBDataSource is the panel's
 * scratch query wrapper; the panel owns it until SaveBtnClick hands it to the project's
 * DataSources and makes a new one. oldDataSource points to the kept query last chosen or saved,
 * which Uebernehmen overwrites and Del removes. Choosing an alias lists its tables, and choosing a
 * table lists its fields and inserts and runs a select line. Sort-grid clicks rewrite the ORDER BY
 * in the editor, and fDBDataSource_free deletes the scratch only when the project does not hold
 * it.
 */
#include "data/panels/SQLPanel.h"
#include "data/panels/PanelParts.h"
#include "objects/DYNProject.h"
#include "platform/Dialogs.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>

namespace {
// The name of a scratch query that the user has not named yet.
const QString UnnamedQuery = QStringLiteral("Untitled");

QComboBox* DropDownList(QWidget* parent, int left, int top, int width)
{
    // Not editable, so only listed entries can be chosen.
    auto* c = Placed(new QComboBox(parent), left, top, width, 21);
    c->setEditable(false);
    return c;
}

bool IsPlainName(const QString& name)
{
    // "Order_1" matches, while "Order Items" or "1st" do not and get quoted by the query's
    // QuotedIdentifier.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}
} // namespace

TSQLPanel::TSQLPanel(TComponent* owner, QWidget* parent, TDYNProject* project)
    : TPanel(owner, parent), Project(project)
{
    BevelOuter = TBevelCut::bvNone;
    Bevel1 = Placed(new QFrame(this), 8, 8, 638, 281);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    AliasCombo = DropDownList(this, 16, 32, 160);
    TableCombo = DropDownList(this, 179, 32, 269);
    FieldCombo = DropDownList(this, 450, 32, 190);
    QueryEdit = Placed(new QPlainTextEdit(this), 16, 72, 432, 177);
    QueryEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QueryCombo = DropDownList(this, 106, 259, 342);
    // Four columns, the last hidden, and 24 rows. ClickSortEntry uses columns 0 to 2.
    CSortStringGrid = Placed(new TCellGrid(this, {20, 108, 30, 0}, 24), 450, 72, 190, 216);
    // The test grid gets its place in resizeEvent.
    testGrid = new TRecordGrid(this);
    Label1 = PanelLabel(this, Texts(341), 16, 16, AliasCombo);
    Label2 = PanelLabel(this, Texts(105), 179, 16, TableCombo);
    Label6 = PanelLabel(this, Texts(103), 450, 16, FieldCombo);
    Label3 = PanelLabel(this, Texts(344), 16, 56, QueryEdit);
    Label4 = PanelLabel(this, Texts(4), 450, 56);
    Label5 = PanelLabel(this, Texts(346), 15, 259, QueryCombo);
    QueryLabel = PanelLabel(this, QString(), 16, 284);
    CloseBtn = PanelButton(this, Texts(187), 654, 8);
    NewBtn = PanelButton(this, Texts(108), 654, 72);
    SaveBtn = PanelButton(this, Texts(31), 654, 104);
    DelBtn = PanelButton(this, Texts(37), 654, 136);
    Uebernehmen = PanelButton(this, Texts(406), 654, 172);
    ExecuteBtn = PanelButton(this, Texts(340), 654, 259);
    // Enter runs the query; the other buttons have autoDefault off (PanelButton).
    ExecuteBtn->setDefault(true);

    connect(AliasCombo, &QComboBox::activated, this, [this] { AliasComboChange(); });
    connect(TableCombo, &QComboBox::activated, this, [this] { NewTableFields(); });
    connect(FieldCombo, &QComboBox::activated, this, [this] { SelectField(); });
    connect(QueryCombo, &QComboBox::activated, this, [this] { QueryComboChange(); });
    CSortStringGrid->OnSelectCell = [this](int col, int row) { CSortStringGridSelectCell(col, row); };
    connect(CloseBtn, &QPushButton::clicked, this, [this] {
        CloseBtnClick();
        // The close handler runs first, then the dialog closes with mrAbort.
        CloseWindowOf(this, mrAbort);
    });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(Uebernehmen, &QPushButton::clicked, this, [this] { UebernehemBtnClick(); });
    connect(ExecuteBtn, &QPushButton::clicked, this, [this] { ExecuteBtnClick(); });

    // A scratch exists from the start. No alias is selected, so nothing is loaded until the user
    // picks one.
    NewScratch();
    AliasCombo->addItems(Session().AliasNames());
    AliasCombo->setCurrentIndex(-1);
    SetAlign(TAlign::alClient);
}

TSQLPanel::~TSQLPanel()
{
    fDBDataSource_free();
}

void TSQLPanel::resizeEvent(QResizeEvent* e)
{
    TPanel::resizeEvent(e);
    // The test grid is 230 pixels tall along the bottom, and its top never rises above 297. At
    // height 600 its top is 370; at height 400 it stays at 297 and reaches past the bottom.
    testGrid->setGeometry(0, std::max(297, height() - 230), width(), 230);
}

void TSQLPanel::NewScratch()
{
    fDBDataSource = TCloneDataSource::CreateOwnQuery(nullptr);
}

void TSQLPanel::fShow()
{
    Datasource_einlesen();
    for (QComboBox* c : {AliasCombo, TableCombo, FieldCombo, QueryCombo})
        c->setCurrentIndex(-1);
    // With no kept query chosen, Uebernehmen and Del find nothing kept to work on.
    oldDataSource = nullptr;
    if (!fDBDataSource)
        NewScratch();
    CSortStringGrid->ClearCells();
    QueryEdit->clear();
}

void TSQLPanel::Datasource_einlesen()
{
    QueryCombo->clear();
    if (!Project)
        return;
    // Host tables are left out. Each entry carries the raw wrapper pointer, which ChosenKeptQuery
    // checks again before use.
    for (TComponent* item : Project->DataSources.All())
        if (auto* w = dynamic_cast<TCloneDataSource*>(item); w && w->Kind != HostTable)
            QueryCombo->addItem(w->Name, QVariant::fromValue<void*>(w));
}

void TSQLPanel::AliasComboChange()
{
    const QString alias = AliasCombo->currentText();
    if (alias.isEmpty())
        return;
    QStringList tables;
    // On failure the table and field lists keep their earlier contents.
    if (!Session().GetTableNames(alias, tables)) {
        AliasCombo->setCurrentIndex(-1);
        TDialogs::Get().MessageDlg(Texts(542).arg(alias, Session().LastError()), TMsgDlgType::Error, mbOK);
        return;
    }
    TableCombo->clear();
    TableCombo->addItems(tables);
    TableCombo->setCurrentIndex(-1);
}

void TSQLPanel::NewTableFields()
{
    const QString alias = AliasCombo->currentText();
    const QString table = TableCombo->currentText();
    if (alias.isEmpty() || table.isEmpty())
        return;
    TQuery fields;
    fields.SetReadingOnly(true);
    fields.SetDatabaseName(alias);
    const QString name = IsPlainName(table) ? table : fields.QuotedIdentifier(table);
    // Only the columns are wanted here, not the rows.
    fields.SetSQL({QStringLiteral("Select* From ") + name + QStringLiteral(" LIMIT 0")});
    // If opening fails, the field list and the editor stay unchanged.
    if (!fields.Open())
        return;
    FieldCombo->clear();
    FieldCombo->addItems(fields.FieldNames());
    FieldCombo->setCurrentIndex(-1);
    fields.Close();

    // The line goes in before the caret's line (an empty editor: it is the text).
    QStringList lines = EditorLines(QueryEdit);
    // The caret's line number is clamped to the line count. With three lines and the caret on the
    // second, the new line goes in at index 1.
    const int at = std::clamp(QueryEdit->textCursor().blockNumber(), 0, int(lines.size()));
    lines.insert(at, QStringLiteral("Select* From ") + name);
    SetEditorLines(QueryEdit, lines);
    // The whole editor text then runs on the scratch query.
    NewQueryExecute(alias, lines);
}

bool TSQLPanel::RunQuery(TCloneDataSource* wrapper, const QString& alias, const QStringList& lines)
{
    // A missing wrapper, a blank text, or an alias not in the alias list (exact match) is refused
    // before anything runs.
    if (!wrapper || lines.join(QString()).trimmed().isEmpty() || AliasCombo->findText(alias, Qt::MatchExactly) < 0)
        return false;
    QString error;
    const bool ok = wrapper->RunQueryText(alias, lines, error);
    if (!ok) {
        // Reopening may have made new field objects: the grid takes its keys again.
        CSort_fill();
        TDialogs::Get().MessageDlg(Texts(607).arg(error), TMsgDlgType::Error, mbOK);
        return false;
    }
    // After a successful run the editor shows the SQL as the query holds it, and the sort grid
    // takes the new field keys.
    SetEditorLines(QueryEdit, wrapper->Query->SQL());
    FillSortGrid(*CSortStringGrid, wrapper);
    return true;
}

bool TSQLPanel::NewQueryExecute(const QString& alias, const QStringList& lines)
{
    return RunQuery(fDBDataSource, alias, lines);
}

void TSQLPanel::ExecuteBtnClick()
{
    if (!NewQueryExecute(AliasCombo->currentText(), EditorLines(QueryEdit)))
        return;
    // The button shows the result and hides it again, running the query each time.
    if (ExecuteBtn->text() != Texts(340)) {
        // The caption carries the state: caption 340 means the result is hidden.
        testGrid->SetDataSource(nullptr);
        ExecuteBtn->setText(Texts(340));
    } else {
        testGrid->SetDataSource(fDBDataSource->DataSource);
        ExecuteBtn->setText(Texts(37));
    }
}

bool TSQLPanel::NameTaken(const QString& name) const
{
    // Names are compared without regard to case, against both the list and the project's data
    // sources.
    for (int i = 0; i < QueryCombo->count(); ++i)
        if (QueryCombo->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    if (Project)
        for (TComponent* item : Project->DataSources.All())
            if (auto* w = dynamic_cast<TCloneDataSource*>(item); w && w->Name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString TSQLPanel::UniqueName() const
{
    // "Query1" is the table's word; the number after its word counts up.
    QString stem = Texts(338);
    // Trailing digits are cut from the word, so a word ending in "12" loses both. The numbers then
    // count up from 1 to the first name not taken.
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!NameTaken(name))
            return name;
    }
}

bool TSQLPanel::GetNewName()
{
    if (!fDBDataSource)
        return false;
    QString value = UniqueName();
    for (;;) {
        // Cancelling returns false and leaves the scratch's name unchanged. An empty, taken or
        // placeholder name asks again with the typed text kept.
        if (!TDialogs::Get().InputQuery(Texts(603), Texts(604), value))
            return false;
        const QString name = value.trimmed();
        if (name.isEmpty()) {
            TDialogs::Get().MessageDlg(Texts(609), TMsgDlgType::Information, mbOK);
        } else if (NameTaken(name) || name == UnnamedQuery) {
            TDialogs::Get().MessageDlg(Texts(605).arg(name), TMsgDlgType::Information, mbOK);
        } else {
            fDBDataSource->Name = name;
            return true;
        }
    }
}

bool TSQLPanel::SaveQueryAs()
{
    return GetNewName();
}

void TSQLPanel::SaveBtnClick()
{
    if (!fDBDataSource || !Project)
        return;
    // What is kept is the text in the editor, and only when it runs.
    if (!NewQueryExecute(AliasCombo->currentText(), EditorLines(QueryEdit)))
        return;
    // A name is asked for only while the scratch has the placeholder name or one already in use.
    if ((fDBDataSource->Name == UnnamedQuery || NameTaken(fDBDataSource->Name)) && !SaveQueryAs())
        return; // cancelled: nothing is kept
    // From here the project owns the query. Its SQL is the text that just ran, it is listed and
    // selected as the kept query, and the panel starts a new scratch so later edits do not touch
    // it.
    TCloneDataSource* kept = fDBDataSource;
    kept->Project = Project;
    kept->SetSql(kept->Query->SQL());
    Project->DataSources.Add(kept);
    QueryCombo->addItem(kept->Name, QVariant::fromValue<void*>(kept));
    QueryCombo->setCurrentIndex(QueryCombo->count() - 1);
    oldDataSource = kept;
    fDBDataSource = nullptr;
    NewScratch();
    Modified = true;
}

void TSQLPanel::NewBtnClick()
{
    QueryEdit->setFocus();
    oldDataSource = nullptr;
    // The old scratch goes before fShow, so fShow makes a fresh one that then gets the placeholder
    // name.
    fDBDataSource_free();
    fShow();
    fDBDataSource->Name = UnnamedQuery;
}

TCloneDataSource* TSQLPanel::ChosenKeptQuery() const
{
    auto* w = static_cast<TCloneDataSource*>(QueryCombo->currentData().value<void*>());
    // The stored pointer is used only while the project still holds that wrapper.
    return w && Project && Project->DataSources.Contains(w) ? w : nullptr;
}

void TSQLPanel::QueryComboChange()
{
    TCloneDataSource* w = ChosenKeptQuery();
    if (!w)
        return;
    if (fDBDataSource)
        fDBDataSource->Name = UnnamedQuery;
    oldDataSource = w;
    SelectQuery(w);
}

void TSQLPanel::SelectQuery(TCloneDataSource* wrapper)
{
    if (!wrapper || !wrapper->Query)
        return;
    const QString alias = wrapper->Query->DatabaseName();
    // The kept query's text and alias run on the scratch, not on the kept query itself. Then the
    // result, the sort grid, the ordered SQL and the alias with its tables are shown. If the run
    // fails, the scratch is freed and the panel reset.
    if (NewQueryExecute(alias, wrapper->Query->SQL())) {
        testGrid->SetDataSource(fDBDataSource->DataSource);
        ExecuteBtn->setText(Texts(37));
        CSort_fill();
        SetEditorLines(QueryEdit, OrderedSql(*fDBDataSource, fDBDataSource->OrderText()));
        AliasCombo->setCurrentIndex(AliasCombo->findText(alias, Qt::MatchExactly));
        AliasComboChange();
        return;
    }
    fDBDataSource_free();
    fShow();
}

void TSQLPanel::UebernehemBtnClick()
{
    // Uebernehmen runs the editor text on the kept query under its own alias. On success bound
    // objects show its new data and the panel starts a new query.
    TCloneDataSource* kept = oldDataSource;
    if (!kept || !Project || !Project->DataSources.Contains(kept) || !kept->Query)
        return;
    // A text that does not run leaves the kept query and the editor as they are.
    if (!RunQuery(kept, kept->Query->DatabaseName(), EditorLines(QueryEdit)))
        return;
    ShowChangedData(kept);
    NewBtnClick();
}

void TSQLPanel::DelBtnClick()
{
    TCloneDataSource* kept = oldDataSource;
    // Only kept queries of kind OwnQuery are deleted. The test grid is detached and bound objects
    // are unbound before the wrapper is unlinked and deleted.
    if (kept && kept->Kind == OwnQuery && Project && Project->DataSources.Contains(kept)) {
        QueryCombo->removeItem(QueryCombo->findData(QVariant::fromValue<void*>(kept)));
        if (testGrid->DataSource() == kept->DataSource)
            testGrid->SetDataSource(nullptr);
        UnbindFromSource(kept);
        Project->DataSources.Unlink(kept);
        delete kept;
        oldDataSource = nullptr;
        Modified = true;
    }
    if (fDBDataSource) {
        // A listed scratch is removed from the list too.
        const int i = QueryCombo->findData(QVariant::fromValue<void*>(fDBDataSource));
        if (i >= 0)
            QueryCombo->removeItem(i);
    }
    fDBDataSource_free();
    // The new scratch comes before fShow, which then keeps it.
    NewScratch();
    fShow();
}

void TSQLPanel::CSortStringGridSelectCell(int col, int row)
{
    // Rows with an empty second column or no field key are ignored.
    if (!fDBDataSource || CSortStringGrid->Cell(1, row).isEmpty() || !CSortStringGrid->CellObject(row))
        return;
    // The click changes the ORDER BY of the text as it stands in the editor; the query runs on
    // the next test.
    fDBDataSource->SetSql(EditorLines(QueryEdit));
    SetSortIndex(col, row);
    SetEditorLines(QueryEdit, OrderedSql(*fDBDataSource, fDBDataSource->OrderText()));
}

void TSQLPanel::SetSortIndex(int col, int row)
{
    if (fDBDataSource)
        ClickSortEntry(*fDBDataSource, CSortStringGrid->CellObject(row), col);
    // The grid is refilled so it shows the changed sort list.
    CSort_fill();
}

void TSQLPanel::CSort_fill()
{
    FillSortGrid(*CSortStringGrid, fDBDataSource);
}

void TSQLPanel::fDBDataSource_free()
{
    // The grid and caption are reset before any delete, so the grid never shows a freed source.
    testGrid->SetDataSource(nullptr);
    ExecuteBtn->setText(Texts(340));
    CSortStringGrid->ClearCells();
    // Wrappers the project holds are left alone; only a scratch the panel still owns is deleted.
    if (fDBDataSource && !(Project && Project->DataSources.Contains(fDBDataSource)))
        delete fDBDataSource;
    fDBDataSource = nullptr;
}

void TSQLPanel::FormCloseQuery()
{
    // Closing the form frees the scratch in the same way as the destructor.
    fDBDataSource_free();
}
