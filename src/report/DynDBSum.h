#pragma once
// TDynDBSum: the sum, counter and data field. A label whose text is computed from its state: the
// value of a bound field (optionally combined with a second field by a formula and scaled by a
// percent), the sum of that field over the records passed, counters of printed band rows, records
// and groups, or the page number. The cells of the report table, the fields of a database label
// and the barcode object are sum fields.
//
// How the report engine drives a sum field:
// - The report table creates its cells as sum fields with itself as parent (they are marked as
//   report-table cells), and each band tells its cells their band index (SetBandIndex).
// - The data source tells every bound field about record moves (DataEvent: 2 first, 3 next,
//   4 prior, 5 last, 0 refresh). "Datafield" reads the current record; "Sum Datatfield" adds each
//   record passed; "Grouprecordcounter" counts each record passed (event 3).
// - A band calls CountOnPrint(its index) on each of its sum fields just before drawing them in the
//   printing pass, and ResetValue(event) afterwards; ResetValue(10) starts a run.
// - The report run (or a label sheet) tells the page being output through SetOutputPage.
// - The barcode object reads the computed value (Result, ComputedValue).
#include "content/DynLabel.h"
#include "platform/DateTime.h"
#include "platform/db/FieldType.h"
#include <QStringList>
#include <QVariant>

class TDynDBForm;
class TField;

// A number as a sum field computes it: whole numbers stay 64-bit integers, decimal and currency
// values are counted exactly in ten-thousandths (so that money adds up without drift), and
// everything else is a float. An operation that would overflow goes over to a float.
struct TSumValue {
    enum class TKind : quint8 { Integer, Decimal, Float };
    static constexpr qint64 DecimalUnit = 10000;

    TKind Kind = TKind::Integer;
    qint64 Int = 0;    // Integer: the value; Decimal: the value in ten-thousandths
    double Real = 0.0; // Float

    static TSumValue Integer(qint64 value);
    static TSumValue Decimal(qint64 units);
    static TSumValue Float(double value);
    // A float brought to a decimal (rounded to ten-thousandths); a float beyond its range stays one.
    static TSumValue DecimalOf(double value);

    double ToDouble() const;
    // The value brought to the nearest integer, halves to the even neighbour.
    qint64 ToInteger() const;
    // qlonglong for an integer, double otherwise.
    QVariant ToVariant() const;
    bool IsZero() const;
    // The value in the kind a field of the given type holds: integers for the whole-number
    // types, decimals for currency and BCD, floats for the rest.
    TSumValue ConvertedFor(TFieldType type) const;

    friend TSumValue operator+(const TSumValue& a, const TSumValue& b);
    friend TSumValue operator-(const TSumValue& a, const TSumValue& b);
    friend TSumValue operator*(const TSumValue& a, const TSumValue& b);
    // A division by zero gives 0.
    friend TSumValue operator/(const TSumValue& a, const TSumValue& b);
    friend bool operator==(const TSumValue& a, const TSumValue& b) = default;
};

// The functions of a sum field (its KindParam2).
enum TSumFunction : Int32 {
    sfDatafield = 0,
    sfSum = 1,
    sfRowsCounter = 3,
    sfRecordCounter = 4,
    sfGroupCounter = 5,
    sfGroupRecordCounter = 6,
    sfPageCounter = 10,
    sfBarcode = 20,
    sfGrafic = 22, // named only; no sum field is made with it
};

// The report bands by index, and the event that starts a run.
enum TBandIndex : int {
    biHeader = 0,
    biBalance = 1,
    biGroupHeader = 2,
    biGroupHeader2 = 3,
    biGroupBalance = 4,
    biText = 5,
    biGroupFooter2 = 6,
    biGroupFooter = 7,
    biFooter = 8,
    biLastRow = 9,
    biRunStart = 10,
    biNone = -1, // not in a band
};

// The formulas combining the bound field with the second field.
enum TSumFormula : Int32 { sfNone = 0, sfAddition = 1, sfSubtraction = 2, sfMultiplication = 3, sfDivision = 4 };

// What sum fields ask of the report table of their form; the report table implements it.
class TSumFieldTable {
public:
    virtual ~TSumFieldTable() = default;
    // The active band rows printed so far on the current page (shown by "Rowscounter").
    virtual int ActiveRowsOnPage() const = 0;
    // Every band tells its cells their band index again (after a cell changed its function).
    virtual void RefreshBandIndexes() = 0;
};

class TDynDBSum : public TDynLabel {
    Q_OBJECT
public:
    // A sum field in the container. table: the report table whose cell it is, or nil; function:
    // sfDatafield (the report table's cells, "Datafield"), sfPageCounter ("Pagecounter") or
    // sfBarcode (the barcode object).
    TDynDBSum(TComponent* owner, QWidget* parent, TDynPanel* table = nullptr, Int32 function = sfDatafield);
    ~TDynDBSum() override;

    // ---- own fields ----
    QString FunctionName;
    double Percent = 100.0;
    Int32 Formula = sfNone;
    Int32 FormatWidth = 10; // total width of a formatted number
    Int32 Decimals = 2;     // digits after the decimal separator
    QString SecondFieldName = QStringLiteral("nil"); // the associated field, "nil" when none
    bool NumericBound = false;
    bool DateField = false;
    QString ValueText;
    Int32 BandIndex = biNone;
    bool InReportTable = false; // inside a report table (a cell or a field placed in a cell)
    bool IsReportCell = false;  // a cell of the report table
    bool InDBLabel = false;     // inside a database label
    TDynPanel* OwningTable = nullptr; // the report table whose cell this is
    Int32 Reserved = 0;

