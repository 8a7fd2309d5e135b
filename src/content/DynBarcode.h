#pragma once
// TDynBarCode: the barcode object. A sum field with the function "Barcode" that owns a barcode
// component (TLBarCode) and draws it inside its border on its own surface, on preview pages and
// on the printer, always as vectors.
//
// The code it shows is the component's text: typed on the "Text" row, or, while a data field is
// bound, the field's value: a numeric field gives the computed value (with formula and percent, as
// a data field computes it) brought to the nearest integer, halves to even; any other field gives
// its text. A code the symbology cannot encode paints the component's error mark; printing it
// says so once per document, naming the object and passing the encoder's text on.
#include "platform/Barcode.h"
#include "report/DynDBSum.h"
#include <memory>

class TDynBarCode : public TDynDBSum {
    Q_OBJECT
public:
    TDynBarCode(TComponent* owner, QWidget* parent);
    ~TDynBarCode() override;

    // The owned component; its position is set for each paint.
    TLBarCode& BarCode() { return *barCode_; }
    const TLBarCode& BarCode() const { return *barCode_; }

    // ---- the property rows; a value the component refuses changes nothing and gives false ----
    void SetBarcodeText(const QString& text);
    bool SetTyp(int typ);
    bool SetShowText(int showText);
    void ToggleChecksum();
    bool SetCheckSumMethod(int method);
    bool SetAngle(double degrees);
    bool SetModul(int modul);
    bool SetRatio(double ratio);

    // The device rectangle the component took in the last paint.
    QRect LastPaintedRect() const { return lastPainted_; }

    // ---- the common protocol ----
    bool OffersBarcode() const override { return true; }
    void DataChanged() override;
    void UpdateLayout() override;
    void Activate() override;
    void RebuildName() override;
    void Repaint() override;
    void PaintTo(TCanvas& canvas) override;
    // The sum field's record, then the component's settings (with the padding bytes of their
    // stored layout) and the numeric-bound flag; the complete save routine closes the record.
    void SaveToStream() override;
    void LoadFromStream() override;

protected:
    void ApplyFunctionRows() override;

private:
    // Places the component inside the border (scale: device pixels per logical pixel) and draws it.
    void DrawBarcode(TCanvas& canvas, double scale);
    void Place(const TRect& area, double scale);
    void ReportPrintError();

    std::unique_ptr<TLBarCode> barCode_;
    QRect lastPainted_;
    int reportedDocument_ = 0; // the printer document whose error was reported
};
