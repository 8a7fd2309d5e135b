#pragma once
// The property rows of the database label and its gap handles: "Distance  horz." and
// "Distance  vert." show the gaps the copies are printed with, and a typed distance is that gap.
// Each returns nothing (false) for an object or a row that is not theirs.
#include "platform/Types.h"
#include <QString>
#include <optional>

class TDynPanel;

namespace LabelRows {
std::optional<QString> Value(int index, const TDynPanel* o, bool& number);
// A typed distance in logical pixels.
bool Commit(int index, TDynPanel* o, Int32 p);
} // namespace LabelRows
