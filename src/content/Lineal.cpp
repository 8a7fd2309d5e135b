/*
 * Design rulers: a horizontal and a vertical TLineal, paired through Partner, lie along the top
 * and left of the form's parent, the form is moved past them, and each draws a millimetre scale
 * into its TBImage at the current zoom. The horizontal ruler's ticks are shifted by the vertical
 * ruler's width so that its zero lines up with the form's left edge. Red marker panels show the
 * mouse position through ShowPosition. ShowRulers creates or reparents the pair and lays
 * everything out; FreeRulers deletes them and puts the form back at the origin.
 */
#include "content/Lineal.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/DynDBForm.h"
#include "objects/RScrollBox.h"
#include "shell/Variable.h"
#include <QFontMetrics>

namespace {
TPanel* NewMarker(TLineal* ruler, int left, int top, int width, int height, const QString& caption)
{
    auto* m = new TPanel(ruler, ruler);
    m->BevelInner = m->BevelOuter = TBevelCut::bvNone;
    m->BevelWidth = 1;
    m->SetColor(clRed);
    m->SetCaption(caption);
    m->SetBounds(left, top, width, height);
    // Markers let mouse events through to the ruler beneath them.
    m->setAttribute(Qt::WA_TransparentForMouseEvents);
    m->show();
    return m;
}
} // namespace

TLineal::TLineal(TComponent* owner, QWidget* parent) : TPanel(owner, parent)
{
    hide();
    BevelInner = BevelOuter = TBevelCut::bvNone;
    BevelWidth = 1;
    BorderStyle = TBorderStyle::bsNone;
    SetCaption(QString());
    ScaleImage = new TBImage(this);
    ScaleImage->show();
    // The horizontal ruler's marker is a 1-pixel vertical line, the vertical ruler's a 1-pixel
    // horizontal one.
    XMarker = NewMarker(this, 100, 2, 1, 16, QStringLiteral(" "));
    YMarker = NewMarker(this, 4, 20, 16, 1, QString());
}

TLineal::~TLineal()
{
    // A ruler that goes with the page it lies on leaves no trace in the designer.
    if (auto* d = Designer())
        d->AidDestroyed(this);
}

void TLineal::SetOrientation(quint8 orientation)
{
    Orientation = orientation;
    // Orientation 0 is horizontal; any other value is vertical.
    Thickness = orientation == 0 ? HorizontalThickness : VerticalThickness;
}

int TLineal::PartnerWidth() const
{
    return Partner ? Partner->Width() : 0;
}

int TLineal::PartnerHeight() const
{
    return Partner ? Partner->Height() : 0;
}

void TLineal::FitToForm()
{
    const TDynDBForm* form = CurrentForm;
    if (!form)
        return;
    // The horizontal ruler spans the form plus the partner's width at y 0; the vertical one starts
    // below the partner.
    if (Orientation == 0)
        SetBounds(Left(), 0, form->Width() + PartnerWidth(), Thickness);
    else
        SetBounds(Left(), PartnerHeight(), Thickness, form->Height());
}

// Millimetre n in pixels, rounded half to even: 4 pixels per mm at zoom 1.5 puts tick 10 at 60, or
// at 80 behind a 20-pixel partner.
int TLineal::TickPosition(int n) const
{
    if (Orientation == 0)
        return RoundHalfEven(n * PixelsPerMmX * ZoomFactor) + PartnerWidth();
    return RoundHalfEven(n * PixelsPerMmY * ZoomFactor);
}

