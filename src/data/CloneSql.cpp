// The SQL text of a query wrapper: reading its ORDER BY, composing it with the chosen sort
// fields, and reopening the query sorted.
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
} // namespace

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
        FOrderText = SortFields.ToQStringList().join(QStringLiteral(";"));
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
