/*
 * Header and footer bands of a form: rich-text panels stretched across the form's content frame,
 * the header at its top and the footer at its bottom, which the user switches on and off and
 * resizes by height. The switch state is copied into the form's HeaderOn or FooterOn, and
 * PaintsNow decides page by page whether the band is painted. The footer differs by its border
 * side, by a resize zone at its top edge and by a rubber-band drag that moves its top while its
 * bottom stays on the frame's bottom. Both kinds are registered as records that load into the
 * form's existing bands.
 */
#include "content/Header.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/DynDBForm.h"
#include "objects/KindRegistry.h"
#include "shell/Variable.h"
#include <algorithm>

namespace {
constexpr Int32 InitialHeight = 150;
// Values for BorderSides: the header draws its bottom border, the footer its top border.
constexpr Int16 BottomSide = 2, TopSide = 1;

// The content frame of the form in its pixels; the container's area when there is no form.
TRect FrameOf(const TDynPanel* form, const QWidget* container)
{
    if (form)
        return form->ContentFrame->PixelRect();
    if (container)
        return TRect(0, 0, container->width(), container->height());
    return TRect(0, 0, 0, 0);
}

TBImage* SurfaceOf(TDynPanel* form)
{
    return form ? form->Background : nullptr;
}
} // namespace

// ---- header ----

THeader::THeader(TDynPanel* form, QWidget* container) : TDynRichEdit(form, container), Form(form)
{
    KindInfo = KindByCode(kcHeader);
    // With FirstPage false the header is left off the first output page (OutputPage 0); see
    // PaintsNow.
    FirstPage = false;
    SetCaption(QString());
    Name = QStringLiteral("Header") + NumberText;
    SetHint(QString());
    PropertySet = PropertySets::Header();
    // The property rows are collected only after PropertySet is set.
    CollectPropertyRows();
    Interaction = ibSizeHeight | ibReport;
    BorderPixels = BorderWidth = 2;
    BorderSides = BottomSide;
    Content = nullptr;
    SetLocked(false);
    SetHeight(InitialHeight);
    pheight = InitialHeight;
}

TDynDBForm* THeader::DBForm() const
{
    return dynamic_cast<TDynDBForm*>(Form);
}

// Flips the state and returns it; the form's FooterOn is set when the band sits at the bottom,
// else HeaderOn. A form that is not a TDynDBForm keeps only the band's own state.
bool THeader::ToggleOn()
{
    SwitchedOn = !SwitchedOn;
    if (TDynDBForm* f = DBForm()) {
        if (AtBottom())
            f->FooterOn = SwitchedOn;
        else
            f->HeaderOn = SwitchedOn;
    }
    SetVisible(SwitchedOn);
    return SwitchedOn;
}

void THeader::SwitchOn(bool value)
{
    SwitchedOn = value;
    SetVisible(value);
}

void THeader::ToggleFromRow()
{
    // Switched on, the band is selected, placed and shows its property rows; switched off, the
    // selection and property rows go back to the form.
    if (ToggleOn()) {
        Select();
        UpdateLayout();
        BringToFront();
        if (auto* d = Designer())
            d->ShowPropertyRows(this);
    } else if (Form) {
        Form->Select();
        if (auto* d = Designer())
            d->ShowPropertyRows(Form);
    }
}

void THeader::UpdateLayout()
{
    // While loading, placement waits; the bounds come from the record.
    if (Loading)
        return;
    const TRect cf = FrameOf(Form, Container);
    SetLeft(cf.Left);
    // The footer grows upward from the frame's bottom: frame top 0 and bottom 1000 with height 150
    // gives top 850.
    SetTop(AtBottom() ? cf.Bottom - Height() : cf.Top);
    SetWidth(cf.Width());
    StoreLogicalBounds();
    TDynRichEdit::UpdateLayout();
    BringToFront();
    // Visible help lines are stretched to the band's new height.
    if (HelpLinesVisible)
        for (QWidget* line : HelpLines)
            if (line)
                line->resize(line->width(), Height());
}

bool THeader::PaintsNow() const
{
    // Off never paints; on screen, or with FirstPage set, it always paints; otherwise only on a
    // TDynDBForm whose OutputPage is past 0.
    if (!SwitchedOn)
        return false;
    if (!PaintingForOutput || FirstPage)
        return true;
    // The page actually output: printing every page advances it, the selected page does not.
    const TDynDBForm* f = DBForm();
    return f && f->OutputPage > 0;
}

void THeader::PaintTo(TCanvas& canvas)
{
    if (PaintsNow())
        TDynRichEdit::PaintTo(canvas);
}

bool THeader::HitResizeEdge(int, int y)
{
    if (Resizing)
        return true;
    OnWidthEdge = false;
    // The header's resize zone is its bottom EdgeZoneY pixels; the width is never resized.
    OnHeightEdge = (Interaction & ibSizeHeight) && Height() - EdgeZoneY < y;
    return OnHeightEdge;
}

