/*
 * Wraps a table or query of the host, or a query of its own, and keeps the objects bound to it up
 * to date. Link lists those objects; the sort and filter methods rebind them through
 * RefreshLinked, and the move methods send them events through NotifyLinked. Tables are sorted
 * through indexes: one whose field list matches the sort fields is chosen, or one is created in
 * exclusive mode. Each sort field carries its direction as one of two marker pointers. Each
 * wrapper is saved as one stream record: a head with kind, name and an end position patched in
 * after writing, then the common fields, then, for an own query, its database and SQL texts.
 * ReadDataSourceEntry reads a record back and skips it by its end position when the host offers no
 * wrapper for it.
 */
#include "data/CloneTable.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/MemoryStream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "shell/Texts.h"
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Joins the list's strings; with ";" this gives a table's index key, and with an empty separator
// it gives a name for a new index.
QString Joined(const TStringList& list, const QString& separator)
{
    return list.ToQStringList().join(separator);
}

// The fields of a record after its head (fields 5 to 17), read whole before anything is changed.
struct TRecordFields {
    QString Reserved1, Reserved2, OrderText, Name;
    TStringList SavedFilters, IndexNames, SortFields;
    // One flag per entry of SortFields, read from one byte each, non-zero meaning ascending.
    std::vector<bool> Ascending;
    QString DatabaseName;
    TStringList QuerySql, BaseSql, SqlHead, SqlTail;
};

// Everything is read into a local struct first, so a stream that throws part-way leaves the
// wrapper's own fields untouched. The SQL part is read only when ownQueryPart is set, and only an
// own query's record contains it.
TRecordFields ReadRecordFields(TMemoryStream& s, bool ownQueryPart)
{
    TRecordFields r;
    r.Reserved1 = ReadText(s);
    r.Reserved2 = ReadText(s);
    r.OrderText = ReadText(s);
    r.Name = ReadText(s);
    ReadLines(s, r.SavedFilters);
    ReadLines(s, r.IndexNames);
    ReadLines(s, r.SortFields);
    for (int i = 0; i < r.SortFields.Count(); ++i)
        r.Ascending.push_back(s.ReadByte() != 0);
    if (ownQueryPart) {
        r.DatabaseName = ReadText(s);
        ReadLines(s, r.QuerySql);
        ReadLines(s, r.BaseSql);
        ReadLines(s, r.SqlHead);
        ReadLines(s, r.SqlTail);
    }
    return r;
}

// SortFields is rebuilt so that each entry carries AscendingMarker or DescendingMarker as its
// object; SortTag reads the direction back by comparing those pointers. Ascending has exactly one
// flag per sort field, because the reader loops over the same count.
void ApplyCommonFields(TCloneSource& w, const TRecordFields& r)
{
    w.Reserved1 = r.Reserved1;
    w.Reserved2 = r.Reserved2;
    w.FOrderText = r.OrderText;
    w.Name = r.Name;
    w.SavedFilters = r.SavedFilters;
    w.IndexNames = r.IndexNames;
    w.SortFields.Clear();
    for (int i = 0; i < r.SortFields.Count(); ++i)
        w.SortFields.Add(r.SortFields.Strings(i), r.Ascending[static_cast<size_t>(i)] ? &w.AscendingMarker
                                                                                    : &w.DescendingMarker);
}

// Copies a QStringList into a TStringList, because WriteLines takes the latter.
void WriteList(TMemoryStream& s, const QStringList& lines)
{
    TStringList list;
    list.Assign(lines);
    WriteLines(s, &list);
}

// An empty list becomes one line holding a blank. For SqlHead, ReadRecord then finds a blank first
// line and parses the query's SQL again.
void PadEmpty(TStringList& list)
{
    if (list.Count() == 0)
        list.Add(QStringLiteral(" "));
}
} // namespace

// ---- the plain sort grid ----

void TSortGridCells::SetRowCount(int rows)
{
    // A negative count gives an empty grid rather than an error.
    rows_.resize(static_cast<size_t>(std::max(0, rows)));
}

// Only columns 0 to 3 of an existing row are written; any other cell is ignored.
void TSortGridCells::SetCell(int col, int row, const QString& text)
{
    if (col >= 0 && col < 4 && row >= 0 && row < RowCount())
        rows_[static_cast<size_t>(row)].Cells[static_cast<size_t>(col)] = text;
}

