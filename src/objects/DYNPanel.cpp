/*
 * Implements a designer object: a panel with border, content and outer frames, an optional content
 * widget aligned inside, docking within its container, and selection and mouse dragging in the
 * designer. Property setters store a value and call UpdateLayout, which recalculates the frames,
 * places the content, then docks and repaints; all of this is skipped while Loading. Selection
 * goes through the shared SelectedObject, PreviousObject, CurrentParent and CurrentList pointers,
 * which the destructor clears when they refer to this object. Moves and sizes are bracketed by
 * BeginDragChange and EndDragChange, so the designer sees one change per drag. Sizing draws a
 * rubber band on the container's surface and applies the size on release.
 */
#include "objects/DYNPanel.h"
#include "objects/BImage.h"
#include "objects/BilderListe.h"
#include "objects/BorderSides.h"
#include "objects/Borderdraw.h"
#include "objects/DesignerLink.h"
#include "objects/DynDBForm.h"
#include "objects/ProjectContext.h"
#include "platform/Screen.h"
#include "shell/Variable.h"
#include <QFileInfo>
#include <QFontMetrics>

namespace {
TDynPanel* AsObject(QWidget* w) { return dynamic_cast<TDynPanel*>(w); }
} // namespace

TDynPanel::TDynPanel(TComponent* owner, QWidget* parent) : TDYNSimpelPanel(owner, parent)
{
    Content = nullptr;
    Host = CurrentForm;
    // Size comes from DrawRect; a side under 10 pixels becomes 40, so a nearly empty rectangle
    // still gives a usable object.
    int w = std::abs(DrawRect.X2 - DrawRect.X1);
    int h = std::abs(DrawRect.Y2 - DrawRect.Y1);
    if (w < 10)
        w = 40;
    if (h < 10)
        h = 40;
    SetBounds(DrawRect.X1, DrawRect.Y1, w, h);
    UpdateFrameRects();
    // The content frame is computed before the border settings below are assigned, so it uses
    // whatever BorderSides and BorderPixels hold at this point.
    ContentFrame->SetRect(InsetBySides(BorderSides, BorderFrame->PixelRect(), BorderPixels));
    BackColor = clWhite;
    BorderColor = clBlack;
    BorderFrame->Color = BorderColor;
    BorderWidth = 2;
    BorderSides = 4;
    Docking = PreviousDocking = 7;
    // TPanel's SetColor is called rather than this class's, so PreviousColor and BackColor stay
    // untouched and no layout runs.
    TPanel::SetColor(clNone);
    SetHint(Name);
    StoreLogicalBounds();
}

TDynPanel::~TDynPanel()
{
    // The shared pointers to this object are cleared before the designer is told of its end, so
    // none of them is left referring to it.
    if (DataSource && DataField)
        UnlinkFromSource();
    if (SelectedObject == this)
        SelectedObject = nullptr;
    if (PreviousObject == this)
        PreviousObject = nullptr;
    if (CurrentParent == this)
        CurrentParent = nullptr;
    if (CurrentList == Children.get())
        CurrentList = nullptr;
    if (auto* d = Designer())
        d->ObjectDestroyed(this);
    // A drag cut short by the object's end still ends its change (the designer has forgotten
    // the object by now).
    EndDragChange();
    if (Picture)
        ReleasePicture();
}

TDynPanel* TDynPanel::ContainerObject() const
{
    // Null when the container is not a TDynPanel.
    return AsObject(Container);
}

bool TDynPanel::IsOwnSurface(const TCanvas& canvas) const
{
    return Background && &canvas == &Background->Canvas();
}

// ---- layout ----

TRect TDynPanel::InsetBySides(int code, TRect r, int width) const
{
    // Margins are applied first, each only when positive; then width comes off each side whose bit
    // is set in code. Example: rect 0,0,100,50 with left margin 5, width 2 and only left and top
    // bordered gives 7,2,100,50.
    if (MarginTopPixels > 0)
        r.Top += MarginTopPixels;
    if (MarginBottomPixels > 0)
        r.Bottom -= MarginBottomPixels;
    if (MarginLeftPixels > 0)
        r.Left += MarginLeftPixels;
    if (MarginRightPixels > 0)
        r.Right -= MarginRightPixels;
    if (SideHasBorder(code, sLeft))
        r.Left += width;
    if (SideHasBorder(code, sTop))
        r.Top += width;
    if (SideHasBorder(code, sRight))
        r.Right -= width;
    if (SideHasBorder(code, sBottom))
        r.Bottom -= width;
    return r;
}

