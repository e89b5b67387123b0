#pragma once

#include <QString>

namespace quorvane {

// `value` in fixed-point with exactly `decimals` digits after the point, rounded from the exact
// binary value actually held; a value exactly halfway goes away from zero (5.25 -> "5.3",
// 0.125 -> "0.13", while 0.145, held just below, gives "0.14"). The indicator reads these forms.
QString fixedDecimal(double value, int decimals);

// Nearest integer with halves upward (16.5 -> 17, -2.5 -> -2).
long long roundHalfUp(double value);

} // namespace quorvane
