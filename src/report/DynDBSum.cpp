// The sum, counter and data field: the exact number type it computes with, binding of the field
// and the associated field, data events and accumulation, resets and counting for the report
// bands, the value texts with their number and date formats, and its record.
#include "report/DynDBSum.h"
#include "data/CloneTable.h"
#include "objects/DesignerLink.h"
#include "objects/DynDBForm.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "platform/FormatSettings.h"
#include "platform/MemoryStream.h"
#include "platform/db/DataSet.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <algorithm>
#include <cmath>
#include <limits>

// ---- the number type ----

namespace {
using TKind = TSumValue::TKind;
// A decimal keeps its value multiplied by Unit in Int, so adding and subtracting decimals is exact
// integer arithmetic.
constexpr qint64 Unit = TSumValue::DecimalUnit;

// Whether a long double lies safely inside the range of a 64-bit integer.
bool FitsInt64(long double v)
{
    // The bound of 9.2e18 lies just inside the 64-bit range, so a value that passes can be cast
    // without overflow. NaN and infinities fail the check.
    return std::isfinite(v) && v > -9.2e18L && v < 9.2e18L;
}

// n / d rounded to the nearest integer, halves away from zero (d != 0).
__int128 DivideRounded(__int128 n, __int128 d)
{
    // Works on the magnitudes and restores the sign, so halves round away from zero for both
    // signs. For example, 7/2 gives 4, -7/2 gives -4 and 5/3 gives 2.
    const bool negative = (n < 0) != (d < 0);
    const __int128 an = n < 0 ? -n : n;
    const __int128 ad = d < 0 ? -d : d;
    const __int128 q = (an + ad / 2) / ad;
    return negative ? -q : q;
}

// An exact result that leaves the 64-bit range falls back to a float. For a decimal the units are
// divided by Unit first.
TSumValue FromWide(__int128 units, bool decimal)
{
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return TSumValue::Float(static_cast<double>(units) / (decimal ? double(Unit) : 1.0));
    return decimal ? TSumValue::Decimal(static_cast<qint64>(units)) : TSumValue::Integer(static_cast<qint64>(units));
}

// The units of an integer or decimal operand as a decimal.
__int128 DecimalUnits(const TSumValue& v)
{
    // An integer operand is scaled to units, so a mixed integer and decimal operation works on one
    // scale: Integer(2) becomes 2 * Unit units.
    return v.Kind == TKind::Decimal ? __int128(v.Int) : __int128(v.Int) * Unit;
}

// Bytes and booleans count as whole numbers too, so they are rounded to integers like the integer
// types.
bool IsWholeNumberType(TFieldType t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftBytes: case ftLargeint: case ftAutoInc: case ftBoolean:
        return true;
    default:
        return false;
    }
}

bool IsDecimalType(TFieldType t)
{
    return t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}

bool IsMemoType(TFieldType t)
{
    return t == ftMemo || t == ftFmtMemo || t == ftOraClob;
}

// Pictures and other binary contents, which a sum field cannot show.
bool IsBinaryType(TFieldType t)
{
    // Memo types are blobs as well, but they are shown as text, so they are excluded here.
    return IsBlobType(t) && !IsMemoType(t);
}

bool IsDateTimeType(TFieldType t)
{
    return t == ftDate || t == ftDateTime || t == ftTimeStamp;
}
} // namespace

TSumValue TSumValue::Integer(qint64 value)
{
    TSumValue v;
    v.Kind = TKind::Integer;
    v.Int = value;
    return v;
}

TSumValue TSumValue::Decimal(qint64 units)
{
    TSumValue v;
    v.Kind = TKind::Decimal;
    v.Int = units;
    return v;
}

TSumValue TSumValue::Float(double value)
{
    TSumValue v;
    v.Kind = TKind::Float;
    // NaN and infinities are stored as 0, so a sum never carries them on.
    v.Real = std::isfinite(value) ? value : 0.0;
    return v;
}

TSumValue TSumValue::DecimalOf(double value)
{
    // The value is rounded to the nearest unit; a result beyond the 64-bit range stays a float.
    const long double units = std::round(static_cast<long double>(value) * Unit);
    return FitsInt64(units) ? Decimal(static_cast<qint64>(units)) : Float(value);
}

double TSumValue::ToDouble() const
{
    switch (Kind) {
    case TKind::Integer: return static_cast<double>(Int);
    // The division is done in long double before narrowing, to keep precision for large unit
    // counts.
    case TKind::Decimal: return static_cast<double>(static_cast<long double>(Int) / Unit);
    case TKind::Float: return Real;
    }
    return 0.0;
}

qint64 TSumValue::ToInteger() const
{
    switch (Kind) {
    case TKind::Integer:
        return Int;
    case TKind::Decimal: {
        // Rounds halves to even. Values of 2.5 and 3.5 become 2 and 4. For -3.5 the truncated
        // quotient -3 is odd and moves to -4, while -2.5 stays -2.
        qint64 q = Int / Unit;
        const qint64 r = Int % Unit;
        const qint64 twice = 2 * (r < 0 ? -r : r);
        if (twice > Unit || (twice == Unit && q % 2 != 0))
            q += r < 0 ? -1 : 1;
        return q;
    }
    case TKind::Float: {
        // A float beyond the 64-bit range is clamped to the smallest or largest qint64 by its
        // sign.
        const long double r = std::nearbyint(static_cast<long double>(Real)); // halves to even
        if (!FitsInt64(r))
            return Real < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        return static_cast<qint64>(r);
    }
    }
    return 0;
}

QVariant TSumValue::ToVariant() const
{
    // Only integers stay integers in the variant; decimals and floats become doubles.
    if (Kind == TKind::Integer)
        return QVariant::fromValue<qlonglong>(Int);
    return ToDouble();
}