void TDynPanel::RecalcFrames()
{
    if (GrowWithBorder) {
        // With GrowWithBorder the object grows outward by the change in border pixels on each
        // bordered side, so the content keeps its size. Example: going from 2 to 5 pixels with
        // left and right bordered moves Left back 3 and widens the object by 6.
        const int d = BorderPixels - PreviousBorderPixels;
        if (d != 0) {
            int l = Left(), t = Top(), w = Width(), h = Height();
            if (SideHasBorder(BorderSides, sLeft)) {
                l -= d;
                w += d;
            }
            if (SideHasBorder(BorderSides, sRight))
                w += d;
            if (SideHasBorder(BorderSides, sTop)) {
                t -= d;
                h += d;
            }
            if (SideHasBorder(BorderSides, sBottom))
                h += d;
            SetBounds(l, t, w, h);
        }
    }
    // Logical bounds are stored after any growth, and the frames are rebuilt from the new bounds.
    // PreviousBorderPixels is updated last, so the next call sees only a later change.
    StoreLogicalBounds();
    UpdateFrameRects();
    ContentFrame->SetRect(InsetBySides(BorderSides, BorderFrame->PixelRect(), BorderPixels));
    OuterFrame->SetBounds(Left(), Top(), Width(), Height());
    PreviousBorderPixels = BorderPixels;
}

void TDynPanel::ResetFrames()
{
    // Rebuilds the frames from the logical position and size; the content frame is inset by the
    // logical BorderWidth, not by BorderPixels.
    BorderFrame->SetLogicalRect(TRect(0, 0, pwidth, pheight));
    ContentFrame->SetLogicalRect(InsetBySides(BorderSides, TRect(0, 0, pwidth, pheight), BorderWidth));
    OuterFrame->SetLogicalRect(TRect(pleft, ptop, pleft + pwidth, ptop + pheight));
}

void TDynPanel::UpdateLayout()
{
    // The order matters: PlaceContent reads the ContentFrame that RecalcFrames sets, and
    // AlignAndPaint may move the object and redo both.
    if (Loading)
        return;
    RecalcFrames();
    PlaceContent();
    AlignAndPaint();
}

void TDynPanel::PlaceContent()
{
    if (Centered && Container) {
        // Centring uses the container's pixel width, then pleft keeps the logical left in step.
        SetLeft((Container->width() - Width()) / 2);
        pleft = ToLogical(Left());
    }
    if (!Content)
        return;
    const TRect cf = ContentFrame->PixelRect();
    // Content that exactly fills its parent stays put. Otherwise alignment 0 places it at the
    // frame's start, 2 at its end, and any other value in the middle. Example: frame left 10,
    // width 100, content width 40 and HAlign 1 give left 40.
    const bool fills = Content->geometry() == Content->parentWidget()->rect();
    if (!fills) {
        int l, t;
        if (HAlign == 0)
            l = cf.Left + 1;
        else if (HAlign == 2)
            l = cf.Right - Content->width() - 3;
        else
            l = cf.Left + (cf.Width() - Content->width()) / 2;
        if (VAlign == 0)
            t = cf.Top;
        else if (VAlign == 2)
            t = cf.Bottom - Content->height();
        else
            t = cf.Top + (cf.Height() - Content->height()) / 2;
        Content->move(l, t);
    }
    ContentLeft = ToLogical(Content->x());
    ContentTop = ToLogical(Content->y());
    // The preferred size is the content plus a border on both sides; MakeMinimal resizes to it.
    PreferredWidth = Content->width() + 2 * BorderPixels;
    PreferredHeight = Content->height() + 2 * BorderPixels;
}

std::optional<TRect> TDynPanel::DockedBounds() const
{
    const TDynPanel* c = ContainerObject();
    if (!c)
        return std::nullopt;
    const TRect cf = c->ContentFrame->PixelRect();
    TRect b = BoundsRect();
    const int w = Width(), h = Height();
    // Docking codes fill the container's content frame: 0 and 1 span the full width at the top or
    // bottom, keeping the height; 2 and 3 span the full height at the left or right, keeping the
    // width; 4 spans the full height at the current left; 5 spans the full width at the current
    // top; 6 takes the whole frame. Other codes keep the current bounds.
    switch (Docking) {
    case 0: b = TRect::FromBounds(cf.Left, cf.Top, cf.Width(), h); break;
    case 1: b = TRect::FromBounds(cf.Left, cf.Bottom - h, cf.Width(), h); break;
    case 2: b = TRect::FromBounds(cf.Left, cf.Top, w, cf.Height()); break;
    case 3: b = TRect::FromBounds(cf.Right - w, cf.Top, w, cf.Height()); break;
    case 4: b = TRect::FromBounds(Left(), cf.Top, w, cf.Height()); break;
    case 5: b = TRect::FromBounds(cf.Left, Top(), cf.Width(), h); break;
    case 6: b = cf; break;
    default: break;
    }
    return b;
}

