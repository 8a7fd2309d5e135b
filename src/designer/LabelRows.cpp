/*
 * Shows and sets the two gap rows of a database label, reached either directly or through one of
 * its gap handles; each returns nothing (false) unless both the row and the object fit.
 */
#include "designer/LabelRows.h"
#include "designer/PropertyTable.h"
#include "designer/PropertyValues.h"
#include "report/DynEtikett.h"

using namespace Prop;

namespace {
// A gap handle answers with the label it belongs to, so both rows work the same on the label and
// on its handles.
TDynEtikett* LabelOf(const TDynPanel* o)
{
    if (auto* label = dynamic_cast<const TDynEtikett*>(o))
        return const_cast<TDynEtikett*>(label);
    if (auto* handle = dynamic_cast<const THilfsEtikett*>(o))
        return handle->Label;
    return nullptr;
}
} // namespace

namespace LabelRows {

std::optional<QString> Value(int index, const TDynPanel* o, bool& number)
{
    // The row is checked first, so number stays untouched for any other row or object.
    if (index != CAbstandHorz && index != CAbstandVert)
        return std::nullopt;
    const TDynEtikett* label = LabelOf(o);
    if (!label)
        return std::nullopt;
    number = true;
    return PropertyValues::LengthText(index == CAbstandHorz ? label->GapX : label->GapY);
}

bool Commit(int index, TDynPanel* o, Int32 p)
{
    TDynEtikett* label = LabelOf(o);
    if (!label || (index != CAbstandHorz && index != CAbstandVert))
        return false;
    // The horizontal gap goes through SetExtraA, the vertical one through SetExtraB.
    if (index == CAbstandHorz)
        label->SetExtraA(p);
    else
        label->SetExtraB(p);
    return true;
}

} // namespace LabelRows