bool TSumValue::IsZero() const
{
    return Kind == TKind::Float ? Real == 0.0 : Int == 0;
}

// Whole-number types round with ToInteger, so halves go to even. Decimal types keep exact units,
// scale integers, and round floats to the nearest unit. Every other type gets a float.
TSumValue TSumValue::ConvertedFor(TFieldType type) const
{
    if (IsWholeNumberType(type))
        return Integer(ToInteger());
    if (IsDecimalType(type)) {
        if (Kind == TKind::Decimal)
            return *this;
        if (Kind == TKind::Integer)
            return FromWide(__int128(Int) * Unit, true);
        return DecimalOf(Real);
    }
    return Float(ToDouble());
}

TSumValue operator+(const TSumValue& a, const TSumValue& b)
{
    // A float operand makes the result a float. Two integers stay an exact integer, and any
    // decimal makes the sum a decimal in units.
    if (a.Kind == TKind::Float || b.Kind == TKind::Float)
        return TSumValue::Float(a.ToDouble() + b.ToDouble());
    if (a.Kind == TKind::Integer && b.Kind == TKind::Integer)
        return FromWide(__int128(a.Int) + b.Int, false);
    return FromWide(DecimalUnits(a) + DecimalUnits(b), true);
}

TSumValue operator-(const TSumValue& a, const TSumValue& b)
{
    if (a.Kind == TKind::Float || b.Kind == TKind::Float)
        return TSumValue::Float(a.ToDouble() - b.ToDouble());
    if (a.Kind == TKind::Integer && b.Kind == TKind::Integer)
        return FromWide(__int128(a.Int) - b.Int, false);
    return FromWide(DecimalUnits(a) - DecimalUnits(b), true);
}

TSumValue operator*(const TSumValue& a, const TSumValue& b)
{
    if (a.Kind == TKind::Float || b.Kind == TKind::Float)
        return TSumValue::Float(a.ToDouble() * b.ToDouble());
    if (a.Kind == TKind::Integer && b.Kind == TKind::Integer)
        return FromWide(__int128(a.Int) * b.Int, false);
    if (a.Kind == TKind::Integer || b.Kind == TKind::Integer)
        return FromWide(__int128(a.Int) * b.Int, true); // one side counts units, the other is whole
    // Both decimal: the product of the units has twice the scale. Beyond 128 bits it is a float.
    const long double wide = static_cast<long double>(a.Int) * b.Int;
    // Below 1e36 the exact product fits in a signed 128-bit integer, so the multiplication below
    // cannot overflow.
    if (std::fabs(wide) > 1.0e36L)
        return TSumValue::Float(a.ToDouble() * b.ToDouble());
    // The product of two unit counts carries Unit twice, so it is divided by Unit once, rounding
    // halves away from zero.
    return FromWide(DivideRounded(__int128(a.Int) * b.Int, Unit), true);
}

TSumValue operator/(const TSumValue& a, const TSumValue& b)
{
    // Division by zero gives Integer(0) instead of an error or an infinity.
    if (b.IsZero())
        return TSumValue::Integer(0);
    // Two integers divide as floats, so 7/2 gives 3.5 and not 3.
    if (a.Kind == TKind::Float || b.Kind == TKind::Float || (a.Kind == TKind::Integer && b.Kind == TKind::Integer))
        return TSumValue::Float(a.ToDouble() / b.ToDouble());
    // At least one decimal: the quotient in units, exact to the last unit.
    const __int128 n = DecimalUnits(a);
    const __int128 d = DecimalUnits(b);
    // n is multiplied by Unit below, so numerators beyond 2^100 in magnitude divide as floats to
    // keep that product inside 128 bits.
    if (n > __int128(1) << 100 || n < -(__int128(1) << 100))
        return TSumValue::Float(a.ToDouble() / b.ToDouble());
    // Scaling the numerator by Unit leaves the quotient of two unit counts in units again.
    return FromWide(DivideRounded(n * Unit, d), true);
}

// ---- names and lists ----