void TDynPanel::AlignAndPaint()
{
    if (Loading)
        return;
    // Docking applies only when the container is not the host, the position row bit is set and
    // Docking is not negative. Frames and content are redone only when the docked bounds differ
    // from the current ones.
    if (!ContainerIsHost() && PropertySet.test(PositionRowBit) && Docking >= 0) {
        if (const auto b = DockedBounds(); b && *b != BoundsRect()) {
            SetBounds(b->Left, b->Top, b->Width(), b->Height());
            RecalcFrames();
            PlaceContent();
            if (auto* d = Designer())
                d->ShowHandles(this);
        }
    }
    // A transparent object that is not a report paints into its own background canvas instead of
    // repainting the widget.
    if (Transparent && KindInfo.Code != kcReport)
        PaintTo(Background->Canvas());
    else
        Repaint();
    // The designer refreshes only when the docking code differs from the one seen on the last
    // call.
    if (Docking != PreviousDocking)
        if (auto* d = Designer())
            d->RefreshDesigner();
    PreviousDocking = Docking;
}

void TDynPanel::CenterHorizontally()
{
    if (Container)
        SetLeft((Container->width() - Width()) / 2);
    pleft = ToLogical(Left());
    if (Interaction & ibReport)
        if (auto* d = Designer())
            d->ReportPosition(Left(), Top(), Width(), Height());
    Centered = true;
    if (auto* d = Designer())
        d->RefreshDesigner();
}

void TDynPanel::SetContentAlignment(Int32 vertical, Int32 horizontal)
{
    // -1 keeps the current alignment on that axis.
    VAlign = vertical == -1 ? VAlign : vertical;
    HAlign = horizontal == -1 ? HAlign : horizontal;
    if (!Loading)
        UpdateLayout();
}

void TDynPanel::SetFillStyle(int brushStyle, bool hatched)
{
    BrushStyle = static_cast<quint8>(brushStyle);
    Hatched = hatched;
    UpdateLayout();
}

void TDynPanel::SetColor(TColor color)
{
    // NoColorChange leaves everything as it is, PreviousColor included.
    if (color == NoColorChange)
        return;
    PreviousColor = BackColor;
    BackColor = color;
    if (Content)
        SetContentColor(color);
    if (!Loading)
        UpdateLayout();
}

void TDynPanel::SetBorderColor(TColor color)
{
    if (color == NoColorChange)
        return;
    PreviousBorderColor = BorderColor;
    BorderColor = color;
    BorderFrame->Color = color;
    UpdateLayout();
}

void TDynPanel::SetBorderPixels(Int32 width)
{
    // PreviousBorderPixels lets RecalcFrames grow the object by the difference when GrowWithBorder
    // is set.
    PreviousBorderPixels = BorderPixels;
    BorderPixels = width;
    UpdateLayout();
}

void TDynPanel::SetBorderWidth(Int32 width)
{
    // A negative width is ignored; the pixel border is derived from the logical width.
    if (width < 0)
        return;
    BorderWidth = width;
    BorderPixels = ToPixels(width);
    UpdateLayout();
}

void TDynPanel::ToggleDoubleBorder()
{
    DoubleBorder = !DoubleBorder;
    UpdateLayout();
}

void TDynPanel::SetBorderSides(Int16 code)
{
    BorderSides = code;
    UpdateLayout();
}

void TDynPanel::ToggleVisible()
{
    SetVisible(!Visible());
    // StoredVisible follows the toggle, so ShowChildren keeps the object hidden when its container
    // is shown again.
    StoredVisible = Visible();
}

void TDynPanel::SetObjectFont(const TFont& font)
{
    TFont f = Font();
    // The new font is copied into the current font through CopyFontScaled, and its unscaled size
    // is kept in LogicalFontSize.
    CopyFontScaled(f, font);
    SetFont(f);
    LogicalFontSize = font.Size();
}

