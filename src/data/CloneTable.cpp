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

bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString UpperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

// Removes the semicolons (and blanks) that close an SQL text; true when there were any.
bool StripClosingSemicolons(QString& text)
{
    qsizetype end = text.size();
    bool stripped = false;
    while (end > 0 && (IsBlank(text[end - 1]) || text[end - 1] == u';')) {
        stripped = stripped || text[end - 1] == u';';
        --end;
    }
    if (stripped)
        text = text.left(end) + QStringLiteral("\r\n");
    return stripped;
}

QString Joined(const TStringList& list, const QString& separator)
{
    return list.ToQStringList().join(separator);
}

// The top-level ORDER BY of an SQL text: where ORDER begins and where BY ends, or nullopt.
// Both are whole words; quoted texts and names, comments and parenthesised parts (subqueries,
// window definitions) are passed over.
std::optional<std::pair<qsizetype, qsizetype>> FindOrderBy(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    int depth = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            ++i;
            while (i < n) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == u'[') {
            while (i < n && text[i] != u']')
                ++i;
            ++i;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n' && text[i] != u'\r')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            depth = std::max(0, depth - 1);
            ++i;
        } else if (IsIdentChar(c)) {
            const qsizetype start = i;
            while (i < n && IsIdentChar(text[i]))
                ++i;
            if (depth == 0 && text.mid(start, i - start).compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0) {
                qsizetype j = i;
                while (j < n && IsBlank(text[j]))
                    ++j;
                qsizetype k = j;
                while (k < n && IsIdentChar(text[k]))
                    ++k;
                if (j > i && text.mid(j, k - j).compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0)
                    return std::make_pair(start, k);
            }
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

TDateRecord Decompose(TDateTime value)
{
    TDateRecord r;
    DecodeDateParts(value, r.Parts);
    r.Value = value;
    return r;
}

// A field name as the filter expects it: bracketed when it is not a plain name.
QString FilterFieldName(const QString& name)
{
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return u'[' + name + u']';
    return name;
}

bool IsCurrentField(const TDataSet* ds, const TField* field)
{
    if (!ds || !field)
        return false;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i) == field)
            return true;
    return false;
}

// The fields of a record after its head (fields 5 to 17), read whole before anything is changed.
struct TRecordFields {
    QString Reserved1, Reserved2, OrderText, Name;
    TStringList SavedFilters, IndexNames, SortFields;
    std::vector<bool> Ascending;
    QString DatabaseName;
    TStringList QuerySql, BaseSql, SqlHead, SqlTail;
};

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

void WriteList(TMemoryStream& s, const QStringList& lines)
{
    TStringList list;
    list.Assign(lines);
    WriteLines(s, &list);
}

void PadEmpty(TStringList& list)
{
    if (list.Count() == 0)
        list.Add(QStringLiteral(" "));
}

} // namespace

// ---- the plain sort grid ----

void TSortGridCells::SetRowCount(int rows)
{
    rows_.resize(static_cast<size_t>(std::max(0, rows)));
}

void TSortGridCells::SetCell(int col, int row, const QString& text)
{
    if (col >= 0 && col < 4 && row >= 0 && row < RowCount())
        rows_[static_cast<size_t>(row)].Cells[static_cast<size_t>(col)] = text;
}

void TSortGridCells::SetCellObject(int col, int row, TField* field)
{
    if (col == 3 && row >= 0 && row < RowCount())
        rows_[static_cast<size_t>(row)].Key = field;
}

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
    Groups.Sorted = true;
}

TCloneSource::~TCloneSource()
{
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

void TCloneSource::Setup()
{
    SortFields.Clear();
    ClearGroups();
    Groups.Sorted = true;
    Groups.CaseSensitive = false;
    LinkedObjects.clear();
    FillIndexList();
}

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
        o->TakeBoundField(found);
        // Without its field the object must not stay listed: nothing would take it off the list
        // again. It keeps its field name for the next binding.
        if (!found)
            Unlink(o);
    }
}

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

