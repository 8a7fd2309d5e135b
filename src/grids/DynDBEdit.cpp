#include "grids/DynDBEdit.h"
#include "data/CloneTable.h"
#include "grids/DataControls.h"
#include "objects/BImage.h"
#include "objects/KindRegistry.h"
#include "shell/Variable.h"
#include <stdexcept>

namespace {
// Whether the rows of a wrapper's dataset can be changed through a data-aware control: a table's
// always (the engine says otherwise when a write is refused), a query's when it maps to one table
// with a key.
bool RowsCanChange(TCloneDataSource* source)
{
    if (!source || !source->DataSet)
        return false;
    if (source->Kind == HostTable)
        return true;
    if (!source->DataSet->Active())
        source->DataSet->Open();
    return source->DataSet->CanModify();
}
} // namespace

TDynDBEdit::TDynDBEdit(TComponent* owner, QWidget* parent) : TDynRichEdit(owner, parent)
{
    KindInfo = KindByCode(kcDBEdit);
    Name = KindInfo.Name + NumberText;
    SetHint(Name);
    SetCaption(QString());
    PropertySet = PropertySets::DBEdit();
    CollectPropertyRows();
    Interaction = ibAll;
    VAlign = HAlign = 1;
    Edit = new TLDBEdit(this);
    Edit->OnWriteError = ShowWriteError;
    Content = Edit;
    connect(Edit, &QLineEdit::textChanged, this, [this] { MeasureContent(); });
    new TMouseForwarder(Edit, this);
    // The object shows the text itself while its edit is hidden: it follows the record.
    link_.OnDataChange = [this] {
        if (Edit && Edit->isHidden() && !Loading)
            Repaint();
    };
    MeasureContent();
    Edit->show();
}

TDynDBEdit::~TDynDBEdit()
{
    link_.OnDataChange = nullptr;
    Content = nullptr;
    Edit->SetDataField(QString());
    Edit->SetDataSource(nullptr);
    delete Edit;
    Edit = nullptr;
}

QString TDynDBEdit::FieldText() const
{
    return DataSource && DataField ? DataField->AsString() : QString();
}

void TDynDBEdit::AttachEdit()
{
    const bool changeable = RowsCanChange(DataSource);
    link_.SetDataSource(DataSource ? DataSource->DataSource : nullptr);
    link_.FieldName = DataField ? DataField->FieldName() : QString();
    Edit->SetDataSource(changeable ? DataSource->DataSource : nullptr);
    Edit->SetDataField(DataField && changeable ? DataField->FieldName() : QString());
    Edit->setVisible(!DataSource || changeable);
}

void TDynDBEdit::MeasureContent()
{
    // The edit is as wide as the content frame, so that the user can click anywhere into it, and
    // as high as a line of its text.
    TCanvas& c = Background->Canvas();
    c.Font = Edit->EditFont();
    const QString text = !Edit->isHidden() || !DataField ? Edit->text() : FieldText();
    const int lineHeight = c.TextHeight(text.isEmpty() ? QStringLiteral("Xg") : text) + 2;
    const TRect frame = ContentFrame->PixelRect();
    Edit->resize(std::max(c.TextWidth(text) + 2, frame.Width()), std::max(1, std::min(lineHeight, frame.Height())));
    ContentWidth = ToLogical(Edit->width());
    ContentHeight = ToLogical(Edit->height());
    PlaceContent();
}

void TDynDBEdit::SetContentColor(TColor color)
{
    TDynRichEdit::SetContentColor(color);
    Edit->SetColor(color);
}

void TDynDBEdit::UpdateLayout()
{
    if (Loading)
        return;
    RecalcFrames();
    MeasureContent();
    TDynRichEdit::UpdateLayout();
}

void TDynDBEdit::Repaint()
{
    if (!DataField || !Edit->isHidden()) {
        if (DataField)
            MeasureContent();
        TDynRichEdit::Repaint();
        return;
    }
    TDynRichEdit::PaintTo(Background->Canvas());
    PaintCanvas = &Background->Canvas();
    DrawText(FieldText());
    Background->Present();
}

void TDynDBEdit::PaintTo(TCanvas& canvas)
{
    TDynRichEdit::PaintTo(canvas);
    // On screen the edit shows the text; pages, paper and a hidden edit get it drawn.
    if (!DataField || (IsOwnSurface(canvas) && !Edit->isHidden()))
        return;
    try {
        PaintCanvas = &canvas;
        DrawText(FieldText());
        if (IsOwnSurface(canvas))
            Background->Present();
    } catch (const std::exception&) {
        // A value that cannot be drawn is left out.
    }
    Edit->raise();
}

void TDynDBEdit::SetObjectFont(const TFont& font)
{
    TDynRichEdit::SetObjectFont(font);
    Edit->SetEditFont(Font());
    MeasureContent();
    ContentWidth = ToLogical(Edit->width());
    ContentHeight = ToLogical(Edit->height());
}

void TDynDBEdit::Activate()
{
    SelectedObject = this;
}

void TDynDBEdit::ApplyZoom(double factor)
{
    const Int32 size = RoundHalfEven(LogicalFontSize * factor);
    if (size > 0) {
        TFont f = Font();
        f.SetSize(size);
        SetFont(f);
        Edit->SetEditFont(f);
    }
    TDynRichEdit::ApplyZoom(factor);
    MeasureContent();
}

void TDynDBEdit::BindDataSource(TCloneDataSource* source)
{
    Edit->SetDataField(QString());
    Edit->SetDataSource(nullptr);
    TDynRichEdit::BindDataSource(source);
    AttachEdit();
}

void TDynDBEdit::BindField(TField* field)
{
    TDynRichEdit::BindField(field);
    AttachEdit();
    if (!Loading)
        UpdateLayout();
}

void TDynDBEdit::LoadEntry()
{
    TDynRichEdit::LoadFromStream();
    // The record holds the logical font size; the edit shows the zoomed one.
    Edit->SetEditFont(Font());
    AttachEdit();
}

namespace {
const TKindRegistrar DBEditKind(PanelKind<TDynDBEdit>(
    kcDBEdit, [](TDynDBEdit& o) { o.SaveEntry(); }, [](TDynDBEdit& o) { o.LoadEntry(); }));
} // namespace