void TDynPanel::SetTitleFont(const TFont& font)
{
    TitleFont = font;
    // The title font is scaled by ZoomFactor, and its unscaled size is kept in TitleFontSize.
    TitleFont.SetSize(RoundHalfEven(font.Size() * ZoomFactor));
    TitleFontSize = font.Size();
}

void TDynPanel::SetTransparent(bool value)
{
    Transparent = value;
    PaintTo(Background->Canvas());
}

void TDynPanel::SaveObject()
{
    if (auto* d = Designer())
        d->SaveObject(this, false);
}

void TDynPanel::SaveObjectAs()
{
    if (auto* d = Designer())
        d->SaveObject(this, true);
}

void TDynPanel::InsertIntoCurrentList()
{
    if (CurrentList) {
        CurrentList->Add(this);
        OwnerList = CurrentList;
    }
    // A newly inserted object starts at 10,10; objects of kind kcGraphik and kcRowColPanel are not
    // shown here.
    SetTop(10);
    SetLeft(10);
    UpdateLayout();
    if (KindInfo.Code != kcGraphik && KindInfo.Code != kcRowColPanel)
        show();
}

void TDynPanel::MakeMinimal()
{
    // PreferredWidth and PreferredHeight are set only by PlaceContent when content exists, so
    // nothing happens without it; both alignments are then reset to 0.
    if (!Content)
        return;
    SetBounds(Left(), Top(), PreferredWidth, PreferredHeight);
    VAlign = HAlign = 0;
    UpdateLayout();
    if (auto* d = Designer())
        d->RefreshDesigner();
}

void TDynPanel::UpdateChildren(TDynPanel* container)
{
    if (!container)
        return;
    // Recurses depth-first into every visual child, but not below children of kind kcProject or
    // kcNone; non-visual children and their subtrees are skipped.
    for (int i = 0; i < container->Children->Count(); ++i) {
        TDynPanel* child = container->Children->Panel(i);
        if (!child || !child->KindInfo.IsVisual)
            continue;
        child->UpdateLayout();
        if (child->KindInfo.Code != kcProject && child->KindInfo.Code != kcNone)
            UpdateChildren(child);
    }
}

void TDynPanel::ShowChildren(TDynPanel* container, bool visible)
{
    if (!container)
        return;
    for (int i = 0; i < container->Children->Count(); ++i) {
        TDynPanel* child = container->Children->Panel(i);
        if (!child)
            continue;
        // Each child's own children are handled before the child itself. Non-visual children are
        // hidden. Headers and footers are shown and raised only when the container has that kind
        // on, and are left unchanged otherwise.
        ShowChildren(child, visible);
        const Int32 code = child->KindInfo.Code;
        if (!child->KindInfo.IsVisual) {
            child->hide();
        } else if (code == kcHeader || code == kcFooter) {
            if (container->HasHeaderFooterOn(code)) {
                child->show();
                child->BringToFront();
            }
        } else {
            // An object the user hid stays hidden when its container is shown.
            child->SetVisible(visible && child->StoredVisible);
        }
    }
}

void TDynPanel::ShowUnlessHidden()
{
    if (KindInfo.Code != kcGraphik && KindInfo.Code != kcRowColPanel)
        SetVisible(true);
}

void TDynPanel::SnapshotFlags()
{
    StoredVisible = Visible();
    pLock = Locked();
}

// ---- selection ----

void TDynPanel::SelectOnClick()
{
    if (SelectedObject != this)
        Select();
}

void TDynPanel::Select()
{
    // Nothing happens when this object is already selected or while loading; otherwise selection,
    // activation and the property rows follow in that order.
    if (SelectedObject == this || Loading)
        return;
    TakeSelection();
    Activate();
    if (auto* d = Designer())
        d->ShowPropertyRows(this);
}

