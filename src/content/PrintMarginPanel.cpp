/*
 * Paints a margin strip as a rectangle filled with its colour at the form's paint scales, leaving
 * the canvas brush as it found it.
 */
#include "content/PrintMarginPanel.h"
#include "objects/DynForm.h"
#include "platform/Canvas.h"
#include "shell/Variable.h"
#include <cmath>

TDynPrintMarginPanel::TDynPrintMarginPanel(TDynForm* form) : TPageStrip(form), Form(form) {}

void TDynPrintMarginPanel::Paint(TCanvas& canvas)
{
    double sx = Form ? Form->ScaleX : 1.0;
    double sy = Form ? Form->ScaleY : 1.0;
    // The zoom is divided out only when finite and positive: ScaleX 2 at zoom 2 paints at scale 1.
    if (PaintingForOutput && std::isfinite(ZoomFactor) && ZoomFactor > 0.0) {
        sx /= ZoomFactor;
        sy /= ZoomFactor;
    }
    // Each edge is rounded on its own, so the width may differ by a pixel from the scaled width.
    PaintRect = TRect(RoundHalfEven(Left * sx), RoundHalfEven(Top * sy), RoundHalfEven((Left + Width) * sx),
                      RoundHalfEven((Top + Height) * sy));
    const TBrush saved = canvas.Brush;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = StripColor;
    canvas.FillRect(PaintRect);
    canvas.Brush = saved;
}
