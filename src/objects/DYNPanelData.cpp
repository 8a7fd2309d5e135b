// Binding of the common object to a data source and a field.
#include "data/CloneTable.h"
#include "objects/DYNPanel.h"
#include "objects/ProjectContext.h"
#include "platform/db/DataSet.h"
#include "shell/Variable.h"

namespace {
// The marker text for "no data source" and "no field", kept in DataSourceName and FieldName;
// FindField and RebindAfterLoad compare names against it.
const QString NilName = QStringLiteral("nil");
}

void TDynPanel::UnlinkFromSource()
{
    if (DataSource)
        DataSource->Unlink(this);
}

// A non-null field refreshes FieldValue and FieldDateValue at once, while a null one only clears
// DataField and leaves the last values in place.
void TDynPanel::TakeBoundField(TField* field)
{
    DataField = field;
    if (field)
        ReadFieldValue();
}

// Only the source this object is bound to clears the binding; DataSourceName and FieldName stay,
// so Rebind can later find a source of the same name.
void TDynPanel::SourceGone(const TCloneSource* source)
{
    if (DataSource == source) {
        DataSource = nullptr;
        DataField = nullptr;
    }
}

// While Loading, neither the unlink nor the field reset happens; RebindAfterLoad does the binding
// once the load is done.
void TDynPanel::BindDataSource(TCloneDataSource* source)
{
    if (DataSource && !Loading)
        DataSource->Unlink(this);
    if (source) {
        DataSource = source;
        DataSourceName = source->Name;
        if (!Loading)
            BindField(nullptr);
    } else {
        // The field is dropped while DataSource is still set, because BindField needs the source
        // to unlink from it.
        if (!Loading)
            BindField(nullptr);
        DataSourceName = NilName;
        DataSource = nullptr;
    }
}

// The old link is dropped first outside loading, and a new one is made only when both field and
// source exist; every other case leaves the object unbound with FieldName set to the marker.
void TDynPanel::BindField(TField* field)
{
    if (DataSource && DataField && !Loading)
        DataSource->Unlink(this);
    if (field && DataSource) {
        DataField = field;
        FieldName = field->FieldName();
        DataSource->Link(this);
    } else {
        DataField = nullptr;
        FieldName = NilName;
    }
}

// The first source in the project list whose name equals DataSourceName wins; the result is null
// when there is no list or no match.
TCloneDataSource* TDynPanel::FindDataSource() const
{
    TObjectList* sources = ProjectContext().DataSources;
    if (!sources)
        return nullptr;
    for (int i = 0; i < sources->Count(); ++i)
        if (auto* s = dynamic_cast<TCloneDataSource*>(sources->Items(i)); s && s->Name == DataSourceName)
            return s;
    return nullptr;
}

// A miss sets FieldName to the marker, so the stored name is lost; RebindAfterLoad saves it around
// this call.
TField* TDynPanel::FindField()
{
    if (!DataField && FieldName == NilName)
        return nullptr;
    TField* found = nullptr;
    if (DataSource && DataSource->DataSet) {
        TDataSet* ds = DataSource->DataSet;
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->FieldName() == FieldName) {
                found = ds->Fields(i);
                break;
            }
    }
    DataField = found;
    if (found) {
        ReadFieldValue();
        FieldName = found->FieldName();
    } else {
        FieldName = NilName;
    }
    return found;
}

// Date and time fields keep their number in FieldDateValue, with FieldValue set to -1 as a marker.
// Any exception from the field reads as zero for both.
void TDynPanel::ReadFieldValue()
{
    try {
        if (!DataField) {
            FieldValue = 0;
            FieldDateValue = 0;
            return;
        }
        const TFieldType t = DataField->DataType();
        if (t == ftTime || t == ftDateTime || t == ftTimeStamp) {
            FieldDateValue = DataField->AsDateTime();
            FieldValue = -1;
        } else {
            FieldValue = DataField->Value();
            FieldDateValue = 0;
        }
    } catch (...) {
        FieldValue = 0;
        FieldDateValue = 0;
    }
}

// Here ftDateTime and ftBytes count as numeric, but ftTime and ftTimeStamp do not.
bool TDynPanel::IsNumericField(const TField* field)
{
    if (!field)
        return false;
    switch (field->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftDateTime: case ftBytes: case ftLargeint:
        return true;
    default:
        return false;
    }
}

void TDynPanel::Rebind()
{
    DataSource = FindDataSource();
    FindField();
}

void TDynPanel::RebindAfterLoad()
{
    if (DataSourceName == NilName)
        return;
    // Binding here is part of the load: the object is not yet in any bound list.
    const bool wasLoading = Loading;
    // With Loading cleared, BindField below unlinks and links as it would outside a load; the flag
    // is restored afterwards.
    Loading = false;
    TCloneDataSource* source = FindDataSource();
    if (source) {
        DataSource = source;
        DataSourceName = source->Name;
    } else {
        DataSource = nullptr;
        DataSourceName = NilName;
    }
    if (FieldName != NilName && DataSource) {
        const QString stored = FieldName;
        TField* f = FindField();
        FieldName = stored;
        // BindField then sets FieldName from the found field, or to the marker when none was
        // found.
        BindField(f);
    }
    Loading = wasLoading;
    // Calls SetReadOnly with the current value, so an override can apply it now that the binding
    // exists.
    SetReadOnly(ReadOnly);
}