// ---- footer ----

TFooter::TFooter(TDynPanel* form, QWidget* container) : THeader(form, container)
{
    KindInfo = KindByCode(kcFooter);
    Name = QStringLiteral("Footer") + NumberText;
    BorderSides = TopSide;
    Docking = PreviousDocking = 0;
    // FirstPage true lets the footer paint on every output page, the first included.
    FirstPage = true;
    Interaction = ibSizeHeight | ibReport;
    // The footer starts switched off.
    SwitchedOn = false;
}

bool TFooter::HitResizeEdge(int, int y)
{
    if (Resizing)
        return true;
    OnWidthEdge = false;
    // The footer's resize zone is its top EdgeZoneY pixels, y from 0 to EdgeZoneY inclusive.
    OnHeightEdge = (Interaction & ibSizeHeight) && y >= 0 && y <= EdgeZoneY;
    return OnHeightEdge;
}

void TFooter::BeginDragSize(int, int, QPoint screen)
{
    // Qt's implicit grab keeps the mouse with the footer until the button is released.
    Resizing = true;
    // Kept so EndDragSize can tell whether the height really changed.
    StartHeight = Height();
    LastScreenX = screen.x();
    LastScreenY = screen.y();
    // wantedTop_ collects the raw mouse travel, NewTop its clamped value, so pulling past the
    // frame and back does not drift.
    NewTop = wantedTop_ = Top();
    RubberWidth = Width();
    RubberHeight = Height();
    DrawRect.X1 = Left();
    DrawRect.Y1 = Top();
    DrawRect.X2 = Left() + Width();
    DrawRect.Y2 = Top() + Height();
    if (TBImage* s = SurfaceOf(Form)) {
        s->Canvas().Pen = TPen{clBlack, 1, psDashDotDot, TPenMode::pmCopy};
        s->SetRubberBand(QRect(DrawRect.X1, DrawRect.Y1, RubberWidth, RubberHeight));
    }
}

void TFooter::DragSizeTo(int, int, QPoint screen)
{
    if (!Resizing)
        return;
    const TRect cf = FrameOf(Form, Container);
    if (Interaction & ibSizeHeight)
        wantedTop_ += screen.y() - LastScreenY;
    // The footer keeps at least one pixel and never leaves the content frame.
    NewTop = std::clamp(wantedTop_, cf.Top, std::max(cf.Top, cf.Bottom - 1));
    // The bottom stays on the frame's bottom: frame 0 to 1000 with a wanted top of 1200 clamps to
    // 999, a height of 1.
    RubberHeight = cf.Bottom - NewTop;
    DrawRect.X1 = Left();
    DrawRect.Y1 = NewTop;
    if (TBImage* s = SurfaceOf(Form))
        s->SetRubberBand(QRect(DrawRect.X1, NewTop, Width(), RubberHeight));
    LastScreenX = screen.x();
    LastScreenY = screen.y();
    // The designer shows the band's bounds only for bands that have ibReport.
    if (Interaction & ibReport)
        if (auto* d = Designer())
            d->ReportPosition(Left(), NewTop, Width(), RubberHeight);
}

void TFooter::EndDragSize()
{
    if (TBImage* s = SurfaceOf(Form))
        s->SetRubberBand(std::nullopt);
    const TRect cf = FrameOf(Form, Container);
    SetTop(NewTop);
    // The height runs from the new top to the frame's bottom and is at least 1.
    SetHeight(std::max(1, cf.Bottom - Top()));
    HeightChanged = Height() != StartHeight;
    setCursor(SavedCursor);
    Resizing = false;
    // The form is laid out first so the footer places itself against the updated frame.
    if (Form)
        Form->UpdateLayout();
    UpdateLayout();
    if (auto* d = Designer()) {
        d->RefreshDesigner();
        if (Interaction & ibReport)
            d->ReportPosition(Left(), Top(), Width(), Height());
    }
}

// ---- records ----

namespace {
// Headers and footers are never created by the reader: the form's own header (footer) at the
// same position of its list is loaded, and the reader hands nothing back. Their record is the
// content-host record, closed.
TKindEntry HeaderKind(Int32 code)
{
    TKindEntry e;
    e.Code = code;
    e.Creation = TCreationRule::ExistingAtPosition;
    e.Adding = TAddRule::None;
    e.ReturnedByRead = false;
    // Save writes the band's stream and then closes its record; Load only reads into the band at
    // that position.
    e.Save = [code](TComponent* object) {
        THeader& h = KindObject<THeader>(object, code);
        h.SaveToStream();
        h.CloseRecord();
    };
    e.Load = [code](TComponent* object, const std::any&) { KindObject<THeader>(object, code).LoadFromStream(); };
    return e;
}

const TKindRegistrar HeaderRegistrar(HeaderKind(kcHeader));
const TKindRegistrar FooterRegistrar(HeaderKind(kcFooter));
} // namespace