// Only column 3 holds an object, the field of the row; other columns are ignored.
void TSortGridCells::SetCellObject(int col, int row, TField* field)
{
    if (col == 3 && row >= 0 && row < RowCount())
        rows_[static_cast<size_t>(row)].Key = field;
}

// A cell outside the grid reads as an empty string.
QString TSortGridCells::Cell(int col, int row) const
{
    if (col < 0 || col >= 4 || row < 0 || row >= RowCount())
        return {};
    return rows_[static_cast<size_t>(row)].Cells[static_cast<size_t>(col)];
}

TField* TSortGridCells::CellObject(int row) const
{
    return row >= 0 && row < RowCount() ? rows_[static_cast<size_t>(row)].Key : nullptr;
}

QStringList TSortGridCells::Row(int row) const
{
    QStringList out;
    for (int c = 0; c < 4; ++c)
        out << Cell(c, row);
    return out;
}

// ---- TCloneSource ----

TCloneSource::TCloneSource(TComponent* owner) : TComponent(owner)
{
    // Group captions are kept sorted until a build of date groups switches this off.
    Groups.Sorted = true;
}

TCloneSource::~TCloneSource()
{
    // Bound objects are told first, while the wrapper is still whole; its groups and dataset go
    // after.
    ReleaseLinkedObjects();
    ClearGroups();
    if (DataSet)
        DataSet->Close();
}

void TCloneSource::ReleaseLinkedObjects()
{
    // The objects stay; they only lose the pointers to a wrapper that is going.
    for (TBoundObject* o : LinkedObjects)
        o->SourceGone(this);
    LinkedObjects.clear();
}

// Starts a wrapper afresh: no sort fields, no groups, no bound objects, and, for a host table, the
// index names read again.
void TCloneSource::Setup()
{
    SortFields.Clear();
    ClearGroups();
    Groups.Sorted = true;
    Groups.CaseSensitive = false;
    LinkedObjects.clear();
    FillIndexList();
}

// A null object is ignored, and an object already listed is not added twice, so it gets each
// notification once.
void TCloneSource::Link(TBoundObject* object)
{
    if (object && !IsLinked(object))
        LinkedObjects.push_back(object);
}

void TCloneSource::Unlink(TBoundObject* object)
{
    LinkedObjects.erase(std::remove(LinkedObjects.begin(), LinkedObjects.end(), object), LinkedObjects.end());
}

bool TCloneSource::IsLinked(const TBoundObject* object) const
{
    return std::find(LinkedObjects.begin(), LinkedObjects.end(), object) != LinkedObjects.end();
}

// The loop runs over a copy because TakeBoundField may unlink objects; the IsLinked check skips
// any object unlinked by an earlier callback.
void TCloneSource::RefreshLinked()
{
    const std::vector<TBoundObject*> objects = LinkedObjects;
    for (TBoundObject* o : objects) {
        if (!IsLinked(o))
            continue;
        TField* found = nullptr;
        const QString fieldName = o->BoundFieldName();
        if (DataSet)
            for (int i = 0; i < DataSet->FieldCount() && !found; ++i)
                if (DataSet->Fields(i)->FieldName() == fieldName)
                    found = DataSet->Fields(i);
        // A name spelled otherwise by another engine (PostgreSQL folds names to lower case) is
        // still the same name to SQL.
        if (DataSet && !found)
            found = DataSet->FindField(fieldName);
        // The object gets nil when the wrapper has no dataset or no field of that name.
        o->TakeBoundField(found);
        // Without its field the object must not stay listed: nothing would take it off the list
        // again. It keeps its field name for the next binding.
        if (!found)
            Unlink(o);
    }
}

// Each object still linked when its turn comes gets the event, with info 10. Iterating over a copy
// lets a handler unlink objects safely.
void TCloneSource::NotifyLinked(int event)
{
    const std::vector<TBoundObject*> objects = LinkedObjects;
    for (TBoundObject* o : objects)
        if (IsLinked(o))
            o->SourceEvent(event, 10);
}