void TCloneSource::FillIndexList()
{
    IndexNames.Clear();
    if (Kind != HostTable || !Table)
        return;
    for (const TIndexDef& d : Table->IndexDefs())
        IndexNames.Add(d.Name.isEmpty() ? d.Fields : d.Name);
}

TCloneSource::TSortTag TCloneSource::SortTag(int index) const
{
    const void* tag = SortFields.Objects(index);
    if (tag == &AscendingMarker)
        return TSortTag::Ascending;
    if (tag == &DescendingMarker)
        return TSortTag::Descending;
    return tag ? TSortTag::Field : TSortTag::None;
}

bool TCloneSource::SortsAscending(int index) const
{
    return SortTag(index) != TSortTag::Descending;
}

bool TCloneSource::AddSortField(TField* field)
{
    if (!field || SortFields.IndexOf(field->FieldName()) >= 0)
        return false;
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
    SortFields.SetObject(i, SortsAscending(i) ? &DescendingMarker : &AscendingMarker);
}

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
    if (!Table)
        return false;
    if (!Table->Exclusive()) {
        Table->Close();
        Table->SetExclusive(true);
        while (!Table->Open())
            if (TDialogs::Get().MessageDlg(Texts(114), TMsgDlgType::Confirmation, mbOKCancel) != mrOk)
                break;
    }
    const bool result = Table->Active() && Table->Exclusive();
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
    const QString key = Joined(SortFields, QStringLiteral(";"));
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
    if (!found)
        result = CreateSortIndex();
    if (Table->Exclusive() != wasExclusive) {
        Table->Close();
        Table->SetExclusive(wasExclusive);
    }
    ReopenTable();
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
    if (!added) {
        Table->SetExclusive(false);
        Table->Open();
        return false;
    }
    IndexNames.Add(created);
    Table->UpdateIndexDefs();
    Table->SetExclusive(false);
    const bool chosen = Table->SetIndexName(created);
    Table->Open();
    return chosen;
}

