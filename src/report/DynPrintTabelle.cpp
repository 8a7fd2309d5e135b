// The report table: its bands and their layout by group level, the grouping list and the group
// columns with their date levels, binding the columns to the data source's fields, putting the
// data source in group order for a run and back, and its record.
#include "report/DynPrintTabelle.h"
#include "data/CloneTable.h"
#include "grids/RowColPanel.h"
#include "grids/Tabelle.h"
#include "objects/DesignerLink.h"
#include "objects/DynDBForm.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStream.h"
#include "platform/ValueScope.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "report/PrintZeile.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <algorithm>

namespace {
// The property rows that need a data source (grouping, two rows of the bands, the column
// fields) and the two date-level rows of the group columns.
constexpr int RowGrouping = 96, RowBandsHidden = 97, RowBands = 98, RowColumnFields = 110;
// UpdateDateLevelRows switches the two date-level rows on only while a first or second group
// column holds dates.
constexpr int RowFirstDateLevel = 91, RowSecondDateLevel = 92;
// The height of a band's row, logical.
constexpr Int32 BandRowHeight = 22;

// Whether a band takes part at a group level: the group bands come with the groups.
bool BandOfLevel(int band, int level)
{
    // Level 0 takes only the bands outside any group. Level 1 adds the first group's header,
    // balance and footer, and level 2 adds the second header and footer. So going from level 2 to
    // 1 switches off just biGroupHeader2 and biGroupFooter2.
    switch (band) {
    case biGroupHeader:
    case biGroupBalance:
    case biGroupFooter: return level >= 1;
    case biGroupHeader2:
    case biGroupFooter2: return level >= 2;
    default: return true;
    }
}

bool IsDateField(const TField* field)
{
    if (!field)
        return false;
    const TFieldType t = field->DataType();
    // Dates, date-times and timestamps count as dates; a missing field does not.
    return t == ftDate || t == ftDateTime || t == ftTimeStamp;
}
} // namespace

// ---- creation ----

TPrintTabelle::TPrintTabelle(TComponent* owner, QWidget* parent, Int32 columns, Int32 rows)
    : TDynStrGrid(owner, parent, kcReport, Loading ? rows : BandCount, columns, TDeferParts{})
{
    // The base grid was sized with the record's row count (one per active band) while loading, and
    // with one row per band otherwise.
    BuildGrid();
    // The cells touch; their own borders draw the lines.
    for (TTabelle* ruler : {ColumnRuler, RowRuler}) {
        ruler->GridLineWidth = 0;
        ruler->pGridLinewidth = 0;
    }
    BackColor = PreviousColor = clWhite;
    UpdatePropertySet();
    CollectPropertyRows();
    // Bands, registration with the form and cells are set up here only for a new table;
    // LoadFromStream does this for a table that is read.
    if (!Loading) {
        for (int i = 0; i < BandCount; ++i)
            bands_[size_t(i)] = new TPrintZeile(this, i, RowPanel(i));
        RegisterWithForm();
        RebuildCells();
        RefreshBandIndexes();
    }
}

TPrintTabelle::~TPrintTabelle()
{
    // The form is released only if it still names this table as its report.
    if (form_ && form_->ReportTable == this) {
        form_->ReportTable = nullptr;
        form_->ReportMode = false;
    }
    DropBands();
}

void TPrintTabelle::DropBands()
{
    // Nulls each slot, so Band() and the band loops never meet a deleted band while LoadFromStream
    // rebuilds them.
    for (TPrintZeile*& band : bands_) {
        delete band;
        band = nullptr;
    }
}

TDynDBForm* TPrintTabelle::OwnForm() const
{
    // Returns the nearest database form among the widget ancestors, or CurrentForm when there is
    // none.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* form = dynamic_cast<TDynDBForm*>(w))
            return form;
    return CurrentForm;
}

void TPrintTabelle::RegisterWithForm()
{
    // Without a form, nothing changes and form_ keeps its last value.
    if (TDynDBForm* form = OwnForm()) {
        form->ReportTable = this;
        form->ReportMode = true;
        form_ = form;
    }
}