namespace {
// Pairs a function code with the number of its display text, which Texts returns in the current
// language.
struct TFunctionName {
    Int32 Function;
    int Text;
};
constexpr TFunctionName FunctionNames[] = {
    {sfDatafield, 15},     {sfSum, 132},          {sfRowsCounter, 133},  {sfRecordCounter, 305},
    {sfGroupCounter, 135}, {sfGroupRecordCounter, 306}, {sfPageCounter, 137}, {sfBarcode, 138},
    {sfGrafic, 290},
};

// Shared by every sum field in the program. Zero means no output run is going on, and each field
// then numbers pages from its own form.
int OutputPageNumber = 0;

// The standard set of rows of a sum field.
TPropertySet SumFieldRowSet()
{
    return MakePropertySet({3, 4, 5, 6, 23, 24, 25, 26, 27, 28, 30, 31, 33, 34, 70, 71, 72, 73, 74, 79, 83, 84, 85, 88,
                            90, 105, 106, 107, 108, 111});
}

constexpr int RowFormula = 79, RowSecondField = 83, RowField = 84, RowSource = 85, RowSort = 88, RowFilter = 90,
              RowDisplayTime = 93, RowPercent = 105, RowBefore = 106, RowAfter = 107;

QString Padded(const QString& text, int width)
{
    // Pads on the left up to width and never cuts a longer text.
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

// The digits of |value| with the given decimals, '.' as separator; negative tells the sign.
QString FixedDigits(const TSumValue& value, int decimals, bool& negative)
{
    // The sign is split off the printed float. When only zeros and the point remain, it is
    // dropped: -0.001 with two decimals gives "0.00" and not "-0.00".
    if (value.Kind == TKind::Float) {
        QString s = QString::asprintf("%.*f", decimals, value.Real);
        negative = s.startsWith(QLatin1Char('-'));
        if (negative)
            s.remove(0, 1);
        if (negative && s.count(QLatin1Char('0')) == s.size() - (decimals > 0 ? 1 : 0))
            negative = false; // no "-0.00"
        return s;
    }
    // Exact: whole numbers and decimals are written from their integer units.
    const bool decimal = value.Kind == TKind::Decimal;
    __int128 units = decimal ? __int128(value.Int) : __int128(value.Int) * Unit;
    // Below four decimals the units are first rounded to the shown precision with step 10^(4 -
    // decimals). With two decimals, 12345 units become 123 * 100 = 12300.
    if (decimals < 4) {
        __int128 step = 1;
        for (int i = decimals; i < 4; ++i)
            step *= 10;
        units = DivideRounded(units, step) * step;
    }
    negative = units < 0;
    if (negative)
        units = -units;
    const __int128 whole = units / Unit;
    // The fraction is written as four digits and then cut or padded with zeros: a fraction of 300
    // becomes "0300", and "03" with two decimals.
    const qint64 fraction = static_cast<qint64>(units % Unit);
    QString s;
    __int128 w = whole;
    // The do-while writes at least one digit, so a zero whole part gives "0".
    do {
        s.prepend(QChar(u'0' + static_cast<int>(w % 10)));
        w /= 10;
    } while (w > 0);
    if (decimals > 0) {
        QString f = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        if (decimals < 4)
            f.truncate(decimals);
        else
            f += QString(decimals - 4, QLatin1Char('0'));
        s += QLatin1Char('.') + f;
    }
    return s;
}

TDynPanel* AsObject(QWidget* w)
{
    return dynamic_cast<TDynPanel*>(w);
}

// A field's value as a number in the kind the field's type holds; 0 for what is no number.
TSumValue NumberOf(const QVariant& v, TFieldType type)
{
    // Integer, boolean, double and numeric text values are converted for the field's type. Dates
    // and times become floating day values without that conversion; a time is the fraction of a
    // day, so 12:00 gives 0.5.
    switch (v.typeId()) {
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Bool:
        return TSumValue::Integer(v.toLongLong()).ConvertedFor(type);
    case QMetaType::Double:
        return TSumValue::Float(v.toDouble()).ConvertedFor(type);
    case QMetaType::QDateTime:
        return TSumValue::Float(QDateTimeToDateTime(v.toDateTime()));
    case QMetaType::QDate:
        return TSumValue::Float(DateToDateTime(v.toDate()));
    case QMetaType::QTime:
        return TSumValue::Float(v.toTime().msecsSinceStartOfDay() / 86400000.0);
    case QMetaType::QString: {
        // A value the engine kept as text counts when it reads as a number.
        double d = 0;
        if (TryStrToNumber(v.toString(), d))
            return TSumValue::Float(d).ConvertedFor(type);
        return {};
    }
    default:
        return {};
    }
}
} // namespace

// Returns an empty text for an unknown code, which callers take to mean "no such function".
QString TDynDBSum::NameOfFunction(Int32 function)
{
    for (const TFunctionName& n : FunctionNames)
        if (n.Function == function)
            return Texts(n.Text);
    return {};
}

// ---- creation ----

TDynDBSum::TDynDBSum(TComponent* owner, QWidget* parent, TDynPanel* table, Int32 function) : TDynLabel(owner, parent)
{
    // Kept hidden during construction; Value starts as integer 0.
    hide();
    KindInfo = KindByCode(kcDataSum);
    SetCaption(QString());
    Value = QVariant::fromValue<qlonglong>(0);
    // The owning table is stored first, so that UpdateLocation can tell a report cell from a field
    // placed elsewhere.
    OwningTable = table;
    UpdateLocation();
    // The barcode object makes itself with its own function; anything without a name is a data field.
    KindParam2 = NameOfFunction(function).isEmpty() ? Int32(sfDatafield) : function;
    FunctionName = NameOfFunction(KindParam2);
    // Until it joins a list the field is numbered by the place it will take in its container's.
    if (TDynPanel* c = AsObject(parent); c && c->Children)
        NumberText = QString::number(c->Children->Count());
    // constructing_ is still true here, so ApplyFunction only sets the name, date flag and rows;
    // recomputing and repainting are skipped.
    ApplyFunction();
    SetHint(Name);
    constructing_ = false;
}

TDynDBSum::~TDynDBSum() = default;

bool TDynDBSum::Quiet() const
{
    // True while loading, reading the record or constructing. In those states recomputation,
    // repaints and designer updates are skipped.
    return Loading || readingRecord_ || constructing_;
}

void TDynDBSum::RebuildName()
{
    // A field that belongs to a list is numbered by its index in it. One without a list or a
    // number gets " -1".
    if (OwnerList)
        NumberText = QString::number(OwnerList->IndexOf(this));
    else if (NumberText.isEmpty())
        NumberText = QStringLiteral(" -1");
    Name = FunctionName + QLatin1Char(' ') + NumberText;
}

void TDynDBSum::UpdateLocation()
{
    // A direct parent of report kind becomes the owning table, and only a field with an owning
    // table counts as a report cell. The walk up stops at the nearest report, data label or form,
    // so the nearest container decides.
    InReportTable = InDBLabel = false;
    TDynPanel* direct = AsObject(parentWidget());
    if (!OwningTable && direct && direct->KindInfo.Code == kcReport)
        OwningTable = direct;
    IsReportCell = OwningTable != nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        TDynPanel* o = AsObject(w);
        if (!o)
            continue;
        const Int32 code = o->KindInfo.Code;
        if (code == kcReport) {
            InReportTable = true;
            break;
        }
        if (code == kcDBEtikett) {
            InDBLabel = true;
            break;
        }
        if (code == kcDBForm)
            break;
    }
    // A report cell always counts as being in a report table as well.
    InReportTable = InReportTable || IsReportCell;
}