void TDynPanel::TakeSelection()
{
    TDynPanel* p = SelectedObject;
    if (p == this)
        return;
    auto* d = Designer();
    // Switching from an object with a different property set hides the property page. Unless this
    // object is a project, a designer object or sits in a grid-like host, its container and list
    // also become the current place for new objects.
    if (p && p->PropertySet != PropertySet) {
        if (d)
            d->HidePropertyPage();
        const Int32 code = KindInfo.Code;
        const Int32 hostCode = Host ? Host->KindInfo.Code : 0;
        const bool inGrid = hostCode == kcGrid || hostCode == kcSTTabelle || hostCode == kcDBGrid || hostCode == kcReport;
        if (code != kcProject && !IsDesignerObject() && !inGrid) {
            CurrentParent = ContainerObject();
            if (OwnerList)
                CurrentList = OwnerList;
        }
        if (p->KindInfo.Code == kcDBForm && code != kcProject && d)
            d->SetFormMoving(false);
    }
    if (d)
        d->EnableObjectMenu(KindInfo.CanCopy);
    // PreviousObject takes the old selection, which may be null.
    PreviousObject = p;
    SelectedObject = this;
    if (ShowHandles && d)
        d->ShowHandles(this);
}

// ---- mouse ----

void TDynPanel::MouseDownLeft(int x, int y, QPoint screen)
{
    if (!Locked()) {
        // A press on a resize edge starts sizing. Elsewhere, only docking codes 4, 5 and 7, whose
        // docked bounds keep the current left, top or both, start a move. Selection follows in
        // every case, locked objects included.
        if (HitResizeEdge(x, y)) {
            BeginDragSize(x, y, screen); // the size changes when the button comes up
        } else if (Docking == 4 || Docking == 5 || Docking == 7) {
            // Taking hold of a centred object ends its centring: that is part of the move.
            if (Centered)
                BeginDragChange(Texts(581)); // "Move"
            BeginDragMove(x, y);
        }
    }
    SelectOnClick();
}

void TDynPanel::BeginDragChange(const QString& action)
{
    // One change at a time: a second begin in the same drag, or any begin for a designer object,
    // does nothing. dragChange_ is set only when a designer exists to receive ChangeBegins.
    if (dragChange_ || IsDesignerObject())
        return;
    if (auto* d = Designer()) {
        dragChange_ = true;
        d->ChangeBegins(this, action);
    }
}

void TDynPanel::EndDragChange()
{
    if (!dragChange_)
        return;
    // The flag is cleared before ChangeEnds, so a second call, such as the destructor's, does
    // nothing.
    dragChange_ = false;
    if (auto* d = Designer())
        d->ChangeEnds();
}

void TDynPanel::MouseMoved(int x, int y, QPoint screen, Qt::MouseButtons)
{
    // Only the selected, unlocked object follows the mouse.
    if (Locked() || SelectedObject != this)
        return;
    if (Resizing) {
        DragSizeTo(x, y, screen);
    } else if (Moving) {
        // A click that does not move the object is no change.
        if (x != DragStartX || y != DragStartY)
            BeginDragChange(Texts(581)); // "Move"
        DragMoveTo(x, y);
    } else {
        UpdateHoverCursor(x, y);
    }
}

void TDynPanel::MouseUpLeft(int, int, QPoint)
{
    // The drag kind is read before the flags are cleared. A resize becomes a designer change only
    // on release, so it is one change however many moves it took. Modified is set only when
    // position or size really differs from the start values.
    const bool moved = Moving, sized = Resizing;
    if (Moving) {
        EndDragMove();
    } else if (Resizing) {
        BeginDragChange(Texts(582)); // "Resize"
        EndDragSize();
    }
    Moving = Resizing = false;
    // An object moved or sized with the mouse is a change to save like a typed one.
    if (!IsDesignerObject()
        && ((moved && (Left() != StartLeft || Top() != StartTop))
            || (sized && (Width() != StartWidth || Height() != StartHeight))))
        Modified = true;
    EndDragChange();
}

void TDynPanel::MouseDownRight(int, int, QPoint screen)
{
    // No context menu opens when everything is locked or for an object of kind kcDBGrid.
    if (AllLocked || KindInfo.Code == kcDBGrid)
        return;
    SelectOnClick();
    if (auto* d = Designer())
        d->PopupContextMenu(screen);
}

void TDynPanel::BeginDragMove(int x, int y)
{
    BeginMove(x, y);
    // A kcDBForm tells the designer it is moving; EndDragMove clears this again.
    if (KindInfo.Code == kcDBForm)
        if (auto* d = Designer())
            d->SetFormMoving(true);
}

void TDynPanel::DragMoveTo(int x, int y)
{
    MoveTo(x, y);
    if (Interaction & ibReport)
        if (auto* d = Designer())
            d->ReportPosition(Left(), Top(), Width(), Height());
}

