// Painting of the common object onto its own surface, a preview page or the printer,
// and its background picture.
#include "objects/BImage.h"
#include "objects/BilderListe.h"
#include "objects/Borderdraw.h"
#include "objects/DYNPanel.h"
#include "objects/DesignerLink.h"
#include "objects/ProjectContext.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "shell/Variable.h"
#include <QFileInfo>
#include <QFontMetrics>

// Null when the container is not a simple panel.
TCanvas* TDynPanel::SurfaceCanvas()
{
    auto* c = dynamic_cast<TDYNSimpelPanel*>(Container);
    return c ? &c->Background->Canvas() : nullptr;
}

// For output, logical geometry is scaled by printer dots per inch over screen pixels per inch: at
// 600 dpi and 96 ppi the scale is 6.25, so a border width of 10 becomes 62.5 and rounds half-even
// to 62. On screen the pixel frames are used unscaled.
void TDynPanel::ComputePaintGeometry(TCanvas& canvas)
{
    if (PaintingForOutput) {
        if (canvas.IsPrinter()) {
            ScaleX = double(TPrinter::Get().DpiX()) / TScreen::PixelsPerInch();
            ScaleY = double(TPrinter::Get().DpiY()) / TScreen::PixelsPerInch();
        } else {
            ScaleX = ScaleY = 1.0;
        }
        PaintCanvas = &canvas;
        if (KindInfo.Code == kcDBForm) {
            PrintOffsetX = PrintOffsetY = 0;
        } else if (TDynPanel* c = ContainerObject()) {
            // Uses the container's PrintOffsetX and PrintOffsetY from its own last
            // ComputePaintGeometry, so the container must be painted first. A database form counts
            // as origin 0. Example: an offset of 10 plus the container's pleft of 40 gives 50.
            PrintOffsetX = c->PrintOffsetX + (c->KindInfo.Code == kcDBForm ? 0 : c->pleft);
            PrintOffsetY = c->PrintOffsetY + (c->KindInfo.Code == kcDBForm ? 0 : c->ptop);
        } else {
            PrintOffsetX = PrintOffsetY = 0;
        }
        const TRect lb = BorderFrame->LogicalRect();
        const Int32 ownLeft = KindInfo.Code == kcDBForm ? 0 : pleft;
        const Int32 ownTop = KindInfo.Code == kcDBForm ? 0 : ptop;
        CanvasBorder.Left = RoundHalfEven((lb.Left + ownLeft + PrintOffsetX) * ScaleX);
        CanvasBorder.Top = RoundHalfEven((lb.Top + ownTop + PrintOffsetY) * ScaleY);
        // Right and bottom come from the scaled width and height rather than from scaling the far
        // edge, so the size does not shift with the position's rounding.
        CanvasBorder.Right = CanvasBorder.Left + RoundHalfEven(ScaleX * BorderFrame->LogicalWidth);
        CanvasBorder.Bottom = CanvasBorder.Top + RoundHalfEven(ScaleY * BorderFrame->LogicalHeight);
        CanvasBorderPixels = RoundHalfEven(ScaleX * BorderWidth);
        CanvasMargins = TRect(RoundHalfEven(MarginLeft * ScaleX), RoundHalfEven(MarginTop * ScaleY),
                              RoundHalfEven(MarginRight * ScaleX), RoundHalfEven(MarginBottom * ScaleY));
        if (Content) {
            CanvasContent.Left = RoundHalfEven(ScaleX * ContentLeft);
            CanvasContent.Top = RoundHalfEven(ScaleY * ContentTop);
            CanvasContent.Right = CanvasContent.Left + RoundHalfEven(ScaleX * ContentWidth);
            CanvasContent.Bottom = CanvasContent.Top + RoundHalfEven(ScaleY * ContentHeight);
        }
    } else {
        if (KindInfo.Code != kcGraphik) {
            // When EnsureSize reports false, the whole buffer is filled with the canvas's current
            // brush.
            if (!Background->EnsureSize(Width(), Height()))
                Background->Canvas().FillRect(TRect(0, 0, Width(), Height()));
        }
        PaintCanvas = &canvas;
        ScaleX = ScaleY = 1.0;
        CanvasBorder = BorderFrame->PixelRect();
        // Translated by Left and Top into the container's coordinates; a transparent paint copies
        // the container's image with this rectangle.
        CanvasContentFrame = ContentFrame->PixelRect().Translated(Left(), Top());
        CanvasBorderPixels = BorderPixels;
        CanvasMargins = TRect(MarginLeftPixels, MarginTopPixels, MarginRightPixels, MarginBottomPixels);
        if (Content)
            CanvasContent = TRect(ContentLeft, ContentTop, ContentLeft + ContentWidth, ContentTop + ContentHeight);
    }
    PaintRect = CanvasBorder;
    // Only a database form sets ClipRect here; every other kind leaves it as it was.
    if (KindInfo.Code == kcDBForm)
        ClipRect = CanvasBorder;
}

