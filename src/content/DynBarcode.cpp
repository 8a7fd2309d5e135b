// The barcode object: its component's settings as property rows, the code from the data, the
// placement of the component inside the border for every canvas, and its record.
#include "content/DynBarcode.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/KindRegistry.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStream.h"
#include "platform/Printer.h"
#include "platform/db/DataSet.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <cmath>
#include <numbers>

namespace {
// |cos| and |sin| of an angle in degrees, exact for the quarter turns.
void TurnFactors(double degrees, double& c, double& s)
{
    const double turn = std::fmod(std::fabs(degrees), 180.0);
    if (turn == 0) {
        c = 1;
        s = 0;
    } else if (turn == 90) {
        c = 0;
        s = 1;
    } else {
        c = std::fabs(std::cos(turn * std::numbers::pi / 180));
        s = std::fabs(std::sin(turn * std::numbers::pi / 180));
    }
}

bool Upright(double degrees)
{
    return std::fmod(degrees, 360.0) == 0;
}
} // namespace

TDynBarCode::TDynBarCode(TComponent* owner, QWidget* parent)
    : TDynDBSum(owner, parent, nullptr, sfBarcode), barCode_(std::make_unique<TLBarCode>(this))
{
    KindInfo = KindByCode(kcBarCode);
    SetCaption(QString());
    SetText(QString());
    // A white border of 2 keeps a quiet zone around the bars.
    BorderColor = BorderFrame->Color = clWhite;
    RebuildName();
    SetHint(Name);
    ApplyFunctionRows();
    // At least as wide as the bars with the border on both sides.
    UpdateLayout();
}

TDynBarCode::~TDynBarCode() = default;

// ---- the property rows ----

void TDynBarCode::SetBarcodeText(const QString& text)
{
    barCode_->SetText(text);
    UpdateLayout();
}

bool TDynBarCode::SetTyp(int typ)
{
    if (!barCode_->SetTyp(typ))
        return false;
    UpdateLayout();
    return true;
}

bool TDynBarCode::SetShowText(int showText)
{
    if (!barCode_->SetShowText(showText))
        return false;
    UpdateLayout();
    return true;
}

void TDynBarCode::ToggleChecksum()
{
    barCode_->SetChecksum(!barCode_->Checksum());
    UpdateLayout();
}

bool TDynBarCode::SetCheckSumMethod(int method)
{
    if (!barCode_->SetCheckSumMethod(method))
        return false;
    UpdateLayout();
    return true;
}

bool TDynBarCode::SetAngle(double degrees)
{
    if (!barCode_->SetAngle(degrees))
        return false;
    UpdateLayout();
    return true;
}

bool TDynBarCode::SetModul(int modul)
{
    if (!barCode_->SetModul(modul))
        return false;
    UpdateLayout();
    return true;
}

bool TDynBarCode::SetRatio(double ratio)
{
    if (!barCode_->SetRatio(ratio))
        return false;
    UpdateLayout();
    return true;
}

// ---- the code from the data ----

void TDynBarCode::DataChanged()
{
    TDynDBSum::DataChanged();
    if (HasBinding()) {
        QString code;
        if (NumericBound) {
            code = QString::number(Result().ToInteger());
        } else {
            // A field that is no number is encoded as its text, where the symbology allows it.
            try {
                code = DataField->AsString();
            } catch (...) {
                code.clear();
            }
        }
        barCode_->SetText(code);
    }
    // The component writes the code; the label's own text stays empty.
    if (!Text().isEmpty())
        SetText(QString());
}

// ---- layout ----