void TDynPanel::EndDragMove()
{
    // EndMove clears Moving: whether a move ended is known before it runs. A docked object
    // goes back onto its dock.
    const bool moved = Moving;
    EndMove();
    if (moved)
        AlignAndPaint();
    if (auto* d = Designer()) {
        d->SetFormMoving(false);
        if (Interaction & ibReport)
            d->ReportPosition(Left(), Top(), Width(), Height());
    }
    if (Transparent)
        UpdateLayout();
    Moving = false;
}

namespace {
TBImage* SurfaceOf(QWidget* w)
{
    // The rubber band goes on the container's surface, or nowhere when the container is not a
    // TDYNSimpelPanel.
    auto* p = dynamic_cast<TDYNSimpelPanel*>(w);
    return p ? p->Background : nullptr;
}
} // namespace

void TDynPanel::BeginDragSize(int, int, QPoint screen)
{
    // The start values are kept for the comparisons on release, and the rubber band starts as the
    // current bounds in the container's coordinates.
    Resizing = true;
    StartLeft = Left();
    StartTop = Top();
    StartWidth = Width();
    StartHeight = Height();
    LastScreenX = screen.x();
    LastScreenY = screen.y();
    RubberWidth = Width();
    RubberHeight = Height();
    DrawRect.Left = Left();
    DrawRect.Top = Top();
    DrawRect.Right = Left() + Width();
    DrawRect.Bottom = Top() + Height();
    if (TBImage* s = SurfaceOf(Container))
        s->SetRubberBand(QRect(DrawRect.Left, DrawRect.Top, RubberWidth, RubberHeight));
}

void TDynPanel::DragSizeTo(int, int, QPoint screen)
{
    // The band grows by screen-position deltas, on an axis only when the press hit that edge and
    // Interaction allows it, and only to the right and bottom. Example: rubber width 100, last
    // screen x 500 and mouse at 512 give 112.
    if (OnWidthEdge && (Interaction & ibSizeWidth))
        RubberWidth += screen.x() - LastScreenX;
    if (OnHeightEdge && (Interaction & ibSizeHeight))
        RubberHeight += screen.y() - LastScreenY;
    DrawRect.Right = DrawRect.Left + RubberWidth;
    DrawRect.Bottom = DrawRect.Top + RubberHeight;
    if (TBImage* s = SurfaceOf(Container))
        s->SetRubberBand(QRect(DrawRect.Left, DrawRect.Top, RubberWidth, RubberHeight));
    LastScreenX = screen.x();
    LastScreenY = screen.y();
    if (Interaction & ibReport)
        if (auto* d = Designer())
            d->ReportPosition(Left(), Top(), RubberWidth, RubberHeight);
}

void TDynPanel::EndDragSize()
{
    if (TBImage* s = SurfaceOf(Container))
        s->SetRubberBand(std::nullopt);
    if (Container) {
        // The size is clipped to the container and kept at least 1. With snapping on and GridStep
        // 8, a width of 37 becomes 32 and a width of 5 becomes 8.
        RubberWidth = std::min(RubberWidth, Container->width());
        RubberHeight = std::min(RubberHeight, Container->height());
    }
    RubberWidth = std::max(RubberWidth, 1);
    RubberHeight = std::max(RubberHeight, 1);
    int w = RubberWidth, h = RubberHeight;
    WidthChanged = w != StartWidth;
    HeightChanged = h != StartHeight;
    if (!IsDesignerObject()) {
        const int g = GridStep;
        if (g > 0 && (WidthChanged || HeightChanged) && (Interaction & ibSnap) && SnapToGrid) {
            if (Interaction & ibSizeWidth)
                w = std::max(g, w / g * g);
            if (Interaction & ibSizeHeight)
                h = std::max(g, h / g * g);
        }
    }
    resize(w, h);
    // Any docking code other than 0 re-docks at once.
    if (Docking != 0)
        AlignAndPaint();
    setCursor(SavedCursor);
    Resizing = false;
    if (KeepAspect)
        SetHeight(2 * BorderPixels + RoundHalfEven((Width() - 2 * BorderPixels) * AspectRatio));
    // The container repaints and this object lays out again only when the final size differs from
    // the start.
    if (Width() != StartWidth || Height() != StartHeight) {
        if (TDynPanel* c = ContainerObject())
            c->Repaint();
        UpdateLayout();
        if (auto* d = Designer()) {
            d->RefreshDesigner();
            if (Interaction & ibReport)
                d->ReportPosition(Left(), Top(), Width(), Height());
        }
    }
}
