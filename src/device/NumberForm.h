#pragma once

#include <QString>

namespace quorvane {

// Where a value exactly halfway between two results goes.
enum class Halfway {
    ToLarger,     // the forms the indicator reads and writes: -0.25 -> "-0.2"
    AwayFromZero, // numbers shown to people: -0.25 -> "-0.3"
};

// `value` in fixed-point with exactly `decimals` digits after the point, rounded from the exact
// binary value actually held (5.25 -> "5.3", 0.125 -> "0.13", while 0.145, held just below, gives
// "0.14").
QString fixedDecimal(double value, int decimals, Halfway halfway = Halfway::ToLarger);

// Nearest integer with halves upward (16.5 -> 17, -2.5 -> -2).
long long roundHalfUp(double value);

} // namespace quorvane
