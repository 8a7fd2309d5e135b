/*
 * Connects the barcode's property rows to the barcode object: Value reads a row, while Choose,
 * Click and Commit write through the object's setters. A list row's value is an item index, and
 * Value turns it into a name with QStringList::value, which gives an empty text for an index
 * outside the list. Typed numbers take either decimal separator. The Modul and Ratio rows read the
 * barcode again after setting it, and warn when it did not keep the typed value as it was.
 */
#include "designer/BarcodeRows.h"
#include "content/DynBarcode.h"
#include "designer/PropertyTable.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <cmath>

using namespace Prop;

namespace {
const QStringList& ShowTextNames()
{
    // The position in this list is the barcode's ShowText value.
    static const QStringList names{QStringLiteral("bNone"), QStringLiteral("bCode"), QStringLiteral("bTyp"),
                                   QStringLiteral("bBoth")};
    return names;
}

const QStringList& CheckSumMethodNames()
{
    static const QStringList names{QStringLiteral("None"), QStringLiteral("Modulo10")};
    return names;
}

// A typed number with either decimal separator, a sign and an exponent allowed; false for a
// text that is no number.
bool TypedNumber(const QString& text, double& value)
{
    QString t = text.trimmed();
    const QChar sep = FormatSettings().DecimalSeparator;
    // Both separators become the local one: with ',' as separator "1.5" becomes "1,5", while
    // "1,234.5" becomes "1,234,5" and is not a number.
    t.replace(u',', sep).replace(u'.', sep);
    // Infinite and NaN results count as no number.
    return TryStrToFloat(t, value) && std::isfinite(value);
}

// Says that the row did not take the typed text as it was, with the values it takes.
void Refused(int caption, const QString& typed, const QString& range)
{
    // The message is made of the row's caption, Texts(152), the trimmed typed text and the range
    // in parentheses.
    TDialogs::Get().MessageDlg(Texts(caption) + u' ' + Texts(152) + QStringLiteral(": ") + typed.trimmed()
                                   + QStringLiteral("  (") + range + u')',
                               TMsgDlgType::Warning, mbOK);
}
} // namespace

namespace BarcodeRows {

bool Value(const TDynPanel* object, int row, QString& text, bool& number)
{
    const auto* o = dynamic_cast<const TDynBarCode*>(object);
    if (!o)
        return false;
    const TLBarCode& b = o->BarCode();
    switch (row) {
    case CBarCodetext: text = b.Text(); return true;
    case CBarCodeTextTyp: text = ShowTextNames().value(b.ShowText()); return true;
    case CBarCodeCheck: text = BoolText(b.Checksum()); return true;
    case CBarCodeTyp: text = TBarcode::TypeNames().value(b.Typ()); return true;
    case CBarCodeCheckSumMethode: text = CheckSumMethodNames().value(b.CheckSumMethod()); return true;
    // The numeric rows break out of the switch so that number is set to true; the rows above
    // return with number left as the caller passed it.
    case CBarCodeWinkel: text = FloatToStr(b.Angle()); break;
    case CBarCodeModul: text = QString::number(b.Modul()); break;
    case CBarCodeRatio: text = FloatToStr(b.Ratio()); break;
    default: return false;
    }
    number = true;
    return true;
}

bool Choose(TDynPanel* object, int row, int item)
{
    auto* o = dynamic_cast<TDynBarCode*>(object);
    // A negative item, meaning nothing chosen, changes nothing.
    if (!o || item < 0)
        return false;
    switch (row) {
    case CBarCodeTyp: o->SetTyp(item); return true;
    case CBarCodeTextTyp: o->SetShowText(item); return true;
    case CBarCodeCheckSumMethode: o->SetCheckSumMethod(item); return true;
    default: return false;
    }
}

bool Click(TDynPanel* object, int row)
{
    auto* o = dynamic_cast<TDynBarCode*>(object);
    // Only the checksum row reacts to a click, by flipping the flag.
    if (!o || row != CBarCodeCheck)
        return false;
    o->ToggleChecksum();
    return true;
}

bool Commit(TDynPanel* object, int row, const QString& text)
{
    auto* o = dynamic_cast<TDynBarCode*>(object);
    if (!o)
        return false;
    double v = 0;
    switch (row) {
    case CBarCodetext:
        o->SetBarcodeText(text);
        return true;
    case CBarCodeWinkel:
        // A text that is no number turns the barcode back upright.
        o->SetAngle(TypedNumber(text, v) ? v : 0.0);
        return true;
    case CBarCodeModul: {
        // Values of 2e9 or more in size, and any text that is no number, become 0 and so are
        // refused; "3,5" is 3.5 and rounds half-even to 4, while 2.5 rounds to 2.
        const bool number = TypedNumber(text, v) && std::fabs(v) < 2.0e9;
        const Int32 modul = number ? RoundHalfEven(v) : 0;
        // The barcode is read again after the setter, so a value it brought into range also gives
        // the warning.
        if (!o->SetModul(modul) || o->BarCode().Modul() != modul)
            Refused(25, text, QStringLiteral("1 - %1").arg(TBarcode::MaxModul));
        // True even after a refusal, because the row was handled.
        return true;
    }
    case CBarCodeRatio: {
        const bool number = TypedNumber(text, v);
        // The stored ratio has to equal the typed value exactly, or the warning appears.
        if (!number || !o->SetRatio(v) || o->BarCode().Ratio() != v)
            Refused(26, text, FloatToStr(TBarcode::MinRatio) + QStringLiteral(" - ") + FloatToStr(TBarcode::MaxRatio));
        return true;
    }
    default:
        return false;
    }
}

} // namespace BarcodeRows