TPrintTabelle* TPrintTabelle::Around(TDynPanel* object)
{
    // Walks up the containers from the object itself and stops at the first database form, so a
    // table is found only between the object and its form.
    for (TDynPanel* o = object; o; o = o->ContainerObject()) {
        if (auto* table = dynamic_cast<TPrintTabelle*>(o))
            return table;
        if (o->KindInfo.Code == kcDBForm)
            break;
    }
    return nullptr;
}

void TPrintTabelle::UpdatePropertySet()
{
    TPropertySet s = PropertySets::Report();
    // Data rows are dropped while there is no source. The two date-level rows keep the state that
    // UpdateDateLevelRows gave them.
    if (!DataSource)
        for (int bit : {RowGrouping, RowBandsHidden, RowBands, RowColumnFields})
            s.reset(size_t(bit));
    s |= PropertySet & MakePropertySet({RowFirstDateLevel, RowSecondDateLevel});
    PropertySet = s;
}

TDynRichEdit* TPrintTabelle::CreateCell()
{
    auto* cell = new TDynDBSum(this, this, this, sfDatafield);
    // A cell of the grid: clicks select the table, its right edge sizes the cell.
    cell->IsGridCell = true;
    cell->Host = this;
    cell->Interaction = ibSizeWidth | ibReport;
    cell->BorderWidth = 1;
    cell->BorderPixels = cell->PreviousBorderPixels = 1;
    cell->BorderSides = 9;
    cell->GrowWithBorder = false;
    cell->SetOwningTable(this);
    if (DataSource) {
        // Loading is held true only for the binding; TValueScope restores its earlier value when
        // the block ends.
        TValueScope<bool> quiet(Loading, true);
        cell->BindDataSource(DataSource);
    }
    return cell;
}

// ---- bands ----

TPrintZeile* TPrintTabelle::Band(int index) const
{
    // Null for an index outside the bands, or while DropBands has emptied the slots.
    return index >= 0 && index < BandCount ? bands_[size_t(index)] : nullptr;
}

TPrintZeile* TPrintTabelle::BandOfRow(const TRoWColPanel* row)
{
    // Returns the band a grid row belongs to, found through the row's PrintRow, or null for a row
    // of no band.
    return row ? dynamic_cast<TPrintZeile*>(row->PrintRow) : nullptr;
}

void TPrintTabelle::ResetBands(int event)
{
    for (TPrintZeile* band : bands_)
        if (band)
            band->ResetCells(event);
}

void TPrintTabelle::RefreshBandIndexes()
{
    for (TPrintZeile* band : bands_)
        if (band)
            band->TellBandIndex();
}

QStringList TPrintTabelle::ActiveRowsList() const
{
    QStringList out;
    for (int i = 0; i < BandCount; ++i) {
        const TPrintZeile* band = Band(i);
        // Every band is listed in band order. The marker " +  " and the five spaces have the same
        // width, so the names line up.
        out << (band && band->Active ? QStringLiteral(" +  ") : QStringLiteral("     ")) + TPrintZeile::NameOf(i);
    }
    return out;
}

void TPrintTabelle::ToggleBand(int index)
{
    if (TPrintZeile* band = Band(index))
        band->SetBandActive(!band->Active);
}

TRoWColPanel* TPrintTabelle::InsertBandRowAt(int position)
{
    TRoWColPanel* row = InsertLineAt(false, position);
    // The ruler marks the new row as changed.
    if (row && RowRuler)
        RowRuler->SetChanged(position, true);
    return row;
}

void TPrintTabelle::DeleteBandRow(TRoWColPanel* row)
{
    const int i = RowPanels->IndexOf(row);
    // A row that is not in the grid is ignored.
    if (i < 0)
        return;
    RemoveLine(false, i);
    ResizeFromRuler = true;
}

void TPrintTabelle::RebuildCells()
{
    // Cells held for a run may be gone now.
    HoldCellsForRun(false);
    TDynStrGrid::RebuildCells();
    // Rows carry their band's name; cells their band's name before their own title.
    for (int r = 0; r < Rows; ++r)
        if (TRoWColPanel* row = RowPanel(r)) {
            row->RebuildTitle();
            if (TPrintZeile* band = BandOfRow(row)) {
                band->PrefixHints();
                band->TellBandIndex();
            }
        }
    // Binding is skipped while reading or without a data source. A cell keeps a field it already
    // has; otherwise it takes its column's field.
    if (Loading || !DataSource)
        return;
    for (int c = 0; c < Columns; ++c) {
        TRoWColPanel* column = ColumnPanel(c);
        if (!column || !column->DataField)
            continue;
        for (TDynRichEdit* cell : column->Cells)
            if (!cell->DataField)
                cell->BindField(column->DataField);
    }
}

