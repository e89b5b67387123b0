/*
 * Rounds doubles to decimal text and to whole numbers without a hidden first rounding. The text
 * form prints the exact expansion of the magnitude, cuts it and carries in the characters
 * themselves, and the sign is put back last.
 */
#include "NumberForm.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace quorvane {

QString fixedDecimal(double value, int decimals, Halfway halfway) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    }
    // Enough digits for the exact expansion of any double, so the rounding below sees the value
    // as held rather than an already rounded print of it.
    constexpr int exactDigits = 1100;
    // Room for 309 whole digits, the point and 1100 decimals. The first dropped digit exists for
    // `decimals` from 0 to 1099.
    std::array<char, 1500> buffer{};
    const auto magnitude = std::fabs(value);
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                            std::chars_format::fixed, exactDigits);
    if (error != std::errc{}) {
        return QString::number(value, 'f', decimals);
    }
    std::string digits(buffer.data(), end);
    const auto point = digits.find('.');
    // The digits are of the magnitude: rounding "up" makes it larger.
    const auto firstDropped = point + 1 + static_cast<std::size_t>(decimals);
    const char dropped = digits[firstDropped];
    const bool exactlyHalf =
        dropped == '5' && digits.find_first_not_of('0', firstDropped + 1) == std::string::npos;
    // Working on the magnitude, a negative half reaches the larger value by not rounding up: -0.25
    // to one decimal stays "-0.2".
    const bool towardsZeroAtHalf = value < 0 && halfway == Halfway::ToLarger;
    const bool roundUp = dropped > '5' || (dropped == '5' && !(exactlyHalf && towardsZeroAtHalf));
    digits.resize(decimals > 0 ? point + 1 + static_cast<std::size_t>(decimals) : point);
    // Carries through nines and over the point: 9.96 to one decimal is cut to "9.9", turns into
    // "0.0" and gains a leading 1, "10.0".
    if (roundUp) {
        int index = static_cast<int>(digits.size()) - 1;
        for (; index >= 0; --index) {
            if (digits[static_cast<std::size_t>(index)] == '.') {
                continue;
            }
            if (digits[static_cast<std::size_t>(index)] == '9') {
                digits[static_cast<std::size_t>(index)] = '0';
                continue;
            }
            ++digits[static_cast<std::size_t>(index)];
            break;
        }
        if (index < 0) {
            digits.insert(digits.begin(), '1');
        }
    }
    if (value < 0) {
        digits.insert(digits.begin(), '-');
    }
    return QString::fromStdString(digits);
}

long long roundHalfUp(double value) {
    const double whole = std::floor(value);
    // Adding 0.5 before the floor could itself round up and lift a value just below one half to 1.
    return static_cast<long long>(value - whole >= 0.5 ? whole + 1 : whole);
}

} // namespace quorvane
