/*
 * Builds the chart placeholder with the chart's kind info and property rows, and registers it
 * under kcChart with the rich-text stream save and load.
 */
#include "grids/DynDBChart.h"
#include "objects/KindRegistry.h"
#include "shell/Texts.h"
#include "shell/Variable.h"

TDynDBChart::TDynDBChart(TComponent* owner, QWidget* parent) : TDynRichEdit(owner, parent)
{
    KindInfo = KindByCode(kcChart);
    // The name is the kind's name followed by NumberText; it also serves as the hint and, with a
    // suffix, as the children list's name.
    Name = KindInfo.Name + NumberText;
    SetHint(Name);
    SetCaption(QString());
    Children->ListName = Name + Texts(130);
    PropertySet = PropertySets::Chart();
    CollectPropertyRows();
}

namespace {
// The rich-text object's record, under the chart's code.
const TKindRegistrar ChartKind(PanelKind<TDynDBChart>(
    kcChart, [](TDynDBChart& o) { o.SaveToStream(); }, [](TDynDBChart& o) { o.LoadFromStream(); }));
} // namespace