// ---- the grid's columns and rows ----

void TPrintTabelle::InsertRowOrCol()
{
    // The rows of a report are its bands: only columns are inserted.
    auto* panel = dynamic_cast<TRoWColPanel*>(SelectedObject);
    if (!panel || panel->Grid() != this || !panel->IsColumn)
        return;
    const Int32 before = Columns;
    TDynStrGrid::InsertRowOrCol();
    // The base may decline the insert; only a real new column rebuilds the cells and rechecks the
    // groups.
    if (Columns == before)
        return;
    RebuildCells();
    UpdateLayout();
    GroupColumnsChanged();
}

void TPrintTabelle::DeleteRowOrCol()
{
    TRoWColPanel* line = SelectedLine;
    if (line && !line->IsColumn && line->Grid() == this) {
        // Deleting a band's row switches the band off.
        SelectedLine = nullptr;
        if (TPrintZeile* band = BandOfRow(line))
            band->SetBandActive(false);
        SelectOnClick();
        return;
    }
    TDynStrGrid::DeleteRowOrCol();
    GroupColumnsChanged();
}

void TPrintTabelle::MoveColumn(int from, int to)
{
    TDynStrGrid::MoveColumn(from, to);
    // Group columns are found by position, so a move can change which columns are first and
    // second.
    RecountGroupLevel();
}

void TPrintTabelle::SetColCount(int n)
{
    TDynStrGrid::SetColCount(n);
    GroupColumnsChanged();
}

void TPrintTabelle::GroupColumnsChanged()
{
    if (!DataSource)
        return;
    RecountGroupLevel();
    // Bands are laid out again only when the level actually changed.
    if (GroupLevel != PreviousGroupLevel) {
        ApplyBandLayout();
        UpdateDateLevelRows(false);
    }
}

// ---- data ----

void TPrintTabelle::BindDataSource(TCloneDataSource* source)
{
    // The order of a grouped run belongs to the source that goes.
    if (source != DataSource)
        RestoreOrder();
    // Captured before the base call replaces DataSource.
    const bool hadSource = DataSource != nullptr;
    TDynStrGrid::BindDataSource(source);
    UpdatePropertySet();
    CollectPropertyRows();
    if (Loading)
        return;
    // A form that still has no source takes the table's source, together with its print rows.
    if (DataSource)
        if (TDynDBForm* form = OwnForm(); form && !form->DataSource) {
            form->BindDataSource(DataSource);
            // The form's print rows that go with a data source.
            form->PropertySet |= MakePropertySet({11, 88, 90});
            form->CollectPropertyRows();
        }
    TDataSet* ds = DataSource ? DataSource->DataSet : nullptr;
    for (int r = 0; r < Rows; ++r)
        if (TRoWColPanel* row = RowPanel(r))
            row->BindDataSource(DataSource);
    // Column i shows field i, as far as the data source has fields.
    for (int c = 0; c < Columns; ++c)
        if (TRoWColPanel* column = ColumnPanel(c)) {
            column->BindDataSource(DataSource);
            // Columns are bound by position: with 3 columns and a data set of 2 fields, the third
            // column gets no field.
            column->BindField(ds && c < ds->FieldCount() ? ds->Fields(c) : nullptr);
        }
    if (DataSource && !hadSource) {
        // On a first source, PreviousGroupLevel 2 against the recounted level forces bands to
        // switch. With no group breaks the level is 0, so every group band goes off.
        PreviousGroupLevel = 2;
        GroupLevel = 0;
        ApplyBandLayout();
    }
    if (DataSource)
        UpdateDateLevelRows(false);
    RebuildCells();
}

