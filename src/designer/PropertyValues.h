#pragma once
// What the property panel's rows share: the row sets and texts of the data binding rows, lengths,
// fonts and dates as the rows show them and read them, the range a typed number is brought into,
// and the pictures and fields the rows assign.
#include "objects/PropertySet.h"
#include "platform/Color.h"
#include "platform/Types.h"
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QFont;
class TBKImage;
class TDYNProject;
class TDynDBForm;
class TDynForm;
class TDynPanel;
class TField;
class TFont;
class TObjectgenerator;

namespace PropertyValues {

inline const QString NoSourceText = QStringLiteral("  ---------------------");
inline const QString NoSourceItem = QStringLiteral(" None");
inline const QString PictureFilter = QStringLiteral("All (*.bmp;*.jpg)|*.bmp;*.jpg|Bitmaps (*.bmp)|*.bmp|Jpeg  (*.jpg)|*.jpg");
inline const QString BackupName = QStringLiteral("tmpBackUp.~~KVR");

// Standard sets of the kinds whose classes live in other units: the Database row puts them back
// when such an object is bound.
TPropertySet ReportTableSet();
TPropertySet SumFieldSet();
// The rows of a bound object that go with its data source.
TPropertySet DataRowsSet();
bool IsDataRow(int index);

TDYNProject* ProjectOf(const TObjectgenerator& d);
// The form a form row acts on: the selected form, else the current form.
TDynForm* FormOf(TDynPanel* o);
TDynDBForm* DBFormOf(TDynPanel* o);

// A length in logical pixels as millimetres with one decimal ("%6.1f").
QString LengthText(double pixels);
QString FontText(const TFont& font, int logicalSize);
QString AlignName(const std::array<QString, 3>& names, int value);
QString DatePartName(int value);
TFont FontFromDialog(const QFont& qf, TColor color, const TFont& base);
// The project's date text for a typed text; false when the text is neither a date nor a time.
bool DateTextFor(const QString& typed, QString& result);
// The languages the program offers, and the language number of LanguageNames[k].
std::vector<int> OfferedLanguages();
int LanguageIndexOf(int k);

enum class TTypedUnit { Text, Millimetres, Whole, Real };

// What an edit row takes: text, or a number within Min..Max (logical pixels for lengths typed in
// millimetres).
struct TTypedRange {
    TTypedUnit Unit = TTypedUnit::Text;
    double Min = 0.0, Max = 0.0;
};

// A typed number: blanks around it, an optional sign, digits with at most one ',' or '.' as the
// decimal separator, and an optional "mm" after it. Anything else is not a number.
bool ReadTypedNumber(const QString& typed, double& value);
// The range of an edit row for the object.
TTypedRange TypedRangeOf(int row, const TDynPanel* o);
// Brings a typed number v into its row's range and gives the row's whole number i and the
// length in pixels p. A number outside the range takes the nearest end, and a message says so.
void LimitTyped(const TTypedRange& range, const QString& typed, double& v, Int32& i, Int32& p);

// Assigns an entry of the project's picture list to the object, counting the use.
void AssignPicture(TDynPanel* o, TBKImage* entry);
// A field of the object's dataset: the item's field while the dataset still has it, else the
// field of the item's name.
TField* CurrentField(TDynPanel* o, TField* item, const QString& name);

} // namespace PropertyValues