void TDynDBSum::SetOwningTable(TDynPanel* table)
{
    OwningTable = table;
    UpdateLocation();
    ApplyFunctionRows();
}

// ---- the function ----

bool TDynDBSum::OffersBarcode() const
{
    return KindInfo.Code == kcBarCode;
}

QStringList TDynDBSum::FunctionList() const
{
    QList<Int32> functions;
    // Fields in a report table offer all counters, fields on a data label offer the record counter
    // first, and any other field offers data field and page. "None" always comes first, and the
    // barcode is listed only for the barcode kind.
    if (InReportTable)
        functions = {sfDatafield, sfSum, sfRowsCounter, sfRecordCounter, sfGroupCounter, sfGroupRecordCounter,
                     sfPageCounter, sfBarcode};
    else if (InDBLabel)
        functions = {sfRecordCounter, sfDatafield, sfPageCounter, sfBarcode};
    else
        functions = {sfDatafield, sfPageCounter, sfBarcode};
    QStringList out{QStringLiteral("None")};
    for (Int32 f : functions)
        if (f != sfBarcode || OffersBarcode())
            out << NameOfFunction(f);
    return out;
}

bool TDynDBSum::SetFunction(Int32 function)
{
    // An unknown code, or the barcode on another kind, returns false and leaves the function
    // unchanged.
    const QString name = NameOfFunction(function);
    if (name.isEmpty() || (function == sfBarcode && !OffersBarcode()))
        return false;
    FunctionName = name;
    KindParam2 = function;
    ApplyFunction();
    return true;
}

void TDynDBSum::SetFunctionName(const QString& name)
{
    for (const TFunctionName& n : FunctionNames)
        if (Texts(n.Text) == name && n.Function != sfGrafic) {
            SetFunction(n.Function);
            return;
        }
}

void TDynDBSum::ApplyFunction()
{
    // The name, date flag and property rows are updated even when quiet; everything after the
    // Quiet check waits until loading or construction is over.
    RebuildName();
    const Int32 f = Function();
    DateField = DataField && IsDateTimeType(DataField->DataType()) && (f == sfDatafield || f == sfSum);
    ApplyFunctionRows();
    if (Quiet())
        return;
    // The band indexes of the current form's report table are refreshed, not those of the field's
    // own table.
    if (CurrentForm)
        if (auto* table = dynamic_cast<TSumFieldTable*>(CurrentForm->ReportTable))
            table->RefreshBandIndexes();
    // A sum is recomputed from what it has accumulated. The other functions reread the current
    // record through an event 0, which for a sum would change nothing.
    if (f == sfSum)
        RecomputeSum();
    else
        DataEvent(0, 10);
    Repaint();
    if (auto* d = Designer())
        d->ShowPropertyRows(this);
}

void TDynDBSum::ApplyFunctionRows()
{
    // Starts from the standard rows and removes what the placement or the function makes
    // meaningless.
    TPropertySet s = SumFieldRowSet();
    if (IsReportCell) {
        // A cell keeps its place in the grid: no position, no height; it may be fixed in its cell.
        s.reset(3);
        s.reset(4);
        s.reset(6);
        s.set(19);
    } else if (InReportTable) {
        // A field inside a cell takes the table's data source.
        s.reset(RowSource);
        s.reset(RowSort);
        s.reset(RowFilter);
    }
    const Int32 f = Function();
    const bool valueFunction = f == sfDatafield || f == sfSum || f == sfBarcode;
    // Counters lose the formula, second field, percent and digit rows. Only the record counter
    // keeps the field row, and the page counter also loses source, sort and filter.
    if (!valueFunction) {
        for (int row : {RowFormula, RowSecondField, RowPercent, RowBefore, RowAfter})
            s.reset(size_t(row));
        if (f != sfRecordCounter)
            s.reset(RowField);
        if (f == sfPageCounter)
            for (int row : {RowSource, RowSort, RowFilter})
                s.reset(size_t(row));
    }
    // The display-time row offers the date levels of DateText for dates and the page formats for
    // the page counter.
    if (DateField || f == sfPageCounter)
        s.set(RowDisplayTime);
    // Digits before and after the comma only mean something for numbers with decimals.
    if (DataField && valueFunction) {
        const TFieldType t = DataField->DataType();
        // Whole numbers, text and dates lose the digit rows; only floats and decimal types keep
        // them.
        if (!(t == ftFloat || IsDecimalType(t)) || DateField) {
            s.reset(RowBefore);
            s.reset(RowAfter);
        }
    }
    PropertySet = s;
    CollectPropertyRows();
}

// ---- the property rows ----

void TDynDBSum::SetPercent(double percent)
{
    // NaN and infinities are ignored, so Scaled never sees them.
    if (!std::isfinite(percent))
        return;
    Percent = percent;
    Recompute();
}

void TDynDBSum::SetFormula(Int32 formula)
{
    // Only formulas 0 to 5 are accepted; any other value leaves the formula unchanged.
    if (formula < 0 || formula > 5)
        return;
    Formula = formula;
    Recompute();
}

void TDynDBSum::Recompute()
{
    // A sum recombines its totals, and the DataEvent then recomputes a data field from the current
    // record.
    if (Function() == sfSum)
        RecomputeSum();
    DataEvent(0, 10);
    Repaint();
}