void TLineal::DrawScale()
{
    FitToForm();
    if (ZoomFactor <= 0.3) {
        // Too small for a scale: the background only.
        ScaleImage->EnsureSize(Width(), Height());
        TCanvas& c = ScaleImage->Canvas();
        c.Brush = TBrush{Color(), bsSolid};
        c.FillRect(ClientRect());
        ScaleImage->Present();
        return;
    }
    // The scale image is made anew for each drawing; the new one is lowered beneath the markers.
    delete ScaleImage;
    ScaleImage = new TBImage(this);
    ScaleImage->EnsureSize(Width(), Height());
    ScaleImage->lower(); // the markers stay in front of the scale
    ScaleImage->show();

    // Below zoom 1 ticks fall every 2 mm; numbers show only above zoom 0.5, so from 0.3 to 0.5
    // there are ticks without numbers.
    const int step = ZoomFactor >= 1.0 ? 1 : 2;
    const bool numbers = ZoomFactor > 0.5;
    const int formWidth = CurrentForm ? CurrentForm->Width() : 0;
    const int formHeight = CurrentForm ? CurrentForm->Height() : 0;
    TCanvas& c = ScaleImage->Canvas();
    c.Pen = TPen{clBlack, 1, psSolid, TPenMode::pmCopy};
    c.Brush = TBrush{Color(), bsSolid};
    c.FillRect(ClientRect());
    c.Font.Name = QStringLiteral("SmalFont");
    c.Font.Color = clBlack;
    c.Font.SetSize(6);
    const int h = Height(), w = Width();
    if (Orientation == 0) {
        // Numbers are centred on their tick by the width the ruler's own font gives them.
        const QFontMetrics panelMetrics(Font().ToQFont());
        const int y0 = h - 8;
        const int end = formWidth + PartnerWidth();
        // Ticks start at the partner's width and stop before the form's width plus the partner's.
        for (int n = 0, x = TickPosition(0); x < end; n += step, x = TickPosition(n)) {
            // Every 5th millimetre (with step 2, every 10th) gets a long black tick and its
            // number; the others a short silver tick.
            if (n % 5 != 0) {
                c.Pen.Color = clSilver;
                c.MoveTo(x, y0 + 2);
                c.LineTo(x, h);
            } else {
                c.Pen.Color = clBlack;
                c.MoveTo(x, y0);
                c.LineTo(x, h);
                if (numbers) {
                    const QString text = QString::number(n);
                    c.TextOut(x - panelMetrics.horizontalAdvance(text) / 2, y0 - 8, text);
                }
            }
        }
    } else {
        const int x0 = w - 8;
        for (int n = 0, y = 0; y < formHeight; n += step, y = TickPosition(n)) {
            // Millimetre 0 on the vertical ruler gets a short tick and no number.
            if (n % 5 != 0 || n == 0) {
                c.MoveTo(x0 + 6, y);
                c.LineTo(w, y);
            } else {
                c.Pen.Color = clBlack;
                c.MoveTo(x0, y);
                c.LineTo(w, y);
                if (numbers)
                    c.TextOut(x0 - 12, y - 6, QString::number(n));
            }
        }
    }
    ScaleImage->Present();
}

void TLineal::ShowPosition(int x, int y)
{
    // The x marker is shifted by the partner's width like the ticks; the y marker is used as
    // given.
    if (Orientation == 0)
        XMarker->move(x + PartnerWidth(), XMarker->y());
    else
        YMarker->move(YMarker->x(), y);
}

void TLineal::ShowRulers(std::array<TLineal*, 2>& rulers, TComponent* owner, TDynForm* form)
{
    if (!form)
        return;
    // The rulers sit in the form's parent, beside the form rather than on it.
    QWidget* place = form->parentWidget();
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the horizontal ruler and 1 the vertical; existing rulers are reused, moved to
        // the new parent if needed.
        if (!rulers[size_t(i)])
            rulers[size_t(i)] = new TLineal(owner, place);
        else if (rulers[size_t(i)]->parentWidget() != place)
            rulers[size_t(i)]->SetParent(place);
        rulers[size_t(i)]->SetOrientation(quint8(i));
    }
    TLineal* horizontal = rulers[0];
    TLineal* vertical = rulers[1];
    horizontal->Partner = vertical;
    vertical->Partner = horizontal;
    horizontal->SetBounds(0, 0, form->Width(), HorizontalThickness);
    // The vertical ruler starts below the horizontal one.
    vertical->SetBounds(0, horizontal->Height(), VerticalThickness, form->Height());
    // The form moves beside the rulers, and the scroll area makes room for them.
    form->move(vertical->Width(), horizontal->Height());
    if (form->ScrollBox)
        form->ScrollBox->FitSurface(form->Width() + vertical->Width(), form->Height() + horizontal->Height());
    for (TLineal* r : rulers) {
        r->SetColor(DesignerColor);
        r->show();
        r->BringToFront();
        r->DrawScale();
    }
}

void TLineal::FreeRulers(std::array<TLineal*, 2>& rulers, TDynForm* form)
{
    for (TLineal*& r : rulers) {
        delete r;
        r = nullptr;
    }
    if (form) {
        // With the rulers gone the form returns to the origin and the scroll area fits the form
        // alone.
        form->move(0, 0);
        if (form->ScrollBox)
            form->ScrollBox->FitSurface(form->Width(), form->Height());
    }
}

void TLineal::ShowPositionOn(const std::array<TLineal*, 2>& rulers, int x, int y)
{
    for (TLineal* r : rulers)
        if (r)
            r->ShowPosition(x, y);
}

// Adds the positions of the object's ancestors up to the form: left and top are in the parent's
// coordinates, so a parent at (10, 20) in the form gives (left + 10, top + 20). If the form is not
// an ancestor the point comes back unchanged.
QPoint TLineal::PositionOnForm(const QWidget* object, int left, int top, const QWidget* form)
{
    QPoint p(left, top);
    for (const QWidget* w = object ? object->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w == form)
            return p;
        p += w->pos();
    }
    return QPoint(left, top);
}