void TDynPanel::ClipToContainer(TCanvas& canvas)
{
    // The clip is set only when painting onto another canvas with an object as container; the clip
    // rectangle is the container's PaintRect from its own paint.
    if (KindInfo.Code == kcDBForm || ContainerIsHost() || IsOwnSurface(canvas))
        return;
    canvas.SetClipRect(ContainerObject()->PaintRect);
}

void TDynPanel::PaintPicture(TCanvas& canvas)
{
    if (!Picture || !Picture->IsBitmap())
        return;
    // Only a bitmap is drawn, stretched over FillRect, so it takes the shape of the fill area.
    canvas.StretchDraw(FillRect, Picture->Bitmap);
}

// The order is geometry, border layout (which yields FillRect), background capture, clip, picture
// or fill, border, database-form additions and finally unclip.
void TDynPanel::PaintBody(TCanvas& canvas)
{
    PaintCanvas = &canvas;
    ComputePaintGeometry(canvas);
    // A shape paints itself onto its container's surface.
    if (KindInfo.Code == kcGraphik)
        return;
    // The inner line of a double border is a third of the width once that width is over 2: 9 gives
    // 3, 4 gives 1.33 and rounds to 1.
    InnerBorderPixels = (DoubleBorder && CanvasBorderPixels > 2) ? RoundHalfEven(CanvasBorderPixels / 3.0)
                                                                 : CanvasBorderPixels;
    TBorderDraw border; // a helper for this paint only, owned by nobody
    border.Setup(DoubleBorder, BorderSides);
    FillRect = border.Layout(CanvasBorderPixels, CanvasBorder.Left, CanvasBorder.Top, CanvasBorder.Right,
                             CanvasBorder.Bottom);
    InnerRect = InsetBySides(BorderSides, PaintRect, CanvasBorderPixels);

    const bool ownSurface = IsOwnSurface(canvas);
    // Cleared on each paint, so a capture from an earlier paint is never drawn.
    capturedBackground_ = QImage();
    if (Transparent && ownSurface && PictureFile.isEmpty() && !ContainerIsHost()) {
        // What the container shows under the content frame, to paint it as our background.
        auto* c = dynamic_cast<TDYNSimpelPanel*>(Container);
        // Painting on the container's canvas ends first, so its image can be copied.
        c->Background->Canvas().EndPaint();
        capturedBackground_ = c->Background->Image().copy(CanvasContentFrame.ToQRect());
    }
    ClipToContainer(canvas);

    if (!PictureFile.isEmpty()) {
        if (Picture && ShowContent)
            PaintPicture(canvas);
    } else {
        canvas.Brush.Style = static_cast<TBrushStyle>(BrushStyle);
        const TColor saved = canvas.Brush.Color;
        if (Transparent) {
            if (ownSurface && !ContainerIsHost() && !capturedBackground_.isNull())
                canvas.Draw(FillRect.Left, FillRect.Top, capturedBackground_);
        } else {
            // The fill takes its brush and background colours from FillColorsOf, with black as the
            // second colour. Afterwards the brush keeps the back colour, or when hatched the
            // colour it had before.
            const TFillColors fill = FillColorsOf(BackColor, clBlack, Hatched);
            canvas.Brush.Color = fill.Brush;
            canvas.BackgroundColor = fill.Background;
            canvas.FillRect(FillRect);
            canvas.Brush.Color = Hatched ? saved : BackColor;
            canvas.BackgroundColor = BackColor;
        }
        capturedBackground_ = QImage();
    }
    border.Draw(canvas, BackColor, BorderColor);
    canvas.Brush.Style = bsSolid;
    // Only a database form on its own surface adds its extras.
    if (KindInfo.Code == kcDBForm && ownSurface)
        PaintOwnAdditions(canvas);
    // Only a foreign canvas can carry the clip set by ClipToContainer.
    if (!ownSurface)
        canvas.ClearClip();
}