bool TCloneSource::DeleteSortIndex(const QString& indexName)
{
    if (!Table || !Sortable || !ServerAnswers())
        return false;
    auto isCurrent = [&] { return indexName.compare(Table->IndexName(), Qt::CaseInsensitive) == 0; };
    if (isCurrent() && !Table->IndexDefs().empty()) {
        SortFields.Clear();
        SortFields.Add(Table->IndexDefs().front().Fields);
        ApplyTableSort();
    }
    if (isCurrent())
        return false; // still in use
    Table->UpdateIndexDefs();
    Table->Close();
    bool deleted = false;
    QString error;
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
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

bool TCloneSource::SetFilterText(const QString& text)
{
    if (!DataSet || !DataSet->Active() || text == DataSet->Filter())
        return false;
    const QString previous = DataSet->Filter();
    const bool wasFiltered = DataSet->Filtered();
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

// ---- groups ----

SGruppenFilter* TCloneSource::Group(int index) const
{
    return index >= 0 && index < Groups.Count() ? static_cast<SGruppenFilter*>(Groups.Objects(index)) : nullptr;
}

void TCloneSource::ClearGroups()
{
    for (int i = Groups.Count() - 1; i >= 0; --i)
        delete static_cast<SGruppenFilter*>(Groups.Objects(i));
    Groups.Clear();
}

QString TCloneSource::PeriodCaption(const TDateRecord& date, int level)
{
    const TDateParts& p = date.Parts;
    switch (level) {
    case 0:
        return DateTimeToDate(std::floor(date.Value)).toString(FormatSettings().ShortDateFormat);
    case 1:
        return QString::number(p.Year);
    case 2:
        return QStringLiteral("%1 %2 %3").arg(p.Quarter).arg(Texts(139)).arg(p.Year);
    case 3:
        return FormatSettings().LongMonthNames.value(p.Month - 1) + u' ' + QString::number(p.Year);
    case 4:
        return QStringLiteral("%1 %2 %3").arg(p.Week).arg(Texts(140)).arg(p.Year);
    case 5:
        return QString::number(p.DayOfWeek) + QStringLiteral(" Tag ") + QString::number(p.Week)
               + QStringLiteral(" Woche");
    default:
        return QStringLiteral(" error");
    }
}

QString TCloneSource::DateRangeExpression(const QString& fieldName, TDateTime from, TDateTime to)
{
    const QString format = FormatSettings().ShortDateFormat;
    const QString name = FilterFieldName(fieldName);
    const QString start = DateTimeToDate(std::floor(from)).toString(format);
    const QString end = DateTimeToDate(std::floor(to)).toString(format);
    return name + QStringLiteral(" >=  ") + u'\'' + start + u'\'' + QStringLiteral(" AND ") + name
           + QStringLiteral(" <   ") + u'\'' + end + u'\'';
}

void TCloneSource::BuildDateGroups(TField* field, int level)
{
    // Each date falls into the calendar period of the level that contains it, whatever the order
    // of the records; the groups follow the order in which their periods are first met.
    Groups.Sorted = false;
    const std::optional<TDatePeriod> period = PeriodOfDateLevel(level);
    QSet<qint64> periodsMet;
    bool any = false;
    TDateTime first = 0, last = 0;
    const auto addGroup = [&](const TDateRecord& captioned, TDateTime from, TDateTime to) {
        auto* g = new SGruppenFilter;
        g->Caption = PeriodCaption(captioned, level);
        g->Value = DateRangeExpression(field->FieldName(), from, to);
        Groups.Add(g->Caption, g);
    };
    for (; !DataSet->Eof(); DataSet->Next()) {
        if (field->IsNull())
            continue;
        CurrentDate = Decompose(field->AsDateTime());
        TDateTime start = 0, end = 0;
        if (!PeriodBounds(CurrentDate.Value, period.value_or(TDatePeriod::Day), start, end))
            continue;
        if (!period) {
            // A level without a period: one group over every date.
            first = any ? std::min(first, start) : start;
            last = any ? std::max(last, end) : end;
            GroupStartDate = any ? GroupStartDate : CurrentDate;
            any = true;
            continue;
        }
        const qint64 key = static_cast<qint64>(start);
        if (periodsMet.contains(key))
            continue;
        periodsMet.insert(key);
        // A week is named by the year its Thursday lies in (the ISO week's year); every other
        // period by its first day.
        GroupStartDate = Decompose(*period == TDatePeriod::Week ? start + 3 : start);
        addGroup(GroupStartDate, start, end);
    }
    if (!period && any)
        addGroup(GroupStartDate, first, last);
}

void TCloneSource::BuildTextGroups(TField* field)
{
    // Distinct values, equal when they differ only in case (the first spelling met names the
    // group), sorted once at the end: a hash keeps the scan linear.
    // Comparing the case-folded texts in plain character order is the case-insensitive order.
    QSet<QString> seen;
    std::vector<std::pair<QString, QString>> texts; // folded, as met
    for (; !DataSet->Eof(); DataSet->Next()) {
        QString text = field->AsString();
        QString key = text.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        texts.emplace_back(std::move(key), std::move(text));
    }
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Groups.Sorted = false;
    for (const auto& [key, text] : texts) {
        auto* g = new SGruppenFilter;
        g->Value = g->Caption = text;
        Groups.Add(text, g);
    }
    Groups.Sorted = true;
}

void TCloneSource::BuildGroups(const SGruppenFilter& descriptor)
{
    ClearGroups();
    Groups.Sorted = true;
    Groups.CaseSensitive = false;
    if (!DataSet || !DataSet->Active())
        return;
    // The form's descriptor may still name a field of an earlier opening: take it only when it
    // is one of the dataset's fields now, else look it up by name.
    TField* field = IsCurrentField(DataSet, descriptor.Field) ? descriptor.Field
                                                              : DataSet->FindField(descriptor.FieldName);
    if (!field)
        return;
    const int level = descriptor.DateLevel;
    const bool disable = !DataSet->ControlsDisabled();
    if (disable)
        DataSet->DisableControls();
    DataSet->First();
    const bool dateTime = field->DataType() == ftDateTime || field->DataType() == ftTimeStamp;
    if (dateTime)
        BuildDateGroups(field, level);
    else
        BuildTextGroups(field);
    DataSet->First();
    if (disable)
        DataSet->EnableControls();
}

// ---- record movement ----

void TCloneSource::MoveFirst(TBoundObject* caller)
{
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
    Position = DataSet ? DataSet->RecordCount() : 0;
    NotifyLinked(5);
    Count = Position;
}

void TCloneSource::StepNext()
{
    ++Position;
    if (DataSet)
        DataSet->Next();
}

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
    const qint64 start = s.Position();
    s.WriteInt32(static_cast<qint32>(start));
    s.WriteInt32(static_cast<qint32>(start));
    WriteText(s, Reserved1);
    WriteText(s, Reserved2);
    WriteText(s, FOrderText);
    WriteText(s, Name);
    WriteLines(s, &SavedFilters);
    WriteLines(s, &IndexNames);
    WriteList(s, SortFields.ToQStringList());
    for (int i = 0; i < SortFields.Count(); ++i)
        s.WriteByte(SortsAscending(i) ? 1 : 0);
    return start;
}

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
    const TRecordFields r = ReadRecordFields(s, head.Kind == OwnQuery);
    ApplyCommonFields(*this, r);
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
    auto* table = host ? dynamic_cast<TTable*>(host->DataSet()) : nullptr;
    if (!table)
        return nullptr;
    auto* w = new TCloneDataSource;
    w->Project = project;
    w->DataSource = host;
    host->SetAutoEdit(true);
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
    w->Name = QStringLiteral("Untitled");
    w->Sortable = true;
    w->Kind = OwnQuery;
    w->Setup();
    return w;
}

