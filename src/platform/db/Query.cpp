/*
 * Runs SQL statements for a dataset component, and uses a light tokenising of the SQL text to work
 * out which tables a SELECT reads and whether its rows can be written back. TQuery keeps the SQL
 * lines and a list of named parameters. Prepare only compiles; ExecSQL runs a statement between
 * BeginStatement and EndStatement and records the rows affected. PrepareCursor fills a TCursorPlan
 * with the text, the parameters and the declared column types, and for an editable query also the
 * table, key columns and column of each field. SetSQL closes the dataset and drops the prepared
 * state.
 */
#include "platform/db/Query.h"
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {
// ---- a light reading of SQL text: enough to find the tables of a SELECT ----------------------

struct SqlToken {
    // Depth is the bracket nesting at the token; a '(' and its ')' both carry the depth outside
    // them, so "f(a)" gives f, ( and ) depth 0 and a depth 1.
    enum Kind { Word, Name, String, Number, Punct } Type = Punct;
    QString Text; // identifiers without their quotes
    int Depth = 0;
    bool Is(const char* word) const
    {
        // Only Word tokens match, in any case, so a quoted "select" or a string literal never
        // counts as a keyword.
        return Type == Word && Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsPunct(char c) const { return Type == Punct && Text.size() == 1 && Text.at(0) == QLatin1Char(c); }
    bool IsIdent() const { return Type == Word || Type == Name; }
};

// Comments are dropped and never become tokens, so semicolons and keywords inside comments or
// quotes are invisible to callers. An unterminated quote or block comment runs to the end of the
// text.
std::vector<SqlToken> TokenizeSql(const QString& s)
{
    std::vector<SqlToken> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    int depth = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            while (i < n && s.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            SqlToken t;
            t.Type = c == u'\'' ? SqlToken::String : SqlToken::Name;
            t.Depth = depth;
            ++i;
            while (i < n) {
                if (s.at(i) == close) {
                    // Inside quotes a doubled closing quote is one literal character; square
                    // brackets have no such escape.
                    if (close != u']' && i + 1 < n && s.at(i + 1) == close) {
                        t.Text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.Text += s.at(i++);
            }
            out.push_back(t);
        } else if (c.isLetter() || c == u'_') {
            SqlToken t;
            t.Type = SqlToken::Word;
            t.Depth = depth;
            const qsizetype start = i;
            // Words may contain '$' after their first character.
            while (i < n && (s.at(i).isLetterOrNumber() || s.at(i) == u'_' || s.at(i) == u'$'))
                ++i;
            t.Text = s.mid(start, i - start);
            out.push_back(t);
        } else if (c.isDigit()) {
            SqlToken t;
            t.Type = SqlToken::Number;
            t.Depth = depth;
            const qsizetype start = i;
            // A number swallows the letters and points that follow it, so "1e5" or "0x1F" stays
            // one token.
            while (i < n && (s.at(i).isLetterOrNumber() || s.at(i) == u'.'))
                ++i;
            t.Text = s.mid(start, i - start);
            out.push_back(t);
        } else {
            // An extra ')' never takes the depth below 0.
            if (c == u')')
                depth = std::max(0, depth - 1);
            SqlToken t;
            t.Type = SqlToken::Punct;
            t.Text = c;
            t.Depth = depth;
            if (c == u'(')
                ++depth;
            out.push_back(t);
            ++i;
        }
    }
    return out;
}

// Whether a text holds more than one statement: a semicolon with anything after it (a closing
// semicolon alone is one statement).
bool HoldsSeveralStatements(const QString& sql)
{
    // E.g. "SELECT 1;" and "SELECT 1;;" are one statement, while "SELECT 1; SELECT 2" holds two.
    const std::vector<SqlToken> t = TokenizeSql(sql);
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i].IsPunct(';') && !std::all_of(t.begin() + long(i) + 1, t.end(), [](const SqlToken& k) {
                return k.IsPunct(';');
            }))
            return true;
    return false;
}

const QString SeveralStatements = QStringLiteral("The SQL text holds more than one statement");

bool IsClauseWord(const SqlToken& t)
{
    // Any of these at depth 0 ends the FROM clause in AnalyseSelect.
    for (const char* w : {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "OFFSET", "UNION", "INTERSECT", "EXCEPT",
                          "WINDOW", "FETCH", "FOR"})
        if (t.Is(w))
            return true;
    return false;
}

bool IsJoinWord(const SqlToken& t)
{
    // AnalyseSelect handles JOIN before this test, as a table separator; the other words here only
    // mark the query as not simple.
    for (const char* w : {"JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "CROSS", "NATURAL", "FULL", "ON", "USING"})
        if (t.Is(w))
            return true;
    return false;
}

struct SelectShape {
    struct Item {
        bool Star = false;
        QString Column;
        QString Alias;
    };
    QStringList Tables;       // tables named in the FROM clause
    bool SingleTable = false; // one table, no joins, grouping or set operations
    bool PlainItems = true;   // every item is * or a column (with an optional alias)
    std::vector<Item> Items;
};

// Only text whose first token is SELECT is read; WITH, VALUES and the rest give an empty shape
// with no tables. DISTINCT makes the query not simple, and ALL is just skipped.
SelectShape AnalyseSelect(const QString& sql)
{
    SelectShape shape;
    const std::vector<SqlToken> t = TokenizeSql(sql);
    std::size_t i = 0;
    if (t.empty() || !t[0].Is("SELECT"))
        return shape;
    bool simple = true;
    ++i;
    if (i < t.size() && (t[i].Is("DISTINCT")))
        simple = false;
    if (i < t.size() && (t[i].Is("DISTINCT") || t[i].Is("ALL")))
        ++i;

    // The select list, item by item.
    std::vector<SqlToken> item;
    // Recognised forms: *, t.*, col and t.col, each optionally followed by "alias" or "AS alias".
    // Anything else, e.g. COUNT(*) AS n, sets PlainItems false; its alias is kept but Column stays
    // empty.
    auto closeItem = [&]() {
        SelectShape::Item it;
        const std::size_t n = item.size();
        if (n == 1 && item[0].IsPunct('*')) {
            it.Star = true;
        } else if (n == 3 && item[0].IsIdent() && item[1].IsPunct('.') && item[2].IsPunct('*')) {
            it.Star = true;
        } else {
            std::size_t end = n;
            // For "col alias" (two tokens) the alias is the second word; with AS the last two
            // tokens are dropped, so "t.col AS x" leaves t.col.
            if (n >= 2 && item[n - 1].IsIdent() && (item[n - 2].Is("AS") || (n == 2 && item[0].IsIdent())) ) {
                it.Alias = item[n - 1].Text;
                end = item[n - 2].Is("AS") ? n - 2 : n - 1;
            } else if (n == 4 && item[0].IsIdent() && item[1].IsPunct('.') && item[2].IsIdent() && item[3].IsIdent()) {
                it.Alias = item[3].Text;
                end = 3;
            }
            if (end == 1 && item[0].IsIdent())
                it.Column = item[0].Text;
            else if (end == 3 && item[0].IsIdent() && item[1].IsPunct('.') && item[2].IsIdent())
                it.Column = item[2].Text;
            else
                shape.PlainItems = false;
        }
        shape.Items.push_back(it);
        item.clear();
    };
    // Only a comma at depth 0 separates items, so "f(a, b)" stays one item; the list ends at the
    // first FROM outside brackets.
    for (; i < t.size() && !(t[i].Depth == 0 && t[i].Is("FROM")); ++i) {
        if (t[i].Depth == 0 && t[i].IsPunct(','))
            closeItem();
        else
            item.push_back(t[i]);
    }
    if (!item.empty())
        closeItem();
    // Without FROM no tables are found, and SingleTable stays false.
    if (i >= t.size())
        return shape; // SELECT without FROM
    ++i;

    // The FROM clause: table [AS] alias, separated by commas or joins.
    int tableCount = 0;
    bool expectTable = true;
    for (; i < t.size(); ++i) {
        const SqlToken& k = t[i];
        // Tokens inside brackets are skipped, so a subquery's own tables are never listed.
        if (k.Depth > 0)
            continue;
        if (IsClauseWord(k) || k.IsPunct(';'))
            break;
        if (k.IsPunct(',') || k.Is("JOIN")) {
            expectTable = true;
            continue;
        }
        if (IsJoinWord(k)) {
            simple = false;
            continue;
        }
        if (k.IsPunct('(')) {
            if (expectTable)
                simple = false; // a subquery as a table
            continue;
        }
        // Only the first identifier after a separator is taken as a table; an alias after it is
        // ignored because expectTable is false by then.
        if (expectTable && k.IsIdent()) {
            QString name = k.Text;
            // Only the last part of schema.table is kept: "main.orders" lists orders.
            while (i + 2 < t.size() && t[i + 1].IsPunct('.') && t[i + 2].IsIdent()) {
                name = t[i + 2].Text; // schema.table
                i += 2;
            }
            shape.Tables << name;
            ++tableCount;
            expectTable = false;
        }
    }
    // WHERE, ORDER BY and LIMIT leave the query simple; grouping and set operations do not.
    for (; i < t.size(); ++i)
        if (t[i].Depth == 0 && (t[i].Is("GROUP") || t[i].Is("HAVING") || t[i].Is("UNION") ||
                                t[i].Is("INTERSECT") || t[i].Is("EXCEPT") || t[i].Is("WINDOW")))
            simple = false;
    // E.g. "SELECT * FROM a, b" counts two tables, so it is not single.
    shape.SingleTable = simple && tableCount == 1;
    return shape;
}
} // namespace

TQuery::TQuery(TComponent* owner) : TDataSet(owner) {}

void TQuery::SetSQL(const QStringList& lines)
{
    // Closed first, so an open dataset does not keep the rows of the old text.
    Close();
    sql_ = lines;
    prepared_ = false;
}

void TQuery::SetParamValue(const QString& name, const QVariant& value)
{
    // A leading ':' is stripped and names match in any case, so ":Id" and "ID" set the same
    // parameter. The first spelling given is kept, and new names are appended in the order they
    // are set.
    QString n = name.trimmed();
    if (n.startsWith(u':'))
        n.remove(0, 1);
    for (auto& p : params_)
        if (p.first.compare(n, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    params_.emplace_back(n, value);
}

QVariant TQuery::ParamValue(const QString& name) const
{
    QString n = name.trimmed();
    if (n.startsWith(u':'))
        n.remove(0, 1);
    for (const auto& p : params_)
        if (p.first.compare(n, Qt::CaseInsensitive) == 0)
            return p.second;
    // An unknown name gives an invalid QVariant.
    return {};
}

QStringList TQuery::ParamNames() const
{
    QStringList names;
    for (const auto& p : params_)
        names << p.first;
    return names;
}

bool TQuery::ReturnsRows(const QString& sql)
{
    // Decides by the first token that is not '(': "(SELECT ...)" and "WITH ..." return rows,
    // "INSERT ... RETURNING" does not, and empty text gives false.
    const std::vector<SqlToken> t = TokenizeSql(sql);
    for (const SqlToken& k : t) {
        if (k.IsPunct('('))
            continue;
        for (const char* w : {"SELECT", "WITH", "VALUES", "PRAGMA", "EXPLAIN", "SHOW", "TABLE"})
            if (k.Is(w))
                return true;
        return false;
    }
    return false;
}

bool TQuery::Prepare()
{
    ClearError();
    if (SQLText().trimmed().isEmpty())
        return Fail(QStringLiteral("The SQL text is empty"));
    // Several statements are refused here only when ReadingOnly() holds; PrepareCursor always
    // refuses them.
    if (ReadingOnly() && HoldsSeveralStatements(SQLText()))
        return Fail(SeveralStatements);
    QSqlDatabase db = StatementDatabase();
    // A closed database gives false without this method setting a message.
    if (!db.isOpen())
        return false;
    {
        QSqlQuery q(db);
        if (q.prepare(SQLText())) {
            prepared_ = true;
            return true;
        }
        // The engine's message is recorded with Fail first, and then reaches FailOn through
        // LastError().
        Fail(EngineError(q));
    }
    return FailOn(db, LastError());
}

bool TQuery::Run(QSqlDatabase& db, QSqlQuery& q)
{
    (void)db;
    // With no parameters the text is executed directly; otherwise it is prepared, and each stored
    // parameter is bound as ":name".
    if (params_.empty())
        return q.exec(SQLText()) || Fail(EngineError(q));
    if (!q.prepare(SQLText()))
        return Fail(EngineError(q));
    for (const auto& [name, value] : params_)
        q.bindValue(u':' + name, value);
    return q.exec() || Fail(EngineError(q));
}

bool TQuery::ExecSQL()
{
    ClearError();
    // -1 remains whenever anything fails before the statement has run.
    rowsAffected_ = -1;
    if (SQLText().trimmed().isEmpty())
        return Fail(QStringLiteral("The SQL text is empty"));
    if (ReadingOnly() && HoldsSeveralStatements(SQLText()))
        return Fail(SeveralStatements);
    QSqlDatabase db = StatementDatabase();
    if (!db.isOpen())
        return false;
    // EndStatement runs whenever BeginStatement succeeded, even if Run failed; the inner block
    // destroys the query before it.
    bool ok = BeginStatement(db);
    if (ok) {
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            ok = Run(db, q);
            if (ok)
                rowsAffected_ = q.isSelect() ? 0 : q.numRowsAffected();
        }
        EndStatement(db);
    }
    return ok || FailOn(db, LastError());
}

bool TQuery::PrepareCursor(QSqlDatabase& db, TCursorPlan& plan)
{
    const QString sql = SQLText();
    if (sql.trimmed().isEmpty())
        return Fail(QStringLiteral("The SQL text is empty"));
    // A dataset shows the rows of one statement; what would follow it is not run.
    if (HoldsSeveralStatements(sql))
        return Fail(SeveralStatements);
    if (!ReturnsRows(sql)) {
        // Not run: only compiled, so that a mistyped statement gets the engine's own message.
        QSqlQuery check(db);
        if (!check.prepare(sql))
            return Fail(EngineError(check));
        return Fail(QStringLiteral("The statement does not return rows; run it with ExecSQL"));
    }
    plan.Sql = sql;
    plan.Params = params_;

    // Declared types of the columns of the tables it reads; a name two tables declare differently
    // is left to the values.
    const SelectShape shape = AnalyseSelect(sql);
    // Keys are upper-cased column names. A table that ReadTableInfo cannot read is skipped, so its
    // columns stay untyped.
    QHash<QString, TDeclaredType> declared;
    QSet<QString> ambiguous;
    TTableInfo single;
    for (const QString& table : shape.Tables) {
        TTableInfo info;
        QString error;
        if (!ReadTableInfo(db, table, info, error))
            continue;
        for (const TColumnInfo& c : info.Columns) {
            const QString key = c.Name.toUpper();
            TDeclaredType type = c.Type;
            // With more than one table, an autoincrement column is typed as a plain integer; only
            // a one-table read keeps ftAutoInc.
            if (type.DataType == ftAutoInc && shape.Tables.size() > 1)
                type.DataType = ftInteger;
            const auto it = declared.constFind(key);
            // Only DataType is compared; when two tables agree on it, the later table's Size
            // replaces the earlier one. E.g. NAME declared TEXT in one table and BLOB in another
            // is removed below, leaving its type to the values.
            if (it != declared.constEnd() && it->DataType != type.DataType)
                ambiguous.insert(key);
            declared.insert(key, type);
        }
        // single is set only when the FROM clause names exactly one table and its information
        // could be read.
        if (shape.Tables.size() == 1)
            single = info;
    }
    for (const QString& key : ambiguous)
        declared.remove(key);
    // An aliased plain column also takes its column's type under the alias: "name AS title" adds
    // TITLE with NAME's type.
    for (const SelectShape::Item& it : shape.Items)
        if (!it.Alias.isEmpty() && !it.Column.isEmpty() && declared.contains(it.Column.toUpper()))
            declared.insert(it.Alias.toUpper(), declared.value(it.Column.toUpper()));
    plan.Declared = declared;

    // Editable when it reads columns of one table and keeps the table's key.
    if (shape.SingleTable && shape.PlainItems && !single.Columns.empty() && !single.IsView) {
        // Maps each field name (the upper-cased alias, or else the column) to the column's
        // spelling in the table; items that name no column of the table are left out.
        QHash<QString, QString> columnOfField;
        for (const SelectShape::Item& it : shape.Items) {
            if (it.Star) {
                for (const TColumnInfo& c : single.Columns)
                    columnOfField.insert(c.Name.toUpper(), c.Name);
                continue;
            }
            for (const TColumnInfo& c : single.Columns)
                if (c.Name.compare(it.Column, Qt::CaseInsensitive) == 0)
                    columnOfField.insert((it.Alias.isEmpty() ? it.Column : it.Alias).toUpper(), c.Name);
        }
        const QStringList keys = single.KeyColumns();
        // Every key column must be among the mapped columns, and a table with no key never
        // qualifies. E.g. with key ID, "SELECT name FROM t" does not qualify, while "SELECT id AS
        // k, name FROM t" does, with K mapped to ID.
        bool keysPresent = !keys.isEmpty();
        for (const QString& k : keys) {
            bool found = false;
            for (const QString& c : columnOfField)
                found = found || c.compare(k, Qt::CaseInsensitive) == 0;
            keysPresent = keysPresent && found;
        }
        if (keysPresent) {
            plan.UpdateTable = single.Name;
            plan.UpdateTableSql = single.SqlName;
            plan.KeyColumns = keys;
            plan.ColumnOfField = columnOfField;
        }
    }
    return true;
}