void TDynBarCode::UpdateLayout()
{
    if (!Loading && barCode_ && barCode_->Valid()) {
        // The bars, turned by the angle, fit inside the border.
        double c = 1, s = 0;
        TurnFactors(barCode_->Angle(), c, s);
        const double bars = barCode_->BarcodeWidth();
        const Int32 width = Int32(std::ceil(bars * c - 1e-9)) + 2 * BorderWidth;
        const Int32 height = Int32(std::ceil(bars * s - 1e-9)) + 2 * BorderWidth;
        if (pwidth < width) {
            pwidth = width;
            SetWidth(ToPixels(pwidth));
        }
        if (pheight < height) {
            pheight = height;
            SetHeight(ToPixels(pheight));
        }
    }
    TDynDBSum::UpdateLayout();
    // The common layout stores the border frame's logical size before it takes the new pixel
    // size; pages and the printer place the bars by the logical one.
    if (!Loading)
        BorderFrame->StoreLogical();
    if (SelectedObject == this && !Loading)
        if (auto* d = Designer())
            d->RefreshDesigner();
}

void TDynBarCode::Activate()
{
    // A barcode holds no objects: selecting it leaves the target of new objects as it is.
    SelectedObject = this;
}

void TDynBarCode::RebuildName()
{
    TDynDBSum::RebuildName(); // brings the number up to date
    Name = KindInfo.Name + NumberText;
}

void TDynBarCode::ApplyFunctionRows()
{
    TPropertySet s = PropertySets::Barcode();
    if (InReportTable) {
        // Inside a report table the table's data source serves.
        for (int row : {85, 88, 90})
            s.reset(size_t(row));
    }
    PropertySet = s;
    CollectPropertyRows();
}

// ---- painting ----

void TDynBarCode::Place(const TRect& area, double scale)
{
    TLBarCode& b = *barCode_;
    b.SetScaleY(scale);
    b.Width = area.Width();
    if (!b.Valid()) {
        // The error mark fills the area.
        b.Left = area.Left;
        b.Top = area.Top;
        b.Height = area.Height();
        return;
    }
    double c = 1, s = 0;
    TurnFactors(b.Angle(), c, s);
    double bars = b.BarcodeWidth() * scale;
    // Data wider than the object (a longer code on another record) is drawn narrower, so that
    // no bar is cut off.
    double fit = 1;
    if (bars * c > area.Width())
        fit = std::min(fit, area.Width() / (bars * c));
    if (bars * s > area.Height())
        fit = std::min(fit, area.Height() / (bars * s));
    if (fit < 1 && fit > 0) {
        b.SetScaleY(scale * fit);
        bars *= fit;
    }
    if (Upright(b.Angle())) {
        b.Left = area.Left;
        b.Top = area.Top;
        b.Height = area.Height();
        return;
    }
    // Turned: the bars as high as the area allows, centred in it.
    double h = 1e9;
    if (s > 0)
        h = std::min(h, (area.Width() - bars * c) / s);
    if (c > 0)
        h = std::min(h, (area.Height() - bars * s) / c);
    b.Height = std::max(1, int(std::floor(h + 1e-9)));
    b.Left = int(std::lround(area.Left + (area.Width() - bars) / 2.0));
    b.Top = int(std::lround(area.Top + (area.Height() - b.Height) / 2.0));
}

void TDynBarCode::DrawBarcode(TCanvas& canvas, double scale)
{
    TLBarCode& b = *barCode_;
    const int left = b.Left, top = b.Top, width = b.Width, height = b.Height;
    const double scaleY = b.ScaleY();
    const TFont font = canvas.Font;
    canvas.Font = Font();
    const bool ownSurface = IsOwnSurface(canvas);
    if (!ownSurface) {
        // Pages take the logical font size; the bars stay inside the object.
        canvas.Font.SetSize(LogicalFontSize);
        canvas.SetClipRect(PaintRect);
    }
    Place(InnerRect, scale);
    lastPainted_ = b.PaintedRect();
    b.Paint(canvas);
    if (!ownSurface)
        canvas.ClearClip();
    canvas.Font = font;
    b.Left = left;
    b.Top = top;
    b.Width = width;
    b.Height = height;
    b.SetScaleY(scaleY);
}

void TDynBarCode::Repaint()
{
    TDynDBSum::Repaint();
    DrawBarcode(Background->Canvas(), ZoomFactor > 0 ? ZoomFactor : 1.0);
    Background->Present();
}

