#pragma once
// TDynNavigator: a navigator on a form that moves through the records of a data source and edits
// them: ten buttons while the rows can be changed, five (first, prior, next, last, refresh)
// otherwise. After each button the data source's bound objects show the current record. It is
// not printed.
#include "objects/DynMultiPanel.h"
#include "platform/db/DBControls.h"

class TLNavigator : public TDBNavigator {
    Q_OBJECT
public:
    explicit TLNavigator(QWidget* parent) : TDBNavigator(parent) {}
};

class TDynNavigator : public TDynMultiPanel {
    Q_OBJECT
public:
    TDynNavigator(TComponent* owner, QWidget* parent);
    ~TDynNavigator() override;

    // The space between the object's edge and its navigator.
    static constexpr Int32 ContentOffset = 4;

    // The hosted navigator, owned.
    TLNavigator* Navigator = nullptr;

    void UpdateLayout() override;
    void BindDataSource(TCloneDataSource* source) override;
    void Activate() override;
    void ApplyZoom(double factor) override;
    void PaintTo(TCanvas& canvas) override;

    // The complete record: the container's record, closed.
    void SaveEntry();
    void LoadEntry();

private:
    void AttachNavigator();
    void PlaceNavigator();
};