void TCloneSource::SignalDataChanged()
{
    const std::vector<TBoundObject*> objects = LinkedObjects;
    for (TBoundObject* o : objects)
        if (IsLinked(o))
            o->SourceDataChanged();
}

void TCloneSource::RepaintLinked()
{
    const std::vector<TBoundObject*> objects = LinkedObjects;
    for (TBoundObject* o : objects)
        if (IsLinked(o))
            o->SourceRepaint();
}

// Only a host table fills the list; each index contributes its name, or its field list when it has
// no name.
void TCloneSource::FillIndexList()
{
    IndexNames.Clear();
    if (Kind != HostTable || !Table)
        return;
    for (const TIndexDef& d : Table->IndexDefs())
        IndexNames.Add(d.Name.isEmpty() ? d.Fields : d.Name);
}

// A direction marker gives its direction. Any other non-null object, such as the field
// AddSortField stores, gives Field, and no object gives None.
TCloneSource::TSortTag TCloneSource::SortTag(int index) const
{
    const void* tag = SortFields.Objects(index);
    if (tag == &AscendingMarker)
        return TSortTag::Ascending;
    if (tag == &DescendingMarker)
        return TSortTag::Descending;
    return tag ? TSortTag::Field : TSortTag::None;
}

// Only DescendingMarker counts as descending, so entries added by field or by name sort ascending.
bool TCloneSource::SortsAscending(int index) const
{
    return SortTag(index) != TSortTag::Descending;
}

// Refuses a null field and a field already listed by name, returning false.
bool TCloneSource::AddSortField(TField* field)
{
    if (!field || SortFields.IndexOf(field->FieldName()) >= 0)
        return false;
    // For a table, adding a field replaces the whole sort, e.g. [Name] followed by City gives
    // [City].
    if (Kind == HostTable)
        SortFields.Clear(); // a table sorts by one entry at a time
    SortFields.Add(field->FieldName(), field);
    return true;
}

bool TCloneSource::RemoveSortField(TField* field)
{
    if (!field || SortFields.Count() == 0)
        return false;
    const int i = SortFields.IndexOf(field->FieldName());
    if (i < 0)
        return false;
    SortFields.Delete(i);
    return true;
}

void TCloneSource::ToggleSortDirection(TField* field)
{
    if (!field || SortFields.Count() == 0)
        return;
    const int i = SortFields.IndexOf(field->FieldName());
    if (i < 0)
        return;
    // Replaces the entry's object with the opposite marker; a Field or None tag counts as
    // ascending, so it becomes descending.
    SortFields.SetObject(i, SortsAscending(i) ? &DescendingMarker : &AscendingMarker);
}

// Adds only a name that is not yet listed, comparing exactly with case, and without a direction
// marker.
void TCloneSource::AddSortFieldName(const QString& name)
{
    for (int i = 0; i < SortFields.Count(); ++i)
        if (SortFields.Strings(i) == name)
            return;
    SortFields.Add(name);
}

// ---- tables ----

bool TCloneSource::OpenExclusive()
{
    // Returns false without a table; otherwise true only when the table ends up open and
    // exclusive.
    if (!Table)
        return false;
    if (!Table->Exclusive()) {
        Table->Close();
        Table->SetExclusive(true);
        // Each failed opening asks the user with Texts(114); OK tries again and anything else
        // stops.
        while (!Table->Open())
            if (TDialogs::Get().MessageDlg(Texts(114), TMsgDlgType::Confirmation, mbOKCancel) != mrOk)
                break;
    }
    const bool result = Table->Active() && Table->Exclusive();
    // When exclusive mode could not be had, the table is reopened shared, so it is never left
    // closed.
    if (!result) {
        Table->Close();
        Table->SetExclusive(false);
        Table->Open();
    }
    return result;
}

void TCloneSource::ReopenTable()
{
    if (Table && !Table->Active())
        Table->Open();
}

bool TCloneSource::ServerAnswers()
{
    // A wrapper without a dataset counts as answering; otherwise a failed check shows the
    // dataset's error.
    if (!DataSet || DataSet->CheckConnection())
        return true;
    TDialogs::Get().MessageDlg(Texts(640).arg(DataSet->LastError()), TMsgDlgType::Error, mbOK);
    return false;
}

