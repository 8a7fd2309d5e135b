/*
 * Keeps one shared set of tables and data sources for a database alias. Open asks the session for
 * the alias's table names, builds a table and a data source for each, and swaps them in only if
 * that listing succeeds. Replaced entries move to a retired list that Close alone empties.
 * SourceOf finds a source by its table name, HostData hands out the single function-level
 * instance, and OpenHostAlias opens "DEMO" for a blank alias.
 */
#include "data/HostData.h"
#include "platform/Dialogs.h"
#include "platform/db/DataSet.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "shell/Texts.h"
#include <QStringList>

THostData::~THostData()
{
    Close();
}

bool THostData::Open(const QString& alias)
{
    const QString name = alias.trimmed();
    // Reopening the open alias, in any letter case, does nothing. An alias that gave no tables is
    // read again each time.
    if (!entries_.empty() && name.compare(alias_, Qt::CaseInsensitive) == 0)
        return true;
    QStringList tables;
    // On failure the current entries stay as they were. A blank name reports text 543; otherwise
    // the session's last error is reported.
    if (name.isEmpty() || !Session().GetTableNames(name, tables)) {
        const QString reason = name.isEmpty() ? Texts(543) : Session().LastError();
        TDialogs::Get().MessageDlg(Texts(542).arg(name, reason),
                                   TMsgDlgType::Error, mbOK);
        return false;
    }
    std::vector<Entry> fresh;
    for (const QString& t : tables) {
        Entry e;
        e.Table = std::make_unique<TTable>();
        e.Table->Name = t;
        e.Table->SetDatabaseName(name);
        e.Table->SetTableName(t);
        e.Source = std::make_unique<TDataSource>();
        e.Source->Name = t + QStringLiteral("Source");
        e.Source->SetDataSet(e.Table.get());
        fresh.push_back(std::move(e));
    }
    // Old entries are moved, not destroyed, so data sources handed out earlier live on until
    // Close.
    for (Entry& e : entries_)
        retired_.push_back(std::move(e));
    entries_ = std::move(fresh);
    alias_ = name;
    sources_.clear();
    for (const Entry& e : entries_)
        sources_.push_back(e.Source.get());
    return true;
}

void THostData::Close()
{
    sources_.clear();
    entries_.clear();
    retired_.clear();
    alias_.clear();
}

TDataSource* THostData::SourceOf(const QString& tableName) const
{
    for (const Entry& e : entries_)
        if (e.Table->TableName().compare(tableName, Qt::CaseInsensitive) == 0)
            return e.Source.get();
    return nullptr;
}

THostData& HostData()
{
    static THostData data;
    return data;
}

void OpenHostAlias(const QString& alias)
{
    HostData().Open(alias.trimmed().isEmpty() ? QStringLiteral("DEMO") : alias);
}

const std::vector<TDataSource*>& HostDataSources()
{
    return HostData().Sources();
}
