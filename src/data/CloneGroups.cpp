// The groups of a data source: one filter per distinct value of a field, or per calendar
// period of a date field.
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
} // namespace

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