bool TCloneSource::ApplyTableSort()
{
    if (!Table || !Sortable || !ServerAnswers())
        return false;
    const bool wasExclusive = Table->Exclusive();
    // E.g. SortFields [Name, City] gives the key "Name;City", which an index with fields
    // "name;city" matches.
    const QString key = Joined(SortFields, QStringLiteral(";"));
    // With nothing to sort by, the table keeps its order and the bound objects are rebound anyway.
    if (key.isEmpty()) {
        RefreshLinked();
        return false;
    }
    const QString previousIndex = Table->IndexName();
    Table->Close();
    bool found = false;
    bool result = false;
    const std::vector<TIndexDef> defs = Table->IndexDefs();
    for (const TIndexDef& d : defs) {
        // The engine spells the names its own way (PostgreSQL in lower case): names are
        // compared without regard to case, as SQL compares them.
        if (d.Fields.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        found = true;
        if (!Table->SetIndexName(d.Name)) {
            if (TDialogs::Get().MessageDlg(Texts(420), TMsgDlgType::Confirmation, mbOKCancel) != mrOk) {
                // The table goes back to the order it had.
                Table->SetIndexName(previousIndex);
                ReopenTable();
                RefreshLinked();
                return false;
            }
        }
        result = true;
        break;
    }
    // No index has this field list, so CreateSortIndex makes one; its result becomes the result of
    // the sort.
    if (!found)
        result = CreateSortIndex();
    // CreateSortIndex may have switched exclusive mode, so the table is closed and put back in the
    // mode it had on entry.
    if (Table->Exclusive() != wasExclusive) {
        Table->Close();
        Table->SetExclusive(wasExclusive);
    }
    ReopenTable();
    // FOrderText, which WriteCommonPart saves, changes only when the sort took effect.
    if (result)
        FOrderText = key;
    RefreshLinked();
    return result;
}

bool TCloneSource::CreateSortIndex()
{
    if (!Table || !Sortable || !OpenExclusive())
        return false;
    Table->Close();
    // E.g. SortFields [Name, City] names the index "NameCity" with the fields "Name;City"; on a
    // clash in table Customers the name becomes "Customers_NameCity".
    const QString name = Joined(SortFields, QString());
    const QString fields = Joined(SortFields, QStringLiteral(";"));
    // Index names are shared by all tables of a database: a name another table took already
    // gets the table's name in front.
    QString created = name;
    bool added = Table->AddIndex(created, fields);
    if (!added) {
        created = Table->TableName() + u'_' + name;
        added = Table->AddIndex(created, fields);
    }
    // Neither name could be used, so the table is reopened shared with no index created.
    if (!added) {
        Table->SetExclusive(false);
        Table->Open();
        return false;
    }
    IndexNames.Add(created);
    Table->UpdateIndexDefs();
    Table->SetExclusive(false);
    // The result is whether the new index could be chosen; the table is opened in either case.
    const bool chosen = Table->SetIndexName(created);
    Table->Open();
    return chosen;
}

bool TCloneSource::DeleteSortIndex(const QString& indexName)
{
    if (!Table || !Sortable || !ServerAnswers())
        return false;
    auto isCurrent = [&] { return indexName.compare(Table->IndexName(), Qt::CaseInsensitive) == 0; };
    // An index in use is first replaced by a sort on the fields of the table's first index
    // definition.
    if (isCurrent() && !Table->IndexDefs().empty()) {
        SortFields.Clear();
        SortFields.Add(Table->IndexDefs().front().Fields);
        ApplyTableSort();
    }
    // Deleting is refused while the index is still the table's current one, e.g. when it is the
    // first one.
    if (isCurrent())
        return false; // still in use
    Table->UpdateIndexDefs();
    Table->Close();
    bool deleted = false;
    QString error;
    // Deleting needs exclusive mode; when that or the deletion fails, the table's error is kept
    // for the message.
    if (Table->SetExclusive(true)) {
        deleted = Table->DeleteIndex(indexName);
        if (deleted) {
            const int i = IndexNames.IndexOf(indexName);
            if (i >= 0)
                IndexNames.Delete(i);
        } else {
            error = Table->LastError();
        }
    } else {
        error = Table->LastError();
    }
    // In every case the table ends up shared and open, with its index definitions read again.
    Table->UpdateIndexDefs();
    Table->SetExclusive(false);
    Table->Open();
    RefreshLinked();
    if (!deleted)
        TDialogs::Get().MessageDlg(error, TMsgDlgType::Error, mbOK);
    return deleted;
}

// ---- filter ----

QString TCloneSource::QuoteText(const QString& text)
{
    // Single quotes are doubled for a filter literal: O'Brien becomes O''Brien.
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

bool TCloneSource::SetFilterText(const QString& text)
{
    // Nothing is done, and false is returned, when the dataset is inactive or the text equals the
    // filter already set.
    if (!DataSet || !DataSet->Active() || text == DataSet->Filter())
        return false;
    const QString previous = DataSet->Filter();
    const bool wasFiltered = DataSet->Filtered();
    // Each step runs only if the one before it succeeded; all three are needed for the text to
    // count as accepted.
    const bool accepted = DataSet->SetFiltered(false) && DataSet->SetFilter(text) && DataSet->SetFiltered(true);
    if (!accepted) {
        // The previous filter stays in force.
        DataSet->SetFiltered(false);
        DataSet->SetFilter(previous);
        DataSet->SetFiltered(wasFiltered);
        TDialogs::Get().MessageDlg(Texts(376), TMsgDlgType::Information, mbOK);
    }
    // The rows are read again; when that fails (the server went away), the filter works on the
    // rows held, and the user learns why they may be old.
    if (!DataSet->Refresh() && accepted)
        TDialogs::Get().MessageDlg(Texts(641).arg(DataSet->LastError()), TMsgDlgType::Warning, mbOK);
    RefreshLinked();
    return accepted;
}

// ---- record movement ----

void TCloneSource::MoveFirst(TBoundObject* caller)
{
    // A non-null caller has moved the dataset itself: only Position changes and the other objects
    // are notified.
    Position = 0;
    if (!caller && DataSet)
        DataSet->First();
    NotifyLinked(2);
}

void TCloneSource::MoveNext(TBoundObject* caller)
{
    ++Position;
    if (!caller && DataSet)
        DataSet->Next();
    NotifyLinked(3);
}

void TCloneSource::MovePrior(TBoundObject* caller)
{
    --Position;
    if (!caller && DataSet)
        DataSet->Prior();
    NotifyLinked(4);
}

void TCloneSource::MoveLast()
{
    if (DataSet)
        DataSet->Last();
    // Position becomes the record count, e.g. 42 for 42 records, and Count takes the same value
    // after the objects are notified.
    Position = DataSet ? DataSet->RecordCount() : 0;
    NotifyLinked(5);
    Count = Position;
}

// Moves on without notifying anyone; used when the records are walked through.
void TCloneSource::StepNext()
{
    ++Position;
    if (DataSet)
        DataSet->Next();
}

// Goes back to the first record without notifying anyone.
void TCloneSource::Rewind()
{
    Position = 0;
    if (DataSet)
        DataSet->First();
}

// ---- the file record ----

qint64 TCloneSource::WriteCommonPart(TMemoryStream& s)
{
    s.WriteByte(Kind);
    WriteText(s, Name);
    // The position written into the head is where its two int32 fields begin. Both first hold this
    // value, and PatchEnd later overwrites the second with the record's end.
    const qint64 start = s.Position();
    s.WriteInt32(static_cast<qint32>(start));
    s.WriteInt32(static_cast<qint32>(start));
    WriteText(s, Reserved1);
    WriteText(s, Reserved2);
    WriteText(s, FOrderText);
    // The name is written a second time here, because the field part, read by ReadRecordFields,
    // repeats it.
    WriteText(s, Name);
    WriteLines(s, &SavedFilters);
    WriteLines(s, &IndexNames);
    WriteList(s, SortFields.ToQStringList());
    // One byte per sort field, 1 for ascending and 0 for descending, in list order.
    for (int i = 0; i < SortFields.Count(); ++i)
        s.WriteByte(SortsAscending(i) ? 1 : 0);
    return start;
}

// Writes the current position as the end into the second int32 of the head and returns to the end,
// so further writes append. ReadDataSourceEntry skips a record by this value.
void TCloneSource::PatchEnd(TMemoryStream& s, qint64 startField)
{
    const qint64 end = s.Position();
    s.SetPosition(startField + 4);
    s.WriteInt32(static_cast<qint32>(end));
    s.SetPosition(end);
}

void TCloneSource::WriteRecord(TMemoryStream& s)
{
    PatchEnd(s, WriteCommonPart(s));
}

void TCloneSource::ReadRecord(TMemoryStream& s, const RCloneDataSource& head)
{
    // The SQL part is read only for an own query, as given by the head's kind.
    const TRecordFields r = ReadRecordFields(s, head.Kind == OwnQuery);
    ApplyCommonFields(*this, r);
    // A table that was saved sorted is sorted again by the restored sort fields.
    if (Kind == HostTable && !FOrderText.isEmpty())
        ApplyTableSort();
}

// ---- TCloneDataSource ----

TCloneDataSource::~TCloneDataSource()
{
    ReleaseLinkedObjects();
    ClearGroups();
    if (DataSet)
        DataSet->Close();
    // The own data source lets go of the own query before either is destroyed; ownSource_ is reset
    // before ownQuery_ for the same reason.
    if (ownSource_)
        ownSource_->SetDataSet(nullptr);
    ownSource_.reset();
    ownQuery_.reset();
    DataSet = nullptr;
    Query = nullptr;
    Table = nullptr;
    DataSource = nullptr;
}

TCloneDataSource* TCloneDataSource::WrapTable(TDYNProject* project, TDataSource* host)
{
    // A host whose dataset is not a table gives no wrapper.
    auto* table = host ? dynamic_cast<TTable*>(host->DataSet()) : nullptr;
    if (!table)
        return nullptr;
    auto* w = new TCloneDataSource;
    w->Project = project;
    w->DataSource = host;
    host->SetAutoEdit(true);
    // Whether the table was open is noted before it is opened here.
    w->WasActive = table->Active();
    w->Kind = HostTable;
    w->Table = table;
    w->DataSet = table;
    w->Name = table->Name;
    if (!table->Active())
        table->Open();
    w->WasExclusive = table->Exclusive();
    w->IndexCountAtStart = static_cast<int>(table->IndexDefs().size());
    w->DriverName = Session().GetAliasDriverName(table->DatabaseName());
    const QString suffix = QFileInfo(table->TableName()).suffix();
    // E.g. "customers.dbf" gives ".DBF", and a name without a suffix gives an empty extension.
    w->TableExt = suffix.isEmpty() ? QString() : u'.' + suffix.toUpper();
    table->UpdateIndexDefs();
    w->IsParadox = w->TableExt == QLatin1String(".DB");
    w->IsDBase = w->TableExt == QLatin1String(".DBF");
    // The engine sorts any of its tables through indexes it creates.
    w->Sortable = w->IsParadox || w->IsDBase || table->SupportsIndexes();
    w->Setup();
    return w;
}

TCloneDataSource* TCloneDataSource::WrapQuery(TDYNProject* project, TDataSource* host)
{
    // A host whose dataset is not a query gives no wrapper; the query is not opened here.
    auto* query = host ? dynamic_cast<TQuery*>(host->DataSet()) : nullptr;
    if (!query)
        return nullptr;
    auto* w = new TCloneDataSource;
    w->Project = project;
    w->DataSource = host;
    w->Query = query;
    w->DataSet = query;
    w->Name = query->Name;
    w->Kind = HostQuery;
    w->Sortable = true;
    w->WasActive = query->Active();
    w->Setup();
    return w;
}

TCloneDataSource* TCloneDataSource::CreateOwnQuery(TDYNProject* project)
{
    auto* w = new TCloneDataSource;
    w->Project = project;
    w->ownQuery_ = std::make_unique<TQuery>();
    // The wrapper's own query is stored in the project and runs again whenever the project is
    // opened: the engine lets it read, nothing more.
    w->ownQuery_->SetReadingOnly(true);
    w->ownSource_ = std::make_unique<TDataSource>();
    w->ownSource_->SetAutoEdit(true);
    w->ownSource_->SetDataSet(w->ownQuery_.get());
    w->DataSource = w->ownSource_.get();
    w->Query = w->ownQuery_.get();
    w->DataSet = w->Query;
    // A new own query has no SQL, no database and this name until a record or the user sets them.
    w->Name = QStringLiteral("Untitled");
    w->Sortable = true;
    w->Kind = OwnQuery;
    w->Setup();
    return w;
}

void TCloneDataSource::Setup()
{
    TCloneSource::Setup();
    // A query with SQL text keeps that text in QuerySql and has it split into head, ORDER BY list
    // and tail; a blank text is left alone.
    if (IsQuery() && Query && !Query->SQLText().trimmed().isEmpty()) {
        QuerySql.Assign(Query->SQL());
        SetSql(Query->SQL());
    }
}

int TCloneDataSource::CountRecords()
{
    // Without a dataset the count is 0.
    Count = DataSet ? DataSet->RecordCount() : 0;
    return Count;
}

int TCloneDataSource::SortIndexOf(TField* field) const
{
    if (!field || SortFields.Count() == 0)
        return -1;
    return SortFields.IndexOf(field->FieldName());
}

bool TCloneDataSource::IsSortableType(int fieldType)
{
    // Blobs, memos, booleans, binary, object and other listed types cannot be sorted; every other
    // type can.
    switch (static_cast<TFieldType>(fieldType)) {
    case ftUnknown: case ftBoolean: case ftVarBytes: case ftAutoInc: case ftBlob: case ftMemo: case ftGraphic:
    case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftCursor: case ftADT:
    case ftArray: case ftReference: case ftDataSet: case ftOraBlob: case ftOraClob: case ftVariant:
    case ftInterface: case ftIDispatch: case ftGuid:
        return false;
    default:
        return true;
    }
}

bool TCloneDataSource::IsSortableField(const QString& fieldName) const
{
    const TField* f = DataSet ? DataSet->FindField(fieldName) : nullptr;
    if (!f || !IsSortableType(f->DataType()))
        return false;
    // A table sorts by any field of a sortable type.
    if (!IsQuery())
        return true;
    // A query names the field in its ORDER BY as it stands: only plain names can go there.
    for (qsizetype i = 0; i + 1 < fieldName.size(); ++i) {
        const QChar c = fieldName[i];
        const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (!plain)
            return false;
    }
    return true;
}

void TCloneDataSource::ListFields(TSortGrid& grid)
{
    const int n = DataSet ? DataSet->FieldCount() : 0;
    // One row per field is reserved; only sortable fields are written, from the top.
    grid.SetRowCount(n);
    int row = 0;
    for (int i = 0; i < n; ++i) {
        TField* f = DataSet->Fields(i);
        if (!IsSortableField(f->FieldName()))
            continue;
        for (int c = 0; c < 3; ++c)
            grid.SetCell(c, row, QString());
        const int at = SortFields.IndexOf(f->FieldName());
        if (at < 0) {
            grid.SetCell(0, row, QStringLiteral("   "));
            grid.SetCell(2, row, QStringLiteral("   "));
        } else {
            // Column 0 holds the 0-based position in the sort, e.g. "0" for the first sort field;
            // a lookup field shows "L" there instead.
            grid.SetCell(0, row, QString::number(at));
            // "auf" (aufsteigend) ascending, " ab" (absteigend) descending.
            grid.SetCell(2, row, SortsAscending(at) ? QStringLiteral("auf") : QStringLiteral(" ab"));
        }
        grid.SetCell(1, row, f->FieldName());
        if (f->Lookup()) {
            grid.SetCell(3, row, f->KeyFields);
            grid.SetCell(0, row, QStringLiteral("L"));
        }
        grid.SetCellObject(3, row, f);
        ++row;
    }
}

void TCloneDataSource::WriteRecord(TMemoryStream& s)
{
    const qint64 start = WriteCommonPart(s);
    if (Kind == OwnQuery) {
        // Prefers the query's live database name and SQL, falling back to the values kept in the
        // wrapper.
        WriteText(s, Query ? Query->DatabaseName() : DatabaseName);
        WriteList(s, Query && !Query->SQL().isEmpty() ? Query->SQL() : QuerySql.ToQStringList());
        WriteLines(s, &BaseSql);
        WriteLines(s, &SqlHead);
        WriteLines(s, &SqlTail);
    }
    PatchEnd(s, start);
}

void TCloneDataSource::ReadRecord(TMemoryStream& s, const RCloneDataSource& head)
{
    // A host query's record holds no SQL, so its QuerySql stays as Setup took it from the query.
    TRecordFields r = ReadRecordFields(s, head.Kind == OwnQuery);
    ApplyCommonFields(*this, r);
    if (head.Kind == OwnQuery) {
        DatabaseName = r.DatabaseName;
        QuerySql = r.QuerySql;
        BaseSql = r.BaseSql;
        SqlHead = r.SqlHead;
        SqlTail = r.SqlTail;
        PadEmpty(SqlHead);
        PadEmpty(BaseSql);
        PadEmpty(SqlTail);
    }
    if (IsQuery() && Query) {
        Query->Close();
        if (Kind == OwnQuery)
            Query->SetDatabaseName(DatabaseName);
        Query->SetSQL(QuerySql.ToQStringList());
        // A blank head means the record held no parsed text, so the query's SQL is parsed again.
        if (SqlHead.Count() == 0 || SqlHead.Strings(0).trimmed().isEmpty())
            SetSql(Query->SQL());
        // Only a query with SQL text is reopened; ReopenQuery leaves it closed when the server
        // cannot be reached.
        if (!Query->SQLText().trimmed().isEmpty())
            ReopenQuery();
        return;
    }
    if (Kind == HostTable && !FOrderText.isEmpty())
        ApplyTableSort();
}

// ---- the list entry ----

std::function<void(TCloneKind, const QString&, bool)>& DataSourceEntryRead()
{
    // Empty until a caller assigns a function. It is told about each entry read, with the kind,
    // the name and whether a wrapper was made.
    static std::function<void(TCloneKind, const QString&, bool)> observer;
    return observer;
}

TComponent* ReadDataSourceEntry(TMemoryStream& s, TDYNProject* project, const THostWrapperFinder& findHost)
{
    const qint64 at = s.Position();
    RCloneDataSource head;
    head.Kind = s.ReadByte();
    head.Name = ReadText(s);
    head.StartPos = s.ReadInt32();
    head.EndPos = s.ReadInt32();
    // A kind beyond HostTable cannot be read: the stream goes back to the head's start before the
    // exception.
    if (head.Kind > HostTable) {
        s.SetPosition(at);
        throw EStreamError("data source record at position " + std::to_string(at) + " has the unknown kind "
                           + std::to_string(head.Kind));
    }
    if (head.Kind == OwnQuery) {
        TCloneDataSource* w = TCloneDataSource::CreateOwnQuery(project);
        // The new wrapper is deleted if its record throws, and the exception goes on to the
        // caller.
        try {
            w->ReadRecord(s, head);
        } catch (...) {
            delete w;
            throw;
        }
        // A query with SQL that did not open is reported with its name and error, but the wrapper
        // is still returned.
        if (w->Query && !w->Query->SQLText().trimmed().isEmpty() && !w->Query->Active())
            TDialogs::Get().MessageDlg(Texts(541)
                                           .arg(w->Name, w->Query->LastError()),
                                       TMsgDlgType::Error, mbOK);
        if (DataSourceEntryRead())
            DataSourceEntryRead()(OwnQuery, w->Name, true);
        return w;
    }
    TCloneDataSource* w = findHost ? findHost(head) : nullptr;
    if (!w) {
        // The host does not offer this data source now: its record is passed over.
        if (head.EndPos < s.Position() || head.EndPos > s.Size()) {
            s.SetPosition(at);
            throw EStreamError("the data source record '" + head.Name.toStdString() + "' at position "
                               + std::to_string(at) + " cannot be skipped: its end "
                               + std::to_string(head.EndPos) + " is not within the stream");
        }
        s.SetPosition(head.EndPos);
        if (DataSourceEntryRead())
            DataSourceEntryRead()(TCloneKind(head.Kind), head.Name, false);
        return nullptr;
    }
    w->ReadRecord(s, head);
    if (DataSourceEntryRead())
        DataSourceEntryRead()(TCloneKind(head.Kind), w->Name, true);
    return w;
}