    Int32 Function() const { return KindParam2; }
    // The function by value; a value without a name, or the barcode function on a plain sum
    // field, changes nothing and gives false.
    bool SetFunction(Int32 function);
    // The function by its name (the "Function" row); "None" and unknown names change nothing.
    void SetFunctionName(const QString& name);
    // The names the "Function" row offers where the field lies, "None" first.
    QStringList FunctionList() const;
    static QString NameOfFunction(Int32 function);
    // Whether the "Barcode" function may be chosen: only for the barcode object.
    virtual bool OffersBarcode() const;
    // Finds where the field lies (report table, database label) from its containers.
    void UpdateLocation();

    // ---- the property rows ----
    void SetPercent(double percent);
    // Values 0 to 5; others are ignored. 5 combines nothing.
    void SetFormula(Int32 formula);
    Int32 DigitsBefore() const { return std::max(FormatWidth - Decimals, 0); }
    Int32 DigitsAfter() const { return std::max(Decimals, 0); }
    void SetDigitsBefore(Int32 digits);
    void SetDigitsAfter(Int32 digits);
    // The associated field; none (or a picture or binary field) clears it.
    void BindSecondField(TField* field);
    // The associated field of the bound dataset as it is now (the dataset replaces its field
    // objects when it opens again), or nil.
    TField* AssociatedField() const;
    // Marks the field as a cell of the report table (the table calls it for the cells it makes
    // or reads).
    void SetOwningTable(TDynPanel* table);

    // ---- what the report engine calls ----
    // The band the field lies in (biNone outside the report table); set by the band.
    void SetBandIndex(int band) { BandIndex = band; }
    // Counting on print: called by a band with its index just before it draws its sum fields in
    // the printing pass. Row and record counters count every print; a group counter counts the
    // prints of its own band. (A group record counter counts records: data event 3.)
    void CountOnPrint(int band);
    // Called after a band printed, with the index of the band whose fields start again (and with
    // 10 at the start of a run, which resets every field): sums outside "Balance", "Text" and
    // "Footer", row counters, group counters of "Groupheader 2" at a "Groupfooter", and group
    // record counters at group headers and group footers start again from 0.
    void ResetValue(int event) override;
    // The page being output, from 1; 0 when no output runs (the page counter then shows the
    // form's selected page). Set by whatever prints pages.
    static void SetOutputPage(int page);
    static int OutputPage();
    // The page number the page counter shows.
    int PageNumber() const;
    // The number of pages the page counter shows with it: the pages the last count found, at
    // least the page number.
    int PageTotal() const;
    // A page counter's format is its display level: the page number alone ("1"), with the pages
    // ("1 / 9"), or in words ("Page 1 of 9"). The list the designer offers, and the text shown.
    static QStringList PageFormatNames();
    QString PageText() const;
    // The computed value: the bound field's value (with formula and percent) or the sum, in the
    // kind the bound field holds.
    const TSumValue& Result() const { return result_; }
    // What a sum or counter has counted so far, so that a report can resume at a page it
    // reached before.
    struct TRunState {
        QVariant Value;
        TSumValue Sum, SecondSum, Previous, PreviousSecond, Result;
        int PreviousRecNo = 0;
    };
    TRunState RunState() const;
    void SetRunState(const TRunState& state);
    // Whether the field carries a state from record to record (sums and counters).
    bool KeepsRunState() const;
    double ComputedValue() const { return result_.ToDouble(); }

    // ---- texts ----
    // A number as its field type formats it: whole numbers right-aligned in width, floats and
    // decimals with the decimals, currency with its symbol and two decimals.
    static QString FormatNumber(const TSumValue& value, TFieldType type, int width, int decimals);
    // A date at a display level: 0 date and time, 1 year, 2 quarter, 3 month and year, 4 week,
    // 5 weekday; "--" for a date that cannot be read.
    static QString DateText(TDateTime value, int level);
    // Computes the value text from the state and shows it.
    void DataChanged() override;

    // ---- the common protocol ----
    void BindField(TField* field) override;
    void BindDataSource(TCloneDataSource* source) override;
    void DataEvent(int event, qint64 info) override;
    void RebuildName() override;
    void Repaint() override;
    void PaintTo(TCanvas& canvas) override;
    // The label's record, then percent, formula, width, decimals, reserved, the second field's
    // name and the in-report flag; the complete save routine closes the record after it.
    void SaveToStream() override;
    void LoadFromStream() override;

protected:
    // The property set for the function, the location and the bound field.
    virtual void ApplyFunctionRows();
    // Loading, or reading the own record (the common record binds with Loading switched off).
    bool Quiet() const;

private:
    void ApplyFunction();
    void UpdateNumericBound();
    void UpdateFieldKind();
    bool DataSetOpen() const;
    TSumValue ReadNumber(const TField* field) const;
    TSumValue SumOfAllRecords(const TField* field) const;
    TSumValue Combine(const TSumValue& a, const TSumValue& b) const;
    TSumValue Scaled(const TSumValue& value) const;
    void Compute(int event);
    void Accumulate(int event);
    // The typed result of the sum from the accumulated values.
    void RecomputeSum();
    // The value again after percent or formula changed, and shown.
    void Recompute();
    void PrepareContent();
    QString FieldValueText() const;
    bool IsMemoField() const;
    int CurrentRecNo() const;

    TSumFieldTable* ReportTable() const;
    TDynDBForm* OwnForm() const;

    mutable TField* secondField_ = nullptr;
    // The sum of the bound field, and the second value: the sum of the second field, or its last
    // value read for a data field.
    TSumValue sum_, secondSum_, previous_, previousSecond_, result_;
    int previousRecNo_ = 0; // the record the previous values were read at (0: none)
    bool readingRecord_ = false;
    bool constructing_ = true;
    QString memoText_;
};
