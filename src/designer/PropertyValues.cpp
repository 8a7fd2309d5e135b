// The property rows' shared values: sets, texts, typed numbers and their ranges.
#include "content/DynGraphik.h"
#include "content/DynLabel.h"
#include "content/Header.h"
#include "data/CloneTable.h"
#include "designer/BarcodeRows.h"
#include "designer/BorderImage.h"
#include "designer/BrushStyleImage.h"
#include "designer/DataGridRows.h"
#include "designer/ObComboBox.h"
#include "designer/ObPanel.h"
#include "designer/Objectgenerator.h"
#include "designer/PickerWindow.h"
#include "designer/PositionImage.h"
#include "designer/PropertyTable.h"
#include "designer/PropertyValues.h"
#include "designer/ReportRows.h"
#include "designer/SumFieldRows.h"
#include "designer/UndoHistory.h"
#include "grids/DynStrGrid.h"
#include "grids/RowColPanel.h"
#include "grids/Tabelle.h"
#include "objects/BilderListe.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/DynTextEditor.h"
#include "objects/ProjectContext.h"
#include "platform/Barcode.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/Screen.h"
#include "platform/db/DataSet.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <optional>

using namespace Prop;

namespace PropertyValues {


// Standard sets of the kinds whose classes live in other units: the Database row puts them back
// when such an object is bound.
TPropertySet ReportTableSet()
{
    return PropertySets::Report();
}
TPropertySet SumFieldSet()
{
    return MakePropertySet({3, 4, 5, 6, 23, 24, 25, 26, 27, 28, 30, 31, 33, 34, 70, 71, 72, 73, 74, 79, 83, 84, 85, 88, 90,
                            105, 106, 107, 108, 111});
}
// The rows of a bound object that go with its data source.
TPropertySet DataRowsSet()
{
    return MakePropertySet({11, 79, 83, 84, 88, 90, 93, 96, 105, 106, 107, 108, 110, 111});
}

bool IsDataRow(int index)
{
    switch (index) {
    case CFilter: case CGroup: case CDatumGruppieren1: case CDatumGruppieren: case CZeitangabe:
    case CDataSource: case CDataField: case CDataFieldV: case CDBSumKind:
        return true;
    default:
        return false;
    }
}


TDYNProject* ProjectOf(const TObjectgenerator& d)
{
    return d.Project ? d.Project : TDYNProject::Current();
}

// The form a form row acts on: the selected form, else the current form.
TDynForm* FormOf(TDynPanel* o)
{
    if (auto* f = dynamic_cast<TDynForm*>(o))
        return f;
    return CurrentForm;
}

TDynDBForm* DBFormOf(TDynPanel* o)
{
    if (auto* f = dynamic_cast<TDynDBForm*>(o))
        return f;
    return CurrentForm;
}

double MillimetresPerPixelBase()
{
    if (FormPixelsPerMmX > 0)
        return FormPixelsPerMmX;
    if (PixelsPerMmX > 0)
        return PixelsPerMmX;
    return TScreen::PixelsPerInch() / 25.4;
}

// A length in logical pixels as millimetres with one decimal ("%6.1f").
QString LengthText(double pixels)
{
    const double mm = RoundHalfEven(pixels * 10.0 / MillimetresPerPixelBase()) / 10.0;
    QString s = QString::asprintf("%6.1f", mm);
    s.replace(u'.', FormatSettings().DecimalSeparator);
    return s;
}

QString FontText(const TFont& font, int logicalSize)
{
    return font.Name + QStringLiteral(" / ") + QString::number(logicalSize > 0 ? logicalSize : font.Size());
}

QString AlignName(const std::array<QString, 3>& names, int value)
{
    return names[value == 0 ? 0 : value == 2 ? 2 : 1];
}

QString DatePartName(int value)
{
    return value >= 0 && value < int(DatePartNames.size()) ? DatePartNames[size_t(value)] : QString();
}

TFont FontFromDialog(const QFont& qf, TColor color, const TFont& base)
{
    TFont f = base;
    f.Name = qf.family();
    int size = qf.pointSize();
    if (size <= 0)
        size = static_cast<int>(std::lround(qf.pointSizeF()));
    if (size > 0)
        f.SetSize(size);
    f.Bold = qf.bold();
    f.Italic = qf.italic();
    f.Underline = qf.underline();
    f.StrikeOut = qf.strikeOut();
    f.Color = color;
    return f;
}

// Date and time texts as the user types them, in the short date format or close to it.
QStringList DatePatterns()
{
    const QString f = FormatSettings().ShortDateFormat;
    QString loose = f;
    loose.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
    QStringList out{f, loose, QStringLiteral("yyyy-MM-dd")};
    out.removeDuplicates();
    return out;
}

QStringList TimePatterns()
{
    QStringList out{FormatSettings().LongTimeFormat, QStringLiteral("h:mm:ss"), QStringLiteral("h:mm")};
    out.removeDuplicates();
    return out;
}

// The project's date text for a typed text; false when the text is neither a date nor a time.
bool DateTextFor(const QString& typed, QString& result)
{
    const QString text = typed.simplified();
    const TFormatSettings& fs = FormatSettings();
    for (const QString& d : DatePatterns())
        for (const QString& t : TimePatterns()) {
            const QDateTime dt = QDateTime::fromString(text, d + u' ' + t);
            if (dt.isValid()) {
                result = dt.toString(fs.ShortDateFormat + u' ' + fs.LongTimeFormat);
                return true;
            }
        }
    for (const QString& d : DatePatterns()) {
        const QDate date = QDate::fromString(text, d);
        if (date.isValid()) {
            result = date.toString(fs.ShortDateFormat);
            return true;
        }
    }
    for (const QString& t : TimePatterns()) {
        const QTime time = QTime::fromString(text, t);
        if (time.isValid()) {
            result = time.toString(fs.LongTimeFormat);
            return true;
        }
    }
    return false;
}

// The languages the program offers: the entries of LanguageNames that name one (English only,
// as long as no other texts exist).
std::vector<int> OfferedLanguages()
{
    std::vector<int> out;
    for (int k = 0; k < 6; ++k)
        if (!LanguageNames[k].isEmpty())
            out.push_back(k);
    return out;
}

// The language number of LanguageNames[k]: the program starts with 1, its English.
int LanguageIndexOf(int k)
{
    return k + 1;
}

// ---- numbers typed into edit rows ----

// A typed number: blanks around it, an optional sign, digits with at most one ',' or '.' as the
// decimal separator, and an optional "mm" after it. Anything else is not a number.
bool ReadTypedNumber(const QString& typed, double& value)
{
    QString t = typed.trimmed();
    if (t.endsWith(QStringLiteral("mm"), Qt::CaseInsensitive))
        t = t.left(t.size() - 2).trimmed();
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    if (!number.match(t).hasMatch())
        return false;
    t.replace(u',', u'.');
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// The room of an object in its container: the logical size of the container, or none (0).
QSize RoomOf(const TDynPanel* o)
{
    const TDynPanel* c = o->ContainerObject();
    return c ? QSize(c->pwidth, c->pheight) : QSize();
}

// The range of an edit row for the object. Positions and sizes keep the object inside its
// container (the page, for an object on the form); values below one pixel are not taken (the
// object ignores them); the grid step lies between 2 pixels and half the form's width; other
// lengths between 0 and the page's larger side.
TTypedRange TypedRangeOf(int row, const TDynPanel* o)
{
    constexpr double Unlimited = 1.0e6;
    const TDynForm* form = dynamic_cast<const TDynForm*>(o);
    // A form is the page itself (and takes no typed position or size).
    const QSize room = form ? QSize() : RoomOf(o);
    const auto limit = [](int roomSide, int used) {
        return roomSide > 0 ? double(std::max(1, roomSide - used)) : Unlimited;
    };
    if (!form)
        form = CurrentForm;
    const double page = form ? std::max(form->pwidth, form->pheight) : Unlimited;
    switch (row) {
    case CleftEdit: return {TTypedUnit::Millimetres, 1, limit(room.width(), o->pwidth)};
    case CtopEdit: return {TTypedUnit::Millimetres, 1, limit(room.height(), o->pheight)};
    case CwidthEdit: return {TTypedUnit::Millimetres, 1, limit(room.width(), o->pleft)};
    case CheightEdit: return {TTypedUnit::Millimetres, 1, limit(room.height(), o->ptop)};
    case CRaster: return {TTypedUnit::Millimetres, 2, form ? std::max(2.0, std::ceil(form->pwidth / 2.0) - 1) : Unlimited};
    case CAbstandHorz:
    case CAbstandVert:
    case CBorder:
    case CStrichstaerke:
    case CLaenge:
    case CRadius:
    case CRowLinewidth:
    case CColLinewidth: return {TTypedUnit::Millimetres, 0, page};
    case CWinkel: return {TTypedUnit::Whole, 0, 360};
    case CRows:
    case CColumns:
    case CTaborder:
    case CvorKomma:
    case CnachKomma: return {TTypedUnit::Whole, 0, 100000};
    // Modul and Ratio are checked by the barcode's own rows, which name the barcode's limits.
    case CProzentwert:
    case CBarCodeWinkel: return {TTypedUnit::Real, -Unlimited, Unlimited};
    default: return {};
    }
}

// A value of a range as the rows show it.
QString RangeValueText(const TTypedRange& range, double value)
{
    switch (range.Unit) {
    case TTypedUnit::Millimetres: return LengthText(value).trimmed() + QStringLiteral(" mm");
    case TTypedUnit::Whole: return QString::number(std::llround(value));
    default: return FloatToStr(value);
    }
}

// Brings a typed number v into its row's range and gives the row's whole number i and the
// length in pixels p. A number outside the range takes the nearest end, and a message says so.
void LimitTyped(const TTypedRange& range, const QString& typed, double& v, Int32& i, Int32& p)
{
    const double asTyped = range.Unit == TTypedUnit::Millimetres ? std::round(PixelsPerMmY * v)
                           : range.Unit == TTypedUnit::Whole      ? std::round(v)
                                                                 : v;
    const double taken = std::clamp(asTyped, range.Min, range.Max);
    if (taken != asTyped)
        TDialogs::Get().MessageDlg(Texts(571).arg(typed.trimmed(), RangeValueText(range, range.Min),
                                                  RangeValueText(range, range.Max), RangeValueText(range, taken)),
                                   TMsgDlgType::Information, mbOK);
    if (range.Unit == TTypedUnit::Millimetres) {
        p = static_cast<Int32>(taken);
        v = PixelsPerMmY > 0 ? taken / PixelsPerMmY : 0.0;
    } else {
        v = taken;
    }
    i = static_cast<Int32>(std::clamp(std::round(v), -2.0e9, 2.0e9));
}



// Assigns an entry of the project's picture list to the object, counting the use.
void AssignPicture(TDynPanel* o, TBKImage* entry)
{
    TBilderList* list = ProjectContext().Pictures;
    if (!o || !entry || !list || !list->Contains(entry) || o->Picture == entry)
        return;
    if (o->Picture)
        o->TogglePicture(QString());
    o->Picture = entry;
    ++entry->UseCount;
    o->PictureFile = entry->FileName;
    if (o->KindInfo.Code != kcDBForm && entry->Width() > 0 && entry->Height() > 0) {
        o->AspectRatio = entry->Height() < o->Width() ? double(entry->Height()) / entry->Width()
                                                      : double(entry->Width()) / entry->Height();
        if (o->KeepAspect)
            o->SetHeight(2 * o->BorderPixels + RoundHalfEven((o->Width() - 2 * o->BorderPixels) * o->AspectRatio));
    }
    o->UpdateLayout();
}

// A field of the object's dataset: the item's field while the dataset still has it, else the
// field of the item's name.
TField* CurrentField(TDynPanel* o, TField* item, const QString& name)
{
    if (!o->DataSource || !o->DataSource->DataSet)
        return nullptr;
    TDataSet* ds = o->DataSource->DataSet;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i) == item)
            return item;
    return ds->FindField(name);
}

} // namespace PropertyValues