void TPrintTabelle::Rebind()
{
    // Every column finds its field again by name; the bands keep their layout.
    TDynPanel::Rebind();
    for (int c = 0; c < Columns; ++c)
        if (TRoWColPanel* column = ColumnPanel(c))
            column->Rebind();
    UpdatePropertySet();
    CollectPropertyRows();
    RecountGroupLevel();
    // Level and previous level agree afterwards, so a later GroupColumnsChanged changes no band
    // until a group break changes.
    PreviousGroupLevel = GroupLevel;
}

// ---- groups ----

void TPrintTabelle::RecountGroupLevel()
{
    if (!DataSource)
        return;
    GroupLevel = 0;
    FirstGroupColumn = SecondGroupColumn = -1;
    // Only the first two columns with a group break count, by index. For example, breaks at
    // columns 1, 4 and 6 give FirstGroupColumn 1, SecondGroupColumn 4 and level 2. Without a
    // source, the old values stay.
    for (int c = 0; c < Columns && GroupLevel < 2; ++c) {
        const TRoWColPanel* column = ColumnPanel(c);
        if (!column || !column->GroupBreak)
            continue;
        (GroupLevel == 0 ? FirstGroupColumn : SecondGroupColumn) = c;
        ++GroupLevel;
    }
    HasGroups = GroupLevel > 0;
}

std::vector<TPrintTabelle::TGroupEntry> TPrintTabelle::GroupingList() const
{
    std::vector<TGroupEntry> out;
    if (!DataSource)
        return out;
    // Entry 0 has no column; choosing it leaves no column with a group break.
    out.push_back({Texts(374), nullptr});
    int offered = 0;
    // The last column is never offered.
    for (int c = 0; c + 1 < Columns && offered < 2; ++c) {
        TRoWColPanel* column = ColumnPanel(c);
        if (!column || !column->DataField)
            continue;
        const QString name = column->DataField->FieldName();
        if (DataSource->Kind != HostTable && !DataSource->IsSortableField(name))
            continue;
        ++offered;
        // Grouped columns carry their number among the offered ones.
        const QString text = column->GroupBreak ? QString::number(offered) + QStringLiteral("  fach/ ") + name
                                                : QStringLiteral("           / ") + name;
        out.push_back({text, column});
    }
    return out;
}

void TPrintTabelle::ChooseGrouping(int entry)
{
    const std::vector<TGroupEntry> entries = GroupingList();
    if (entry < 0 || entry >= int(entries.size()))
        return;
    // The order an earlier grouping put the data source in goes with it.
    RestoreOrder();
    GroupLevel = 0;
    SortedForGroups = false;
    for (int c = 0; c < Columns; ++c)
        if (TRoWColPanel* column = ColumnPanel(c))
            column->GroupBreak = false;
    // Entry n gives a group break to the first n offered columns, so entry 2 groups by both.
    for (int i = 1; i <= entry; ++i)
        entries[size_t(i)].Column->GroupBreak = true;
    ApplyBandLayout();
    UpdateDateLevelRows(true);
}

void TPrintTabelle::ApplyBandLayout()
{
    RecountGroupLevel();
    // Bands change only with the level, and only those whose membership differs. Screen updates
    // are off meanwhile and then get their earlier state back.
    if (GroupLevel != PreviousGroupLevel) {
        const bool updates = updatesEnabled();
        setUpdatesEnabled(false);
        std::vector<TPrintZeile*> activated;
        for (int i = 0; i < BandCount; ++i) {
            TPrintZeile* band = Band(i);
            const bool now = BandOfLevel(i, GroupLevel), before = BandOfLevel(i, PreviousGroupLevel);
            if (!band || now == before)
                continue;
            band->SetBandActive(now);
            if (now)
                activated.push_back(band);
        }
        RebuildCells();
        // Colours are set after RebuildCells has rebuilt the rows' cells.
        for (TPrintZeile* band : activated)
            band->SetRowColour();
        setUpdatesEnabled(updates);
    }
    PreviousGroupLevel = GroupLevel;
    // Every band of the current level gets its default layout, even when the level did not change.
    for (int i = 0; i < BandCount; ++i)
        if (TPrintZeile* band = Band(i); band && BandOfLevel(i, GroupLevel))
            band->ApplyDefaultLayout();
    // A new function renamed the cells after it; they keep the grid's names, as a read record
    // gives them.
    RenumberCells();
    for (TPrintZeile* band : bands_)
        if (band)
            band->PrefixHints();
    RefreshBandIndexes();
    UpdateLayout();
    if (auto* d = Designer())
        d->RefreshDesigner();
}