void TDynDBSum::SetDigitsBefore(Int32 digits)
{
    // FormatWidth is the whole padded width: 5 digits before and 2 after give 7.
    FormatWidth = digits + Decimals;
    Repaint();
}

void TDynDBSum::SetDigitsAfter(Int32 digits)
{
    Decimals = digits;
    Repaint();
}

// ---- binding ----

bool TDynDBSum::DataSetOpen() const
{
    return DataSource && DataSource->DataSet && DataSource->DataSet->Active();
}

bool TDynDBSum::IsMemoField() const
{
    return DataField && IsMemoType(DataField->DataType());
}

int TDynDBSum::CurrentRecNo() const
{
    return DataField && DataField->DataSet() ? DataField->DataSet()->RecNo() : 0;
}

TField* TDynDBSum::AssociatedField() const
{
    // The name "nil" stands for "no associated field".
    if (SecondFieldName == QLatin1String("nil") || !DataSource || !DataSource->DataSet)
        return nullptr;
    const TDataSet* ds = DataSource->DataSet;
    // A field object the dataset no longer holds is only compared, never read.
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i) == secondField_ && ds->Fields(i)->FieldName() == SecondFieldName)
            return secondField_;
    // The cached field is returned only while the dataset still lists that same object under the
    // same name. Otherwise the field is looked up again by name and cached, which gives null when
    // it is absent.
    secondField_ = ds->FindField(SecondFieldName);
    return secondField_;
}

void TDynDBSum::UpdateNumericBound()
{
    const TField* second = AssociatedField();
    // Numeric only when the main field is numeric and any associated field is too.
    NumericBound = DataField && IsNumericField(DataField) && (!second || IsNumericField(second));
}

void TDynDBSum::UpdateFieldKind()
{
    // Callers call this only with DataField set.
    const TFieldType t = DataField->DataType();
    const Int32 f = Function();
    DateField = IsDateTimeType(t) && (f == sfDatafield || f == sfSum);
    // A memo shows its text through the rich-text control; other fields need none.
    if (IsMemoType(t)) {
        EnsureRichText();
    } else if (RichText) {
        delete RichText;
        RichText = nullptr;
        LineCount = -1;
    }
    memoText_.clear();
    UpdateNumericBound();
    // The current record's value becomes the baseline, so the first move backwards subtracts the
    // right amount.
    previous_ = NumericBound ? ReadNumber(DataField) : TSumValue();
    previousRecNo_ = NumericBound ? CurrentRecNo() : 0;
}

void TDynDBSum::BindField(TField* field)
{
    // Pictures and other binary fields are not shown: the binding stays as it was.
    if (field && IsBinaryType(field->DataType()))
        return;
    ShowContent = field != nullptr;
    TDynLabel::BindField(field);
    if (DataField) {
        UpdateFieldKind();
        if (!Quiet()) {
            // Text and date fields get HAlign 1 and other numeric fields HAlign 2.
            HAlign = !NumericBound || DateField ? 1 : 2;
            // A decimal field shows its own decimals unless the user chooses others.
            if (IsDecimalType(DataField->DataType()) && DataField->DataType() != ftCurrency && DataField->Size() > 0)
                Decimals = DataField->Size();
            const Int32 f = Function();
            if (f == sfDatafield || f == sfSum || f == sfBarcode) {
                DataEvent(0, 10);
                if (SelectedObject == this)
                    DataChanged();
            }
        }
    } else {
        DateField = NumericBound = false;
        if (RichText) {
            delete RichText;
            RichText = nullptr;
            LineCount = -1;
        }
        memoText_.clear();
        SetText(QString());
    }
    // The rows are refreshed even while quiet, so a loaded field offers the right properties.
    ApplyFunctionRows();
    if (!Quiet()) {
        Repaint();
        if (auto* d = Designer())
            d->ShowPropertyRows(this);
    }
}

void TDynDBSum::BindSecondField(TField* field)
{
    // A null or binary field clears the association back to "nil".
    if (!field || IsBinaryType(field->DataType())) {
        secondField_ = nullptr;
        SecondFieldName = QStringLiteral("nil");
        UpdateNumericBound();
    } else {
        secondField_ = field;
        SecondFieldName = field->FieldName();
        UpdateNumericBound();
        // The second total starts at the current record's value; its baseline is kept only when
        // the field is numeric-bound.
        secondSum_ = ReadNumber(field);
        previousSecond_ = DataField && NumericBound ? secondSum_ : TSumValue();
    }
    if (!Quiet()) {
        const Int32 f = Function();
        if (f == sfSum)
            RecomputeSum();
        if (f == sfDatafield || f == sfBarcode) {
            DataEvent(0, 10);
            DataChanged();
        }
        UpdateLayout();
        Repaint();
    }
}

void TDynDBSum::BindDataSource(TCloneDataSource* source)
{
    // The associated field belongs to the dataset of the source that goes.
    if (source != DataSource) {
        secondField_ = nullptr;
        SecondFieldName = QStringLiteral("nil");
    }
    TDynLabel::BindDataSource(source);
    if (!Quiet())
        Repaint();
    ApplyFunctionRows();
}

// ---- computing ----

TSumValue TDynDBSum::ReadNumber(const TField* field) const
{
    if (!field)
        return {};
    // A value that throws when read counts as no number.
    try {
        return NumberOf(field->Value(), field->DataType());
    } catch (...) {
        return {};
    }
}

TSumValue TDynDBSum::SumOfAllRecords(const TField* field) const
{
    TSumValue total;
    if (!field || !field->DataSet())
        return total;
    const TDataSet* ds = field->DataSet();
    // Reads records 1 to RecordCount through ValueAt, so the dataset's current record is not
    // moved.
    for (int rec = 1; rec <= ds->RecordCount(); ++rec)
        total = total + NumberOf(ds->ValueAt(rec, field->Index()), field->DataType());
    return total;
}