void TCloneDataSource::Setup()
{
    TCloneSource::Setup();
    if (IsQuery() && Query && !Query->SQLText().trimmed().isEmpty()) {
        QuerySql.Assign(Query->SQL());
        SetSql(Query->SQL());
    }
}

int TCloneDataSource::CountRecords()
{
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

// ---- SQL text ----

void TCloneDataSource::SkipBlanks()
{
    while (ParsePos - 1 < ParseText.size() && IsBlank(ParseText[ParsePos - 1]))
        ++ParsePos;
}

bool TCloneDataSource::AtWord(const char* word) const
{
    const QLatin1String w(word);
    const qsizetype i = ParsePos - 1;
    if (i + w.size() > ParseText.size())
        return false;
    if (QStringView(ParseText).mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
        return false;
    // A whole word only: DESCRIPTION and ASCII are names.
    return i + w.size() == ParseText.size() || !IsIdentChar(ParseText[i + w.size()]);
}

QString TCloneDataSource::ReadName()
{
    const qsizetype n = ParseText.size();
    qsizetype i = ParsePos - 1;
    const qsizetype start = i;
    while (i < n) {
        const QChar c = ParseText[i];
        if (c == u'"' || c == u'`' || c == u'[') {
            // A quoted name may hold blanks and commas.
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n && ParseText[i] != close)
                ++i;
            if (i < n)
                ++i;
            continue;
        }
        if (IsBlank(c) || c == u',')
            break;
        ++i;
    }
    ParsePos = static_cast<int>(i) + 1;
    return ParseText.mid(start, i - start);
}

bool TCloneDataSource::ParseOrderList()
{
    bool expectName = true;
    while (ParsePos - 1 < ParseText.size()) {
        const QChar c = ParseText[ParsePos - 1];
        if (c == u',') {
            ++ParsePos;
            SkipBlanks();
            expectName = true;
            continue;
        }
        const bool asc = AtWord("ASC");
        if (asc || AtWord("DESC")) {
            if (SortFields.Count() == 0)
                return false; // a direction word with no name before it
            SortFields.SetObject(SortFields.Count() - 1, asc ? &AscendingMarker : &DescendingMarker);
            ParsePos += asc ? 3 : 4;
            SkipBlanks();
            expectName = false;
            continue;
        }
        if (expectName) {
            const QString name = ReadName();
            if (name.isEmpty())
                break;
            SortFields.Add(name);
            SkipBlanks();
            // After a name comes a direction word, a comma or the end of the list (LIMIT ...).
            expectName = false;
            continue;
        }
        SkipBlanks();
        if (ParsePos - 1 < ParseText.size() && ParseText[ParsePos - 1] == u',')
            continue;
        break;
    }
    return true;
}

bool TCloneDataSource::ParseSql()
{
    ParseText.clear();
    for (int i = 0; i < BaseSql.Count(); ++i)
        ParseText += BaseSql.Strings(i) + QStringLiteral("\r\n");
    // A closing semicolon ends the statement: an ORDER BY list or a tail goes before it.
    const bool closed = StripClosingSemicolons(ParseText);
    ParsePos = 1;
    SortFields.Clear();
    const auto orderBy = FindOrderBy(ParseText);
    if (orderBy) {
        SqlHead.SetText(ParseText.left(orderBy->first));
        ParsePos = static_cast<int>(orderBy->second) + 1;
        SkipBlanks();
        if (!ParseOrderList())
            return false;
        const QString rest = ParseText.mid(ParsePos - 1);
        if (rest.trimmed().isEmpty())
            SqlTail.Clear();
        else
            SqlTail.SetText(rest);
    } else {
        if (closed)
            SqlHead.SetText(ParseText);
        else
            SqlHead = BaseSql;
        SqlTail.Clear();
    }
    OrderText();
    return true;
}

bool TCloneDataSource::SetSql(const QStringList& lines)
{
    // A text that does not parse leaves the wrapper as it was.
    const TStringList base = BaseSql, head = SqlHead, tail = SqlTail, sort = SortFields;
    const QString order = FOrderText;
    BaseSql.Assign(lines);
    if (ParseSql())
        return true;
    BaseSql = base;
    SqlHead = head;
    SqlTail = tail;
    SortFields = sort;
    FOrderText = order;
    return false;
}

bool TCloneDataSource::RunQueryText(const QString& alias, const QStringList& lines, QString& error)
{
    error.clear();
    if (!IsQuery() || !Query)
        return false;
    const QString previousAlias = Query->DatabaseName();
    const QStringList previousSql = Query->SQL();
    const bool wasActive = Query->Active();
    const TStringList base = BaseSql, head = SqlHead, tail = SqlTail, sort = SortFields, kept = QuerySql;
    const QString order = FOrderText;
    if (!SetSql(lines)) {
        error = Texts(606);
        return false;
    }
    QStringList composed = lines;
    ComposeSql(OrderText(), composed);
    Query->Close();
    // A typed text only reads, also in a query the host gave (a WITH may carry a DELETE).
    const bool wasReading = Query->ReadingOnly();
    Query->SetReadingOnly(true);
    Query->SetSQL(composed);
    const bool ok = Query->SetDatabaseName(alias) && Query->Prepare() && Query->Open();
    if (ok) {
        QuerySql.Assign(Query->SQL());
        if (Kind == OwnQuery)
            DatabaseName = alias;
        RefreshLinked();
        return true;
    }
    error = Query->LastError();
    // Back to the text and the rows it had: a statement that ran before runs again, nothing else.
    Query->Close();
    Query->SetReadingOnly(wasReading);
    Query->SetSQL(previousSql);
    Query->SetDatabaseName(previousAlias);
    if (wasActive && Query->Prepare())
        Query->Open();
    BaseSql = base;
    SqlHead = head;
    SqlTail = tail;
    SortFields = sort;
    QuerySql = kept;
    FOrderText = order;
    RefreshLinked();
    return false;
}

bool TCloneDataSource::ReadOrderList(const QString& text, QString& refused)
{
    refused.clear();
    const TStringList previous = SortFields;
    ParseText = text;
    ParsePos = 1;
    SortFields.Clear();
    SkipBlanks();
    bool ok = ParseOrderList();
    SkipBlanks();
    if (!ok || ParsePos - 1 < ParseText.size()) {
        refused = ParseText.mid(ParsePos - 1).trimmed();
        ok = false;
    }
    for (int i = 0; ok && i < SortFields.Count(); ++i) {
        const QString name = SortFields.Strings(i);
        QString bare = name;
        if (bare.size() >= 2 && ((bare.front() == u'"' && bare.back() == u'"') || (bare.front() == u'`' && bare.back() == u'`')
                                 || (bare.front() == u'[' && bare.back() == u']')))
            bare = bare.mid(1, bare.size() - 2);
        const TField* f = DataSet ? DataSet->FindField(bare) : nullptr;
        if (!f || !IsSortableType(f->DataType())) {
            refused = name;
            ok = false;
        } else if (IsSortableField(f->FieldName())) {
            // A plain name is kept as the field spells it, so that the field listing finds it.
            SortFields.SetString(i, f->FieldName());
        }
    }
    if (!ok)
        SortFields = previous;
    return ok;
}

QString TCloneDataSource::OrderText()
{
    if (!IsQuery()) {
        FOrderText = Joined(SortFields, QStringLiteral(";"));
        return FOrderText;
    }
    QStringList parts;
    for (int i = 0; i < SortFields.Count(); ++i)
        parts << SortFields.Strings(i) + (SortsAscending(i) ? QStringLiteral("  ASC") : QStringLiteral("  DESC"));
    FOrderText = UpperAscii(parts.join(QStringLiteral(", ")));
    return FOrderText;
}

void TCloneDataSource::ComposeSql(const QString& order, QStringList& lines) const
{
    if (order.isEmpty())
        return;
    lines = SqlHead.ToQStringList();
    lines << QStringLiteral("ORDER BY ") + order;
    lines << SqlTail.ToQStringList();
}

bool TCloneDataSource::ReopenQuery()
{
    // A server that cannot be reached now leaves the query as it is, with its rows.
    if (!Query || !Query->CheckConnection())
        return false;
    Query->DisableControls();
    Query->Close();
    // The statement is compiled and opened; it is not run beforehand as well, which would run
    // it twice and let a statement that changes data do so on every opening.
    const bool ok = Query->Prepare() && Query->Open();
    Query->EnableControls();
    RefreshLinked();
    return ok;
}

bool TCloneDataSource::ApplyQueryOrder(const QString& order)
{
    if (!IsQuery() || !Query || !ServerAnswers())
        return false;
    const QStringList previous = Query->SQL().isEmpty() ? BaseSql.ToQStringList() : Query->SQL();
    Query->Close();
    QStringList lines = previous;
    ComposeSql(order, lines);
    Query->SetSQL(lines);
    bool ok = Query->Prepare() && Query->Open();
    if (!ok) {
        // The engine refused the sorted text: the query goes back to what it was, and the user
        // learns why nothing was sorted.
        const QString reason = Query->LastError();
        Query->Close();
        Query->SetSQL(previous);
        if (Query->Prepare())
            Query->Open();
        TDialogs::Get().MessageDlg(Texts(546).arg(reason), TMsgDlgType::Error, mbOK);
    } else {
        QuerySql.Assign(Query->SQL());
    }
    RefreshLinked();
    return ok;
}

void TCloneDataSource::SortByField(TField* field)
{
    if (!field)
        return;
    if (!IsQuery()) {
        const QString key = field->Lookup() ? field->LookupKeyFields : field->FieldName();
        SortFields.Clear();
        SortFields.Add(key);
        ApplyTableSort();
        return;
    }
    const QString name = field->FieldName();
    if (IsSortableField(name))
        ApplyQueryOrder(Query ? Query->QuotedIdentifier(name) : name);
    else
        TDialogs::Get().MessageDlg(Texts(408), TMsgDlgType::Information, mbOK);
}

void TCloneDataSource::WriteRecord(TMemoryStream& s)
{
    const qint64 start = WriteCommonPart(s);
    if (Kind == OwnQuery) {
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
        if (SqlHead.Count() == 0 || SqlHead.Strings(0).trimmed().isEmpty())
            SetSql(Query->SQL());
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
    if (head.Kind > HostTable) {
        s.SetPosition(at);
        throw EStreamError("data source record at position " + std::to_string(at) + " has the unknown kind "
                           + std::to_string(head.Kind));
    }
    if (head.Kind == OwnQuery) {
        TCloneDataSource* w = TCloneDataSource::CreateOwnQuery(project);
        try {
            w->ReadRecord(s, head);
        } catch (...) {
            delete w;
            throw;
        }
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