void TDynPanel::Repaint()
{
    // Paints into the own buffer and shows it; PaintTo shows the buffer only when it was given
    // that same canvas.
    PaintBody(Background->Canvas());
    Background->Present();
}

void TDynPanel::PaintTo(TCanvas& canvas)
{
    PaintBody(canvas);
    if (IsOwnSurface(canvas))
        Background->Present();
}

void TDynPanel::DrawText(const QString& text)
{
    // Needs the canvas set by the last PaintBody and does nothing before that.
    if (text.isEmpty() || !PaintCanvas)
        return;
    TCanvas& c = *PaintCanvas;
    c.Brush.Style = bsClear;
    c.Font = Font();
    if (!IsOwnSurface(c))
        c.Font.SetSize(LogicalFontSize);
    // Text starts 2 pixels inside the content origin and is clipped to PaintRect; the brush and
    // font are restored afterwards.
    c.TextRect(PaintRect, CanvasBorder.Left + CanvasContent.Left + 2, CanvasBorder.Top + CanvasContent.Top + 2, text);
    c.Brush.Style = bsSolid;
    c.Font = Font();
}

void TDynPanel::DrawAlignedText(TCanvas& canvas, const TRect& rect, int brushStyle, int alignment, const TFont& font,
                                const QString& text)
{
    if (text.isEmpty())
        return;
    canvas.Brush.Style = static_cast<TBrushStyle>(brushStyle);
    canvas.Font = font;
    // Centres vertically on the font height's absolute value, because a height can be negative.
    const int y = rect.Top + (rect.Height() - std::abs(font.Height())) / 2;
    int x;
    // Alignment 1 centres, 2 aligns right with a 4-pixel inset, and any other value aligns left
    // with a 2-pixel inset. Example: rect 0 to 100 and text 40 wide, centred, gives x = 50 - 20 =
    // 30.
    if (alignment == 1)
        x = (rect.Left + rect.Right) / 2 - canvas.TextWidth(text) / 2;
    else if (alignment == 2)
        x = rect.Right - canvas.TextWidth(text) - 4;
    else
        x = rect.Left + 2;
    canvas.TextRect(rect, x, y, text);
}

// ---- picture ----

void TDynPanel::ReleasePicture()
{
    // The object lets go of the picture before the use is released. If the project list holds the
    // entry, the list releases the use; otherwise the count is lowered, never below zero.
    TBKImage* p = Picture;
    Picture = nullptr;
    PictureFile.clear();
    if (TBilderList* list = ProjectContext().Pictures; list && list->Contains(p))
        list->ReleaseUse(p);
    else if (p)
        p->UseCount = std::max(0, p->UseCount - 1);
}

// With a picture present it is removed; otherwise an existing file is loaded through the project
// list. A missing file or list changes nothing, but the layout is updated in every case.
void TDynPanel::TogglePicture(const QString& fileName)
{
    if (Picture) {
        ReleasePicture();
        if (auto* d = Designer())
            d->RefillPictureChooser();
    } else if (QFileInfo::exists(fileName)) {
        TBilderList* list = ProjectContext().Pictures;
        TBKImage* entry = list ? list->LoadPicture(fileName) : nullptr;
        if (entry) {
            Picture = entry;
            // Counts this object as a user, which ReleasePicture and the record's index both
            // depend on.
            ++entry->UseCount;
            PictureFile = entry->FileName;
            entry->ShortName = QFileInfo(fileName).fileName();
            if (KindInfo.Code != kcDBForm && entry->Width() > 0 && entry->Height() > 0) {
                AspectRatio = entry->Height() < Width() ? double(entry->Height()) / entry->Width()
                                                         : double(entry->Width()) / entry->Height();
                if (KeepAspect)
                    SetHeight(2 * BorderPixels + RoundHalfEven((Width() - 2 * BorderPixels) * AspectRatio));
            }
        }
    }
    UpdateLayout();
}