TSumValue TDynDBSum::Combine(const TSumValue& a, const TSumValue& b) const
{
    switch (Formula) {
    case sfAddition: return a + b;
    case sfSubtraction: return a - b;
    case sfMultiplication: return a * b;
    case sfDivision: return a / b;
    default: return a; // no formula, and the formula 5, which combines nothing
    }
}

TSumValue TDynDBSum::Scaled(const TSumValue& value) const
{
    // At 100 the value is returned unchanged. A decimal is scaled in units and rounded: 12345
    // units at 50 percent give round(6172.5) = 6173. Out of range, or for other kinds, the result
    // is a float.
    if (Percent == 100.0)
        return value;
    if (value.Kind == TKind::Decimal) {
        const long double units = std::round(static_cast<long double>(value.Int) * Percent / 100.0L);
        if (FitsInt64(units))
            return TSumValue::Decimal(static_cast<qint64>(units));
    }
    return TSumValue::Float(value.ToDouble() * Percent / 100.0);
}

// The field's value is combined with the associated field's by the formula, scaled by the percent
// and converted for the field's type. The raw value and record number are kept as the baseline for
// Accumulate.
void TDynDBSum::Compute(int)
{
    if (!DataSetOpen())
        return;
    const TSumValue value = ReadNumber(DataField);
    TSumValue combined = value;
    if (TField* second = AssociatedField()) {
        secondSum_ = previousSecond_ = ReadNumber(second);
        combined = Combine(value, secondSum_);
    }
    result_ = Scaled(combined).ConvertedFor(DataField->DataType());
    previous_ = value;
    previousRecNo_ = CurrentRecNo();
}

void TDynDBSum::RecomputeSum()
{
    // The totals are combined and scaled like a single record's value in Compute.
    const TSumValue combined = AssociatedField() ? Combine(sum_, secondSum_) : sum_;
    const TSumValue scaled = Scaled(combined);
    result_ = DataField ? scaled.ConvertedFor(DataField->DataType()) : scaled;
}

void TDynDBSum::Accumulate(int event)
{
    // Event 0 and a closed dataset change nothing.
    if (event == 0 || !DataSetOpen())
        return;
    TField* second = AssociatedField();
    const int rec = CurrentRecNo();
    const TSumValue current = ReadNumber(DataField);
    const TSumValue currentSecond = second ? ReadNumber(second) : TSumValue();
    // A move that did not leave the record (next on the last one, prior on the first) adds or
    // takes away nothing.
    const bool moved = previousRecNo_ == 0 || rec != previousRecNo_;
    // Event 2 starts the total at the current record, 3 adds it, 4 takes away the previous
    // record's value, and 5 sums every record. With values 10, 20 and 30: 2 on the first gives 10,
    // 3 on the second gives 30, and 4 back to the first gives 30 - 20 = 10.
    switch (event) {
    case 2:
        sum_ = current;
        secondSum_ = currentSecond;
        break;
    case 3:
        if (moved) {
            sum_ = sum_ + current;
            secondSum_ = secondSum_ + currentSecond;
        }
        break;
    case 4:
        if (moved) {
            sum_ = sum_ - previous_;
            secondSum_ = secondSum_ - previousSecond_;
        }
        break;
    case 5:
        // At the last record the sum holds every record.
        sum_ = SumOfAllRecords(DataField);
        secondSum_ = second ? SumOfAllRecords(second) : TSumValue();
        break;
    default:
        return;
    }
    RecomputeSum();
    previous_ = current;
    previousSecond_ = currentSecond;
    previousRecNo_ = rec;
    // Value mirrors the raw total; the displayed text comes from result_.
    Value = sum_.ToVariant();
}

void TDynDBSum::DataEvent(int event, qint64)
{
    const Int32 f = Function();
    // A group record counter counts on event 3 even without a binding.
    if (f == sfGroupRecordCounter) {
        // Counts the records of its group wherever it lies: each record the run passes.
        if (event == 3)
            Value = Value.toLongLong() + 1;
    } else if (NumericBound && HasBinding()) {
        if (f == sfDatafield || f == sfBarcode)
            Compute(event);
        else if (f == sfSum)
            Accumulate(event);
    } else if (f == sfRowsCounter) {
        Value = Value.toLongLong() + 1;
    }
    // A field on the design surface follows the record shown.
    if (!PaintingForOutput && !Quiet() && isVisible())
        Repaint();
}

// ---- the report engine's calls ----

void TDynDBSum::CountOnPrint(int band)
{
    // The row and record counters count each call; a group counter counts only calls for its own
    // band.
    switch (Function()) {
    case sfRowsCounter:
    case sfRecordCounter:
        Value = Value.toLongLong() + 1;
        break;
    case sfGroupCounter:
        if (band == BandIndex)
            Value = Value.toLongLong() + 1;
        break;
    default:
        break;
    }
}

void TDynDBSum::ResetValue(int event)
{
    // Every function resets at the run start. A sum also resets at every band except balance, text
    // and footer, and a row counter resets on every call. A group counter in the second group
    // header resets at the group footer, and a group record counter at any group header or footer.
    bool reset = event == biRunStart;
    switch (Function()) {
    case sfSum: reset = reset || !(event == biBalance || event == biText || event == biFooter); break;
    case sfRowsCounter: reset = true; break;
    case sfGroupCounter: reset = reset || (BandIndex == biGroupHeader2 && event == biGroupFooter); break;
    case sfGroupRecordCounter:
        reset = reset || event == biGroupHeader || event == biGroupHeader2 || event == biGroupFooter2
                || event == biGroupFooter;
        break;
    default: break;
    }
    if (!reset)
        return;
    Value = QVariant::fromValue<qlonglong>(0);
    // previousRecNo_ goes back to 0, so the next record counts as a move.
    sum_ = previous_ = secondSum_ = previousSecond_ = TSumValue();
    previousRecNo_ = 0;
    if (Function() == sfSum)
        RecomputeSum();
}

