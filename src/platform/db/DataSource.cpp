// The data source between a dataset and the objects bound to it, and the data link an
// object holds.
#include "platform/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetValues.h"
#include "platform/db/Session.h"
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

using namespace DataSetValues;

// ---- TDataSource and TDataLink -------------------------------------------------------------------

TDataSource::TDataSource(TComponent* owner) : Owner(owner) {}

// The source detaches from its dataset first. It then unlinks each link from a copy of the list,
// because SetDataSource erases entries from links_.
TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* l : links)
        l->SetDataSource(nullptr);
}

// Registers the source with the new dataset and tells the links through ActiveChanged, which is
// dropped while the source is disabled.
void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->RemoveDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->AddDataSource(this);
    Broadcast(static_cast<int>(TDataSet::Event::ActiveChanged), 0, nullptr);
}

void TDataSource::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    // Sent even when now disabled, so the links learn of the change either way.
    Broadcast(static_cast<int>(TDataSet::Event::ActiveChanged), 0, nullptr, true);
}

TDataSetState TDataSource::State() const
{
    // A disabled source reports its links' dataset as inactive.
    return dataSet_ && enabled_ ? dataSet_->State() : dsInactive;
}

bool TDataSource::Edit()
{
    if (!dataSet_ || !enabled_)
        return false;
    if (dataSet_->State() == dsEdit || dataSet_->State() == dsInsert)
        return true;
    // Editing starts automatically only when autoEdit_ is set and the dataset is in browse mode.
    return autoEdit_ && dataSet_->State() == dsBrowse && dataSet_->Edit();
}

void TDataSource::Broadcast(int event, int info, TField* field, bool always)
{
    if (!enabled_ && !always)
        return;
    // A copy is walked because a handler may unlink links. The check below skips any link already
    // removed.
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* l : links) {
        if (std::find(links_.begin(), links_.end(), l) == links_.end())
            continue; // unlinked by an earlier handler
        switch (static_cast<TDataSet::Event>(event)) {
        case TDataSet::Event::ActiveChanged: l->ActiveChanged(); break;
        case TDataSet::Event::DataSetChanged: l->DataSetChanged(); break;
        case TDataSet::Event::Scrolled: l->DataSetScrolled(info); break;
        case TDataSet::Event::RecordChanged: l->RecordChanged(field); break;
        case TDataSet::Event::LayoutChanged: l->LayoutChanged(); break;
        case TDataSet::Event::EditingChanged: l->EditingChanged(); break;
        }
    }
}

TDataLink::~TDataLink()
{
    SetDataSource(nullptr);
}

// Keeps the source's links_ in step with source_, so a link sits in the list of at most one
// source.
void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == source_)
        return;
    if (source_)
        source_->links_.erase(std::remove(source_->links_.begin(), source_->links_.end(), this), source_->links_.end());
    source_ = source;
    if (source_)
        source_->links_.push_back(this);
}

bool TDataLink::Editing() const
{
    const TDataSetState s = source_ ? source_->State() : dsInactive;
    return s == dsEdit || s == dsInsert;
}
