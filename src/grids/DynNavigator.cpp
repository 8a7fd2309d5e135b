/*
 * Puts a data navigator on a form and ties it to the object's clone data source. The constructor
 * builds the hosted TLNavigator with its hints, a Yes/No confirmation for deleting and a click
 * handler that refreshes the objects linked to the data source. BindDataSource and LoadEntry both
 * go through AttachNavigator, which opens the data set and picks the visible buttons. Layout and
 * zoom re-place the navigator inside the object's inset, and pages and paper never draw it.
 */
#include "grids/DynNavigator.h"
#include "data/CloneTable.h"
#include "grids/DataControls.h"
#include "objects/BImage.h"
#include "objects/KindRegistry.h"
#include "platform/Dialogs.h"
#include "shell/Texts.h"
#include "shell/Variable.h"

TDynNavigator::TDynNavigator(TComponent* owner, QWidget* parent) : TDynMultiPanel(owner, parent)
{
    KindInfo = KindByCode(kcNavigator);
    Name = KindInfo.Name + NumberText;
    SetHint(Name);
    SetCaption(QString());
    PropertySet = PropertySets::Navigator();
    CollectPropertyRows();
    Interaction = ibAll;
    Navigator = new TLNavigator(this);
    Navigator->setFont(Font().ToQFont());
    QStringList hints;
    // Ten hints, one for each of the texts 621 to 630 in turn.
    for (int i = 621; i <= 630; ++i)
        hints << Texts(i);
    Navigator->SetHints(hints);
    // Deleting goes ahead only when the user answers Yes; any other answer cancels it.
    Navigator->ConfirmDelete = [] {
        return TDialogs::Get().MessageDlg(Texts(631), TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
    };
    Navigator->OnWriteError = ShowWriteError;
    // The objects bound to the data source show the record the navigator went to.
    Navigator->OnClick = [this](TNavigateBtn) {
        if (!DataSource)
            return;
        DataSource->NotifyLinked(0);
        DataSource->SignalDataChanged();
        DataSource->RepaintLinked();
    };
    PlaceNavigator();
    Navigator->show();
    show();
}

TDynNavigator::~TDynNavigator()
{
    // The navigator is detached from its data source before it is deleted.
    Navigator->SetDataSource(nullptr);
    delete Navigator;
    Navigator = nullptr;
}

void TDynNavigator::PlaceNavigator()
{
    // The navigator sits ContentOffset inside each edge and is at least 1 x 1 pixel; e.g. an
    // offset of 4 pixels in a 100 x 30 object gives a 92 x 22 navigator at (4, 4).
    const int offset = ToPixels(ContentOffset);
    Navigator->setGeometry(offset, offset, std::max(1, Width() - 2 * offset), std::max(1, Height() - 2 * offset));
}

void TDynNavigator::AttachNavigator()
{
    TDataSet* ds = DataSource ? DataSource->DataSet : nullptr;
    // Without a data set the navigator is unbound and shows all its buttons.
    if (!ds) {
        Navigator->SetDataSource(nullptr);
        Navigator->SetVisibleButtons(TDBNavigator::AllButtons());
        return;
    }
    if (!ds->Active())
        ds->Open();
    Navigator->SetDataSource(DataSource->DataSource);
    // An inactive data set is opened first; one that cannot be modified only gets the browse
    // buttons.
    Navigator->SetVisibleButtons(ds->CanModify() ? TDBNavigator::AllButtons() : TDBNavigator::BrowseButtons());
    PlaceNavigator();
}

void TDynNavigator::BindDataSource(TCloneDataSource* source)
{
    TDynMultiPanel::BindDataSource(source);
    AttachNavigator();
}

void TDynNavigator::UpdateLayout()
{
    if (Loading)
        return;
    TDynMultiPanel::UpdateLayout();
    PlaceNavigator();
}

void TDynNavigator::Activate()
{
    SelectedObject = this;
}

void TDynNavigator::ApplyZoom(double factor)
{
    TDynMultiPanel::ApplyZoom(factor);
    Navigator->setFont(Font().ToQFont());
    // UpdateLayout re-places the navigator in the zoomed size, unless the object is loading.
    UpdateLayout();
}

void TDynNavigator::PaintTo(TCanvas& canvas)
{
    // A navigator is a control of the screen: pages and paper do not show it.
    if (IsOwnSurface(canvas))
        TDynMultiPanel::PaintTo(canvas);
}

void TDynNavigator::SaveEntry()
{
    // The record is the base record alone, closed.
    TDynMultiPanel::SaveToStream();
    CloseRecord();
}

void TDynNavigator::LoadEntry()
{
    TDynMultiPanel::LoadFromStream();
    // Attached again after reading, so the navigator follows the data source the record bound.
    AttachNavigator();
}

namespace {
// Registers the kind with its save and load entries.
const TKindRegistrar NavigatorKind(PanelKind<TDynNavigator>(
    kcNavigator, [](TDynNavigator& o) { o.SaveEntry(); }, [](TDynNavigator& o) { o.LoadEntry(); }));
} // namespace