TDynDBSum::TRunState TDynDBSum::RunState() const
{
    // The complete running state, so it can be saved and later put back with SetRunState.
    return {Value, sum_, secondSum_, previous_, previousSecond_, result_, previousRecNo_};
}

void TDynDBSum::SetRunState(const TRunState& state)
{
    Value = state.Value;
    sum_ = state.Sum;
    secondSum_ = state.SecondSum;
    previous_ = state.Previous;
    previousSecond_ = state.PreviousSecond;
    result_ = state.Result;
    previousRecNo_ = state.PreviousRecNo;
}

bool TDynDBSum::KeepsRunState() const
{
    switch (Function()) {
    case sfSum:
    case sfRowsCounter:
    case sfRecordCounter:
    case sfGroupCounter:
    case sfGroupRecordCounter: return true;
    default: return false;
    }
}

void TDynDBSum::SetOutputPage(int page)
{
    // Negative pages become 0, which switches back to each form's own page numbering.
    OutputPageNumber = std::max(page, 0);
}

int TDynDBSum::OutputPage()
{
    return OutputPageNumber;
}

TDynDBForm* TDynDBSum::OwnForm() const
{
    // The nearest form among the ancestors; without one, the current form.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* form = dynamic_cast<TDynDBForm*>(w))
            return form;
    return CurrentForm;
}

int TDynDBSum::PageTotal() const
{
    const TDynDBForm* form = OwnForm();
    // Never below the current page: with LastRecordIndex 4 on page 7 the total is 7.
    return std::max(form ? form->LastRecordIndex + 1 : 1, PageNumber());
}

QStringList TDynDBSum::PageFormatNames()
{
    // One sample per page mode, in the order of ModeA's cases in PageText.
    return {QStringLiteral("1"), QStringLiteral("1 / 9"), Texts(734).arg(1).arg(9)};
}

QString TDynDBSum::PageText() const
{
    const int page = PageNumber();
    switch (ModeA()) {
    case 1: return QStringLiteral("%1 / %2").arg(page).arg(PageTotal());
    case 2: return Texts(734).arg(page).arg(PageTotal());
    default: return QString::number(page);
    }
}

int TDynDBSum::PageNumber() const
{
    if (OutputPageNumber > 0)
        return OutputPageNumber;
    const TDynDBForm* form = OwnForm();
    return form ? form->PageIndex + 1 : 1;
}

TSumFieldTable* TDynDBSum::ReportTable() const
{
    // The owning table when it is a sum field table, otherwise the report table of the field's own
    // form.
    if (auto* table = dynamic_cast<TSumFieldTable*>(OwningTable))
        return table;
    const TDynDBForm* form = OwnForm();
    return form ? dynamic_cast<TSumFieldTable*>(form->ReportTable) : nullptr;
}

// ---- texts ----

QString TDynDBSum::FormatNumber(const TSumValue& value, TFieldType type, int width, int decimals)
{
    // Width is clamped to 0..255 and decimals to 0..18.
    const int w = std::clamp(width, 0, 255);
    const int d = std::clamp(decimals, 0, 18);
    const TFormatSettings& fs = FormatSettings();
    bool negative = false;
    QString text;
    // Whole-number types ignore the decimals.
    if (IsWholeNumberType(type)) {
        text = QString::number(value.ToInteger());
    } else if (type == ftCurrency) {
        // Currency always shows two decimals. Separators go every three digits from the right of
        // the whole part: "1234567" becomes "1,234,567" with a comma. The sign is left to
        // CurrencyText.
        QString digits = FixedDigits(value, 2, negative);
        const qsizetype point = digits.indexOf(QLatin1Char('.'));
        QString whole = digits.left(point);
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, fs.ThousandSeparator);
        text = CurrencyText(whole + fs.DecimalSeparator + digits.mid(point + 1), negative);
    } else {
        // The '.' of FixedDigits is replaced by the locale's decimal separator, and the minus goes
        // in front.
        text = FixedDigits(value, d, negative);
        text.replace(QLatin1Char('.'), fs.DecimalSeparator);
        if (negative)
            text.prepend(QLatin1Char('-'));
    }
    return Padded(text, w);
}

QString TDynDBSum::DateText(TDateTime value, int level)
{
    // Non-finite values and magnitudes beyond 2.9e6 show "--", as do dates that convert to an
    // invalid date.
    if (!std::isfinite(value) || std::fabs(value) > 2.9e6)
        return QStringLiteral("--");
    const QDate date = DateTimeToDate(value);
    if (!date.isValid())
        return QStringLiteral("--");
    TDateParts p;
    DecodeDateParts(value, p);
    const TFormatSettings& fs = FormatSettings();
    // Level 1 shows the year, 2 the quarter, 3 month and year, 4 the week and 5 the weekday. Any
    // other level shows the full date and time.
    switch (level) {
    case 1: return QString::number(p.Year);
    case 2: return QString::number(p.Quarter) + QStringLiteral(". ") + Texts(139);
    case 3: return fs.LongMonthNames.value(p.Month - 1) + QLatin1Char(' ') + QString::number(p.Year);
    case 4: return QString::number(p.Week) + QStringLiteral(". ") + Texts(140);
    case 5: return fs.LongDayNames.value(p.DayOfWeek - 1);
    default: return FieldDateToStr(value, ftDateTime);
    }
}