TRoWColPanel* TPrintTabelle::DateGroupColumn(int n) const
{
    for (int c = 0; c < Columns; ++c) {
        TRoWColPanel* column = ColumnPanel(c);
        // Because of the short-circuit, n counts down only on date group columns: with such
        // columns at 2 and 5, n = 1 gives column 5.
        if (column && column->GroupBreak && IsDateField(column->DataField) && n-- == 0)
            return column;
    }
    return nullptr;
}

void TPrintTabelle::UpdateDateLevelRows(bool resetLevels)
{
    const TPropertySet before = PropertySet;
    // Both rows are cleared and set again, and the rows are collected again only if the set
    // changed. The loop stops at the first missing date column, so the second row never shows
    // without the first.
    PropertySet.reset(RowFirstDateLevel);
    PropertySet.reset(RowSecondDateLevel);
    for (int n = 0; n < 2; ++n) {
        TRoWColPanel* column = DateGroupColumn(n);
        if (!column)
            break;
        PropertySet.set(n == 0 ? RowFirstDateLevel : RowSecondDateLevel);
        // A new grouping starts with years for the first date column and months for the second.
        if (resetLevels)
            n == 0 ? SetModeA(1) : SetModeB(3);
        column->RememberGroupValue();
    }
    if (PropertySet == before)
        return;
    CollectPropertyRows();
    if (!Loading)
        if (auto* d = Designer())
            d->ShowPropertyRows(this);
}

void TPrintTabelle::GiveDateLevel(TRoWColPanel* column, quint8 level)
{
    if (!column)
        return;
    // Besides the column, only cells bound to a date field take the level.
    column->SetModeA(level);
    for (TDynRichEdit* cell : column->Cells)
        if (auto* sum = dynamic_cast<TDynDBSum*>(cell); sum && sum->DateField) {
            sum->SetModeA(level);
            sum->Repaint();
        }
}

void TPrintTabelle::SetModeA(quint8 value)
{
    TDynStrGrid::SetModeA(value);
    // While reading, only the value is stored.
    if (Loading)
        return;
    // The level belongs to the first group column that holds dates.
    GiveDateLevel(DateGroupColumn(0), value);
    // The form takes the first level too.
    if (TDynDBForm* form = OwnForm())
        form->SetModeA(value);
}

void TPrintTabelle::SetModeB(quint8 value)
{
    TDynStrGrid::SetModeB(value);
    if (!Loading)
        GiveDateLevel(DateGroupColumn(1), value);
}

TField* TPrintTabelle::FirstGroupField() const
{
    // Null when no column groups, or when the first group column has no field.
    for (int c = 0; c < Columns; ++c)
        if (const TRoWColPanel* column = ColumnPanel(c); column && column->GroupBreak)
            return column->DataField;
    return nullptr;
}

// ---- columns and their fields ----

void TPrintTabelle::SetColumnFields(const std::vector<TColumnField>& columns)
{
    // An empty list, or one longer than MaxCount, changes nothing. Entries without a Column stand
    // for new columns.
    if (columns.empty() || int(columns.size()) > MaxCount)
        return;
    const Int32 added = Int32(std::count_if(columns.begin(), columns.end(), [](const TColumnField& c) { return !c.Column; }));
    // New columns first, so that the table never runs out of columns; then the ones left out go.
    if (added > 0)
        TakeCounts(Columns + added, Rows);
    // Runs from the highest old index down, so removing a column does not shift the ones still to
    // be tested; the `added` highest indices are not tested.
    for (int c = Columns - 1 - added; c >= 0; --c) {
        TRoWColPanel* panel = ColumnPanel(c);
        const bool kept = std::any_of(columns.begin(), columns.end(), [panel](const TColumnField& f) { return f.Column == panel; });
        if (!kept)
            RemoveLine(true, c);
    }
    RebuildCells();
    // The c-th entry's field goes to the c-th remaining column, rebinding the source where it
    // differs. For example, 4 columns with 2 kept and 1 new grow to 5; the 2 unlisted columns go,
    // and the 3 left get entries 0 to 2.
    for (int c = 0; c < Columns && c < int(columns.size()); ++c)
        if (TRoWColPanel* panel = ColumnPanel(c)) {
            if (panel->DataSource != DataSource)
                panel->BindDataSource(DataSource);
            panel->BindField(columns[size_t(c)].Field);
        }
    ResizeFromRuler = true;
    RebuildCells();
    UpdateLayout();
    GroupColumnsChanged();
    UpdateDateLevelRows(false);
}

