/*
 * Builds the data-bound memo object. When its field's dataset can be modified, it hosts an
 * editable TLDBMemo over its content frame. Otherwise, and always in previews and on paper, it
 * copies the field's text into its rich text and draws it. Binding a data source drops the memo,
 * and AttachMemo creates or frees it again from BindField and LoadEntry. A field data link
 * repaints the object on record changes while there is no memo.
 */
#include "grids/DynDBMemo.h"
#include "data/CloneTable.h"
#include "grids/DataControls.h"
#include "objects/BImage.h"
#include "objects/KindRegistry.h"
#include "shell/Variable.h"

TLDBMemo::TLDBMemo(QWidget* parent) : TDBMemo(parent)
{
    // The memo fills the content frame without a frame of its own.
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
}

TDynDBMemo::TDynDBMemo(TComponent* owner, QWidget* parent) : TDynRichEdit(owner, parent)
{
    KindInfo = KindByCode(kcDBMemo);
    Name = KindInfo.Name + NumberText;
    SetHint(Name);
    SetCaption(QString());
    PropertySet = PropertySets::DBMemo();
    CollectPropertyRows();
    Interaction = ibAll;
    // The rich text exists from the start, and TakeFieldText reuses it.
    EnsureRichText();
    // Without a memo the object shows the text: it follows the record.
    link_.OnDataChange = [this] {
        if (!Memo && DataField && !Loading)
            Repaint();
    };
}

TDynDBMemo::~TDynDBMemo()
{
    // The callback is cleared first, so the link cannot call Repaint on an object being torn down.
    link_.OnDataChange = nullptr;
    FreeMemo();
}

void TDynDBMemo::FreeMemo()
{
    if (!Memo)
        return;
    Memo->SetDataField(QString());
    Memo->SetDataSource(nullptr);
    delete Memo;
    Memo = nullptr;
}

void TDynDBMemo::AttachMemo()
{
    // The link follows source and field even when there is no memo.
    link_.SetDataSource(DataSource ? DataSource->DataSource : nullptr);
    link_.FieldName = DataField ? DataField->FieldName() : QString();
    TDataSet* ds = DataSource ? DataSource->DataSet : nullptr;
    // With no field, no dataset or a dataset that cannot be modified, the memo is freed and the
    // object draws the text itself.
    if (!DataField || !ds || !ds->CanModify()) {
        FreeMemo();
        return;
    }
    if (!Memo) {
        // The memo is created once and reused by later calls.
        Memo = new TLDBMemo(this);
        Memo->OnWriteError = ShowWriteError;
        Memo->setFont(Font().ToQFont());
        // Memo is set by now, so this also colours its palette.
        SetContentColor(BackColor);
        new TMouseForwarder(Memo->viewport(), this);
    }
    Memo->SetDataSource(DataSource->DataSource);
    MeasureContent();
    Memo->SetDataField(DataField->FieldName());
    Memo->show();
}

void TDynDBMemo::TakeFieldText()
{
    TLRichEdit* rich = EnsureRichText();
    // Lines wrap at the widget's width.
    rich->setLineWrapMode(QTextEdit::WidgetWidth);
    rich->setPlainText(DataField ? DataField->AsString() : QString());
    LayoutLines();
}

void TDynDBMemo::MeasureContent()
{
    if (Memo)
        Memo->setGeometry(ContentFrame->PixelRect().ToQRect());
}

void TDynDBMemo::SetContentColor(TColor color)
{
    TDynRichEdit::SetContentColor(color);
    if (Memo) {
        QPalette p = Memo->palette();
        // The Base role colours the memo's text area.
        p.setColor(QPalette::Base, ToQColor(color));
        Memo->setPalette(p);
    }
}

void TDynDBMemo::Repaint()
{
    // A memo shows the record itself; without one, the rich text is refreshed from the field
    // first.
    if (DataField && !Memo)
        TakeFieldText();
    TDynRichEdit::Repaint();
}

void TDynDBMemo::PaintTo(TCanvas& canvas)
{
    // Previews and paper always show the field's current text.
    if (DataField)
        TakeFieldText();
    TDynRichEdit::PaintTo(canvas);
}

void TDynDBMemo::UpdateLayout()
{
    if (Loading)
        return;
    // The base layout runs first, so the content frame is current when the memo is placed.
    TDynRichEdit::UpdateLayout();
    MeasureContent();
}

void TDynDBMemo::SetObjectFont(const TFont& font)
{
    TDynRichEdit::SetObjectFont(font);
    if (Memo)
        Memo->setFont(Font().ToQFont());
    Repaint();
}

void TDynDBMemo::Activate()
{
    SelectedObject = this;
}

void TDynDBMemo::ApplyZoom(double factor)
{
    TDynRichEdit::ApplyZoom(factor);
    // The memo's font is scaled from the logical size: 12 at factor 1.25 gives 15.
    if (Memo && LogicalFontSize > 0) {
        TFont f = Font();
        f.SetSize(RoundHalfEven(LogicalFontSize * factor));
        Memo->setFont(f.ToQFont());
    }
    MeasureContent();
}

void TDynDBMemo::BindDataSource(TCloneDataSource* source)
{
    // The memo is dropped before the source changes; a later BindField or LoadEntry attaches it
    // again.
    FreeMemo();
    TDynRichEdit::BindDataSource(source);
    link_.SetDataSource(DataSource ? DataSource->DataSource : nullptr);
}

void TDynDBMemo::BindField(TField* field)
{
    TDynRichEdit::BindField(field);
    AttachMemo();
    if (!Loading)
        Repaint();
}

void TDynDBMemo::LoadEntry()
{
    TDynRichEdit::LoadFromStream();
    // After reading, the memo is attached to the field that was read.
    AttachMemo();
}

namespace {
// Registers kcDBMemo with SaveEntry and LoadEntry as its record's writer and reader.
const TKindRegistrar DBMemoKind(PanelKind<TDynDBMemo>(
    kcDBMemo, [](TDynDBMemo& o) { o.SaveEntry(); }, [](TDynDBMemo& o) { o.LoadEntry(); }));
} // namespace
