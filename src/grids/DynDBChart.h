#pragma once
// TDynDBChart: the chart placeholder. It is a rich-text object of its own kind, with the chart's
// property rows and no data behaviour yet; it is stored and read like a rich-text object under
// its own kind code, so that it survives a save.
#include "objects/DynRichEdit.h"

class TDynDBChart : public TDynRichEdit {
    Q_OBJECT
public:
    TDynDBChart(TComponent* owner, QWidget* parent);
};
