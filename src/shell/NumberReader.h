#pragma once
// The reader of numbers typed or stored as text (ParseNumber of Variable.h builds on it):
// characters other than digits and separators are dropped, and both ',' and '.' count as the
// decimal separator. nullopt for a text without a number, an empty one included.
#include <QString>
#include <optional>

std::optional<double> ReadNumber(const QString& text);
