/*
 * Answers the property panel's questions about sum fields (TDynDBSum). Value turns a row into
 * display text, Fill lists either the page formats of a page counter or the function names, Choose
 * applies a list pick, and Commit stores a typed number. Each function first casts the object and
 * returns false when it is not a sum field or the row is not handled. The caller then falls back
 * to its other handlers.
 */
#include "designer/SumFieldRows.h"
#include "data/CloneTable.h"
#include "designer/ObComboBox.h"
#include "designer/PropertyTable.h"
#include "platform/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "report/DynDBSum.h"

using namespace Prop;

namespace SumFieldRows {

bool Value(const TDynPanel* object, int row, QString& text, bool& number)
{
    const auto* sum = dynamic_cast<const TDynDBSum*>(object);
    if (!sum)
        return false;
    switch (row) {
    // Text rows return before number is set, so only the percent and digit rows show
    // right-aligned.
    case CDBSumKind: text = sum->FunctionName; return true;
    case CDataFieldV: text = sum->SecondFieldName; return true;
    case CZeitangabe: {
        // A page counter's display level is its page format.
        if (sum->Function() != sfPageCounter)
            return false;
        const QStringList formats = TDynDBSum::PageFormatNames();
        // A ModeA outside the format list gives an empty text, since QStringList::value returns a
        // default string there.
        text = formats.value(sum->ModeA());
        return true;
    }
    case CProzentwert: text = FloatToStr(sum->Percent); break;
    case CvorKomma: text = QString::number(sum->DigitsBefore()); break;
    case CnachKomma: text = QString::number(sum->DigitsAfter()); break;
    default: return false;
    }
    number = true;
    return true;
}

bool Fill(const TDynPanel* object, int row, TObComboBox& box)
{
    const auto* sum = dynamic_cast<const TDynDBSum*>(object);
    // The page-format list is tested before the function-list test, because this row only has a
    // list when the sum is a page counter.
    if (sum && row == CZeitangabe && sum->Function() == sfPageCounter) {
        for (const QString& name : TDynDBSum::PageFormatNames())
            box.AddItem(name);
        return true;
    }
    if (!sum || row != CDBSumKind)
        return false;
    for (const QString& name : sum->FunctionList())
        box.AddItem(name);
    return true;
}

bool Choose(TDynPanel* object, int row, const TObComboBox& box, int item)
{
    auto* sum = dynamic_cast<TDynDBSum*>(object);
    if (!sum || item < 0 || item >= box.count())
        return false;
    switch (row) {
    case CDBSumKind:
        sum->SetFunctionName(box.itemText(item));
        return true;
    case CFormel:
        // The formula row passes the index itself, not the item's text.
        sum->SetFormula(item);
        return true;
    case CDataFieldV: {
        // Without a dataset the choice counts as handled but binds nothing.
        if (!sum->DataSource || !sum->DataSource->DataSet)
            return true;
        // The list carries the fields as they were when it opened; the name finds the field the
        // dataset holds now. Item 0 ("- No Datafield -") clears the associated field.
        TField* field = box.ItemObject(item) ? sum->DataSource->DataSet->FindField(box.itemText(item)) : nullptr;
        sum->BindSecondField(field);
        return true;
    }
    default:
        return false;
    }
}

bool Commit(TDynPanel* object, int row, double value, Int32 integer)
{
    auto* sum = dynamic_cast<TDynDBSum*>(object);
    if (!sum)
        return false;
    switch (row) {
    // Percent keeps the real value; the two digit rows take the integer form.
    case CProzentwert: sum->SetPercent(value); return true;
    case CvorKomma: sum->SetDigitsBefore(integer); return true;
    case CnachKomma: sum->SetDigitsAfter(integer); return true;
    default: return false;
    }
}

} // namespace SumFieldRows