void TDynBarCode::PaintTo(TCanvas& canvas)
{
    TDynDBSum::PaintTo(canvas);
    const bool ownSurface = IsOwnSurface(canvas);
    DrawBarcode(canvas, ownSurface ? (ZoomFactor > 0 ? ZoomFactor : 1.0) : ScaleY);
    if (canvas.IsPrinter() && !barCode_->Valid())
        ReportPrintError();
    if (ownSurface)
        Background->Present();
}

void TDynBarCode::ReportPrintError()
{
    // Once per printed document, however many pages show the object.
    const int document = TPrinter::Get().DocumentNumber();
    if (document == reportedDocument_)
        return;
    reportedDocument_ = document;
    TDialogs::Get().MessageDlg(Texts(119) + u' ' + Texts(152) + QStringLiteral(": ") + Name + QStringLiteral(" - ")
                                   + barCode_->ErrorText(),
                               TMsgDlgType::Warning, mbOK);
}

// ---- record ----

void TDynBarCode::SaveToStream()
{
    TDynDBSum::SaveToStream();
    const TLBarCode& b = *barCode_;
    WriteText(Stream(), b.Text());
    WriteFieldValue<Int32>(b.Modul());
    WriteFieldValue<double>(b.Ratio());
    const quint8 settings[4] = {quint8(b.Typ()), quint8(b.Checksum() ? 1 : 0), quint8(b.ShowText()), 0};
    WriteField(settings, 4);
    WriteFieldBool(b.Checksum());
    WriteFieldValue<double>(b.Angle());
    WriteFieldValue<Int32>(b.Color);
    WriteFieldValue<Int32>(b.ColorBar);
    const quint8 method[4] = {quint8(b.CheckSumMethod()), 0, 0, 0};
    WriteField(method, 4);
    const quint8 showText[4] = {quint8(b.ShowText()), 0, 0, 0};
    WriteField(showText, 4);
    WriteFieldBool(NumericBound);
}

void TDynBarCode::LoadFromStream()
{
    TDynDBSum::LoadFromStream();
    TMemoryStream& s = Stream();
    TLBarCode& b = *barCode_;
    // A record of an older, shorter layout ends early: what it lacks keeps its start value, and
    // a value the component refuses keeps it too.
    if (RecordStart == RecordEnd || s.Position() + 4 <= RecordEnd)
        b.SetText(ReadText(s));
    Int32 modul = b.Modul();
    ReadFieldValue(modul);
    b.SetModul(modul);
    double ratio = b.Ratio();
    ReadFieldValue(ratio);
    b.SetRatio(ratio);
    quint8 settings[4] = {quint8(b.Typ()), quint8(b.Checksum() ? 1 : 0), quint8(b.ShowText()), 0};
    ReadField(settings, 4);
    b.SetTyp(settings[0]);
    b.SetChecksum(settings[1] != 0);
    b.SetShowText(settings[2]);
    bool checksum = b.Checksum();
    ReadFieldBool(checksum);
    b.SetChecksum(checksum);
    double angle = b.Angle();
    ReadFieldValue(angle);
    b.SetAngle(angle);
    ReadFieldValue(b.Color);
    ReadFieldValue(b.ColorBar);
    quint8 method[4] = {quint8(b.CheckSumMethod()), 0, 0, 0};
    ReadField(method, 4);
    b.SetCheckSumMethod(method[0]);
    quint8 showText[4] = {quint8(b.ShowText()), 0, 0, 0};
    ReadField(showText, 4);
    b.SetShowText(showText[0]);
    // The flag counts only while no field is bound; a bound field tells it afresh.
    bool numeric = NumericBound;
    ReadFieldBool(numeric);
    if (!DataField)
        NumericBound = numeric;
    ApplyFunctionRows();
    DataEvent(0, 10);
    DataChanged();
}

namespace {
// The barcode's record is closed after its own fields.
const TKindRegistrar BarcodeKind(PanelKind<TDynBarCode>(
    kcBarCode,
    [](TDynBarCode& o) {
        o.SaveToStream();
        o.CloseRecord();
    },
    [](TDynBarCode& o) { o.LoadFromStream(); }));
} // namespace
