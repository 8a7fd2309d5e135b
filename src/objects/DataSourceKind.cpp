// The list entry of kind 2130: the project's data sources, written and read by their wrappers.
#include "data/CloneTable.h"
#include "objects/DYNProject.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "shell/Variable.h"
#include <optional>

namespace {
TCloneDataSource* FindHostWrapper(const TObjectList* list, const RCloneDataSource& head)
{
    if (!list)
        return nullptr;
    for (TComponent* item : list->All())
        if (auto* w = dynamic_cast<TCloneDataSource*>(item); w && w->Kind == head.Kind && w->Name == head.Name)
            return w;
    return nullptr;
}

TKindEntry DataSourceEntry()
{
    TKindEntry e;
    e.Code = kcDataSource;
    e.Creation = TCreationRule::AlwaysNew;
    e.Adding = TAddRule::AppendUnique;
    e.Save = [](TComponent* object) {
        if (!SharedStream)
            throw EStreamError("no stream to write the data source to");
        KindObject<TCloneSource>(object, kcDataSource).WriteRecord(*SharedStream);
    };
    e.ReadCustom = [](TObjectList& list, TComponent*) -> TComponent* {
        if (!SharedStream)
            throw EStreamError("no stream to read the data source from");
        // A wrapper of the host is looked up in the list being read, then in the project's.
        return ReadDataSourceEntry(*SharedStream, TDYNProject::Current(), [&list](const RCloneDataSource& head) {
            TCloneDataSource* w = FindHostWrapper(&list, head);
            if (!w && ProjectContext().DataSources != &list)
                w = FindHostWrapper(ProjectContext().DataSources, head);
            return w;
        });
    };
    e.DescriptorOf = [](const TComponent* object) -> std::optional<TKindInfo> {
        if (const auto* s = dynamic_cast<const TCloneSource*>(object))
            return s->KindDescriptor;
        return std::nullopt;
    };
    return e;
}

const TKindRegistrar DataSourceKind(DataSourceEntry());
} // namespace