void TPrintTabelle::AdoptField(TDynDBSum* field, TDynPanel* container)
{
    if (!field || Loading)
        return;
    field->UpdateLocation();
    if (DataSource) {
        field->BindDataSource(DataSource);
        // A field dropped into a column takes that column's field.
        if (container && container->DataField)
            field->BindField(container->DataField);
    }
    RefreshBandIndexes();
}

// ---- the order for a grouped run ----

bool TPrintTabelle::SortForGroups()
{
    // Nothing to do counts as success.
    if (!DataSource || !HasGroups || SortedForGroups)
        return true;
    TCloneDataSource* s = DataSource;
    // The source's order text, query text, table index and sort list are saved before anything
    // changes, so RestoreOrder can put them back after success or failure.
    savedOrder_.Saved = true;
    savedOrder_.OrderText = s->FOrderText;
    savedOrder_.QuerySql = s->QuerySql.ToQStringList();
    savedOrder_.QueryText = s->Query ? s->Query->SQL() : QStringList();
    savedOrder_.IndexName = s->Table ? s->Table->IndexName() : QString();
    savedOrder_.IndexFieldNames = s->Table ? s->Table->IndexFieldNames() : QString();
    SavedSortList = s->SortFields;
    s->SortFields.Clear();
    QStringList names;
    int sortable = 0;
    // The group columns' fields, in column order, become the sort fields; the loop stops once it
    // has as many names as the group level.
    for (int c = 0; c < Columns && int(names.size()) < GroupLevel; ++c) {
        const TRoWColPanel* column = ColumnPanel(c);
        if (!column || !column->GroupBreak || !column->DataField)
            continue;
        const QString name = column->DataField->FieldName();
        names << name;
        if (s->IsSortableField(name)) {
            s->AddSortFieldName(name);
            ++sortable;
        }
    }
    bool sorted = false, told = false;
    // Sorting is tried only when every group field is sortable.
    if (sortable == GroupLevel) {
        if (s->Kind == HostTable) {
            sorted = s->ApplyTableSort();
        } else {
            sorted = s->ApplyQueryOrder(s->OrderText());
            told = !sorted; // the query said why
        }
    }
    // On failure, the user is warned with the field names unless the query already reported, and
    // the earlier order comes back.
    if (!sorted) {
        if (!told)
            TDialogs::Get().MessageDlg(Texts(590).arg(names.join(QStringLiteral(", "))), TMsgDlgType::Warning, mbOK);
        RestoreOrder();
        return false;
    }
    SortedForGroups = true;
    return true;
}

void TPrintTabelle::RestoreOrder()
{
    const bool saved = savedOrder_.Saved;
    // The saved state is copied and cleared first, so a second call finds nothing saved and only
    // clears the sort list.
    const TSavedOrder order = savedOrder_;
    savedOrder_ = TSavedOrder();
    SortedForGroups = false;
    TCloneDataSource* s = DataSource;
    if (!saved || !s) {
        SavedSortList.Clear();
        return;
    }
    s->SortFields = SavedSortList;
    SavedSortList.Clear();
    s->FOrderText = order.OrderText;
    if (s->IsQuery() && s->Query) {
        s->QuerySql.Assign(order.QuerySql);
        // The query is closed and reopened only if its text differs from the saved text.
        if (s->Query->SQL() != order.QueryText) {
            s->Query->Close();
            s->Query->SetSQL(order.QueryText);
            s->ReopenQuery();
        }
    } else if (TTable* table = s->Table;
               table && (table->IndexName() != order.IndexName || table->IndexFieldNames() != order.IndexFieldNames)) {
        table->Close();
        // Saved field names take precedence over an index name.
        if (order.IndexFieldNames.isEmpty())
            table->SetIndexName(order.IndexName);
        else
            table->SetIndexFieldNames(order.IndexFieldNames);
        table->Open();
        s->RefreshLinked();
    }
}

