#pragma once
// TBarcode: a one-dimensional barcode drawn onto a TCanvas as vector rectangles and text, encoded
// by libzint. The symbology is chosen by its index in the designer's type list (TypeNames); the
// stored index is that list index. TLBarCode is the component a barcode object owns: a TBarcode
// with the object's start values.
//
// Geometry: Left, Top, Width and Height are device pixels of the canvas drawn on (the object
// places them for each paint). Modul, the narrow bar width, is in logical pixels and is multiplied
// by ScaleY (1 on screen, printer dots per screen pixel when printing), as are the gaps between
// bars and texts. The bars start at Left; BarcodeWidth() tells how wide they are.
//
// A value the symbology cannot encode (letters in EAN-13, a wrong length, a wrong check digit)
// leaves the component in an error state: Valid() is false, ErrorText() says why (libzint's own
// text where libzint refused it) and Paint draws an error mark instead of bars.
#include "platform/Color.h"
#include "platform/Component.h"
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class TCanvas;
class QPainter;

// The symbologies in the order of the designer's type list.
enum TBarcodeType : int {
    bcCode_2_5_interleaved = 0,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcCodeMSI,
    bcCodePostNet,
    bcCodeCodabar,
    bcCodeEAN8,
    bcCodeEAN13,
    bcCodeUPC_A,
    bcCodeUPC_E0,
    bcCodeUPC_E1,
    bcCodeUPC_Supp2,
    bcCodeUPC_Supp5,
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C,
    bcTypeCount
};

// What is written beside the bars: nothing, the code, the symbology name, or both.
enum TBarcodeShowText : int { bNone = 0, bCode, bTyp, bBoth };

// The kind of optional check digit: none, or the symbology's own (modulo 10 where it has a choice).
enum TBarcodeCheckSumMethod : int { csmNone = 0, csmModulo10 };

class TBarcode : public TComponent {
public:
    explicit TBarcode(TComponent* owner = nullptr);
    ~TBarcode() override;

    // The names of the type list; a stored Typ is an index into it.
    static const QStringList& TypeNames();

    // The data to encode. Codabar data without start and stop characters gets "A" and "B".
    // EAN and UPC data may carry a two- or five-digit add-on after a "+". GS1-128 data is written
    // with its application identifiers in brackets or parentheses: "(01)09501101530003".
    const QString& Text() const { return text_; }
    void SetText(const QString& text);

    int Typ() const { return typ_; }
    bool SetTyp(int typ); // an index outside the list is refused

    int ShowText() const { return showText_; }
    bool SetShowText(int showText); // 0 to 3, others refused

    // An optional check digit is added where the symbology has one (2 of 5, Code 39, Codabar,
    // MSI) while Checksum is on and CheckSumMethod is not csmNone. Symbologies whose check digits
    // are part of the symbol (Code 128, Code 93, EAN, UPC, PostNet, GS1-128) always carry them.
    bool Checksum() const { return checksum_; }
    void SetChecksum(bool on);
    int CheckSumMethod() const { return checkSumMethod_; }
    bool SetCheckSumMethod(int method); // 0 or 1, others refused

    // Degrees, counter-clockwise; the symbol turns about its centre.
    double Angle() const { return angle_; }
    bool SetAngle(double degrees); // a value that is not finite is refused

    // The narrow bar width in logical pixels: 0 and negative values are refused, values above
    // MaxModul are brought down to it.
    static constexpr int MaxModul = 50;
    int Modul() const { return modul_; }
    bool SetModul(int modul);

    // The wide-to-narrow ratio of the symbologies that have wide bars (2 of 5, Code 39, Codabar,
    // MSI): 0, negative and non-finite values are refused, others are held between 2 and 3.
    static constexpr double MinRatio = 2.0;
    static constexpr double MaxRatio = 3.0;
    double Ratio() const { return ratio_; }
    bool SetRatio(double ratio);

    TColor Color = clWhite;    // spaces and background
    TColor ColorBar = clBlack; // bars

    int Left = 0;
    int Top = 0;
    int Width = 0;  // the width the owner placed the component in; the error mark fills it
    int Height = 0; // bars and texts together
    double ScaleY() const { return scaleY_; }
    bool SetScaleY(double scale); // 0, negative and non-finite values are refused

    // The state of the encoding of the current settings.
    bool Valid() const;
    QString ErrorText() const;
    // The code as printed under the bars, with the check digits libzint added.
    QString CodeText() const;

    // The width of the bars and their texts in logical pixels (at ScaleY 1) for the current
    // settings; 0 in the error state.
    int BarcodeWidth() const;
    // The device rectangle Paint covers with the current placement, angle and scale.
    QRect PaintedRect() const;

    // Draws the barcode (or the error mark) onto the canvas, in the canvas's font.
    void Paint(TCanvas& canvas) const;

private:
    struct Bar {
        double x, y, width, height; // in modules
    };
    struct Caption {
        QString text;
        double x, y, width; // in modules; y is the baseline
        int halign;         // 0 centre, 1 left, 2 right
    };
    struct Encoding {
        bool valid = false;
        QString error;
        QString code;
        std::vector<Bar> bars;
        std::vector<Caption> captions;
        double width = 0;                // in modules
        double barTop = 0, barBottom = 0; // the common bar extent, in modules
        std::vector<double> edges;       // module boundary -> mapped position, for wide-bar codes
    };

    void Encode() const;
    const Encoding& Current() const;
    double MapX(double x) const; // module position -> position in narrow-bar widths
    double MappedWidth() const;
    QRectF SymbolRect() const;
    void PaintError(QPainter& p) const;

    QString text_;
    int typ_ = bcCode_2_5_interleaved;
    int showText_ = bNone;
    bool checksum_ = false;
    int checkSumMethod_ = csmModulo10;
    double angle_ = 0;
    int modul_ = 1;
    double ratio_ = MinRatio;
    double scaleY_ = 1.0;
    mutable Encoding encoding_;
    mutable bool dirty_ = true;
};

// The barcode component of a barcode object: "1234567890" in the first symbology of the list,
// with the code and the symbology name written beside the bars.
class TLBarCode : public TBarcode {
public:
    explicit TLBarCode(TComponent* owner = nullptr);
};