QString TDynDBSum::FieldValueText() const
{
    // A memo shows no value text; its content goes through the rich-text control.
    if (IsMemoField())
        return {};
    try {
        if (DateField) {
            if (DataField->IsNull())
                return QStringLiteral("--");
            // A numeric-bound date shows the computed result, so a percent or formula applies to
            // it; otherwise the raw field value is shown.
            return DateText(NumericBound ? result_.ToDouble() : DataField->AsDateTime(), ModeA());
        }
        if (NumericBound)
            return FormatNumber(result_, DataField->DataType(), FormatWidth, Decimals);
        return DataField->AsString();
    } catch (...) {
        return {};
    }
}

void TDynDBSum::DataChanged()
{
    // With ShowContent off the text stays as it was.
    if (!ShowContent)
        return;
    switch (Function()) {
    case sfDatafield:
    case sfSum:
    case sfBarcode:
        if (!HasBinding())
            return;
        ValueText = FieldValueText();
        break;
    case sfRowsCounter: {
        // A row counter shows the active rows on the table's page, not its own Value.
        const TSumFieldTable* table = ReportTable();
        if (!table)
            return;
        ValueText = QString::number(table->ActiveRowsOnPage());
        break;
    }
    case sfRecordCounter:
        if (!HasBinding())
            return;
        ValueText = QString::number(Value.toLongLong());
        break;
    case sfPageCounter:
        ValueText = PageText();
        break;
    default:
        ValueText = QString::number(Value.toLongLong());
        break;
    }
    SetText(ValueText);
}

// ---- painting ----

void TDynDBSum::PrepareContent()
{
    // DataChanged runs first, so every paint shows the current record.
    DataChanged();
    if (!ShowContent) {
        if (RichText)
            RichText->clear();
        memoText_.clear();
        SetText(QString());
        return;
    }
    if (!HasBinding())
        return;
    if (IsMemoField()) {
        QString text;
        try {
            text = DataField->AsString();
        } catch (...) {
            text.clear();
        }
        // The memo is reloaded only when its text changed or no lines are laid out yet; text that
        // fails to load as RTF clears the control.
        if (text != memoText_ || !HasRichLines()) {
            memoText_ = text;
            if (!EnsureRichText()->LoadRtf(text.toUtf8()))
                RichText->clear();
            LayoutLines();
        }
        SetText(QString());
    } else if (DataField->DataType() == ftGraphic) {
        SetText(QString());
    }
}

void TDynDBSum::Repaint()
{
    PrepareContent();
    TDynLabel::Repaint();
}

void TDynDBSum::PaintTo(TCanvas& canvas)
{
    PrepareContent();
    TDynLabel::PaintTo(canvas);
}

// ---- record ----

void TDynDBSum::SaveToStream()
{
    // The order of these writes must match the reads in LoadFromStream.
    TDynLabel::SaveToStream();
    WriteFieldValue(Percent);
    WriteFieldValue(Formula);
    WriteFieldValue(FormatWidth);
    WriteFieldValue(Decimals);
    WriteFieldValue(Reserved);
    // An empty name is written as "nil", so that reading finds the marker for "no associated
    // field".
    WriteText(Stream(), SecondFieldName.isEmpty() ? QStringLiteral("nil") : SecondFieldName);
    WriteFieldBool(InReportTable);
}

void TDynDBSum::LoadFromStream()
{
    // readingRecord_ keeps Quiet true while reading and is cleared before any exception is passed
    // on.
    readingRecord_ = true;
    try {
        TDynLabel::LoadFromStream();
        ReadFieldValue(Percent);
        if (!std::isfinite(Percent))
            Percent = 100.0;
        ReadFieldValue(Formula);
        ReadFieldValue(FormatWidth);
        ReadFieldValue(Decimals);
        ReadFieldValue(Reserved);
        // A shorter record of an older layout ends before the name.
        TMemoryStream& s = Stream();
        QString name = QStringLiteral("nil");
        // The name is read when the record's bounds are unset, or when at least four bytes remain
        // before the record end.
        if (RecordStart == RecordEnd || s.Position() + 4 <= RecordEnd)
            name = ReadText(s);
        bool inReport = InReportTable;
        // The stored flag is read to keep the stream in step, but the location is found again from
        // the containers.
        ReadFieldBool(inReport);
        SecondFieldName = name.isEmpty() ? QStringLiteral("nil") : name;
        secondField_ = nullptr;
        UpdateNumericBound();
        // Where the field lies is found again from its containers.
        UpdateLocation();
        // An unknown function, or a barcode on another kind, falls back to a data field.
        if (!SetFunction(KindParam2)) {
            KindParam2 = sfDatafield;
            SetFunction(sfDatafield);
        }
    } catch (...) {
        readingRecord_ = false;
        throw;
    }
    readingRecord_ = false;
    ResetFrames();
    if (IsMemoField() && RichText) {
        RichText->clear();
        RichText->SetLayoutWidth(ContentFrame->LogicalWidth);
        memoText_.clear();
    }
    const Int32 f = Function();
    // A loaded data field computes its value at once, so the first paint shows it.
    if (NumericBound && HasBinding() && (f == sfDatafield || f == sfBarcode))
        Compute(0);
}

namespace {
// The sum field's record is closed after its own fields.
const TKindRegistrar SumFieldKind(PanelKind<TDynDBSum>(
    kcDataSum,
    [](TDynDBSum& o) {
        // Saving also closes the record; loading reads the fields alone.
        o.SaveToStream();
        o.CloseRecord();
    },
    [](TDynDBSum& o) { o.LoadFromStream(); }));
} // namespace