void TPrintTabelle::EndRun()
{
    // After a run, the data source's order goes back first.
    RestoreOrder();
    ForgetCount();
    ResetFrames();
}

// ---- record ----

void TPrintTabelle::SaveToStream()
{
    TDynStrGrid::SaveToStream();
    // Writes one byte per band, in band order, after the grid's record: BandCount bytes, each 1
    // for an active band and 0 otherwise.
    for (const TPrintZeile* band : bands_)
        WriteFieldValue(static_cast<quint8>(band && band->Active ? 1 : 0));
}

void TPrintTabelle::LoadFromStream()
{
    // The old bands go before reading; the grid's rows come from the record.
    DropBands();
    TDynStrGrid::LoadFromStream();
    std::array<quint8, BandCount> active{};
    for (quint8& a : active)
        ReadFieldValue(a);
    // Each active band owns one grid row, so three nonzero flags need Rows 3; any other count
    // throws EStreamError.
    const auto count = std::count_if(active.begin(), active.end(), [](quint8 a) { return a != 0; });
    // Every grid row is a band's: a record whose bands and rows disagree is no report of ours.
    if (count != Rows)
        throw EStreamError("a report table of " + std::to_string(Rows) + " rows has " + std::to_string(count)
                           + " active bands");
    int row = 0;
    // Active bands take rows 0, 1, 2 and onwards in band order; an inactive band is made without a
    // row.
    for (int i = 0; i < BandCount; ++i)
        bands_[size_t(i)] = new TPrintZeile(this, i, active[size_t(i)] ? RowPanel(row++) : nullptr, false);
    // A hidden cell shows nothing: binding it while it was read filled in the current record.
    for (TComponent* cell : Children->All())
        if (auto* sum = dynamic_cast<TDynDBSum*>(cell); sum && !sum->ShowContent)
            sum->SetText(QString());
    // A band switched on later gets a band's height, not the grid's.
    CellHeight = BandRowHeight;
    RowRuler->LogicalRowHeight = CellHeight;
    // The default row height is at least one pixel.
    RowRuler->SetDefaultRowHeight(std::max(1, ToPixels(CellHeight)));
    UpdatePropertySet();
    RecountGroupLevel();
    UpdateDateLevelRows(false);
    // Level and previous level agree, so reading causes no band layout.
    PreviousGroupLevel = GroupLevel;
    RebuildCells();
    RefreshBandIndexes();
    RegisterWithForm();
}

namespace {
TKindEntry ReportEntry()
{
    using TCounts = std::pair<Int32, Int32>;
    TKindEntry e;
    e.Code = kcReport;
    e.ReadLeading = [](TMemoryStream& s) -> std::any {
        // Runs before the object exists. It reads the grid's column and row counts and keeps the
        // stream position for the error message. More rows than BandCount are rejected, since each
        // row belongs to a band.
        const qint64 at = s.Position();
        const TCounts counts = TDynStrGrid::ReadCounts(s);
        if (counts.second > TPrintTabelle::BandCount)
            throw EStreamError("a report table of " + std::to_string(counts.second) + " rows at position "
                               + std::to_string(at));
        return counts;
    };
    e.Create = [](TComponent* owner, QWidget* parent, const std::any& leading) -> TComponent* {
        // The counts size the new table; the constructor uses the row count while Loading.
        const auto [columns, rows] = std::any_cast<TCounts>(leading);
        return new TPrintTabelle(owner, parent, columns, rows);
    };
    e.Save = [](TComponent* object) { KindObject<TPrintTabelle>(object, kcReport).SaveEntry(); };
    e.Load = [](TComponent* object, const std::any& leading) {
        const auto [columns, rows] = std::any_cast<TCounts>(leading);
        // The same counts are passed on to LoadEntry.
        KindObject<TPrintTabelle>(object, kcReport).LoadEntry(columns, rows);
    };
    return e;
}
const TKindRegistrar ReportKind(ReportEntry());
} // namespace
