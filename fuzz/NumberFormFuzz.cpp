// The number forms the channel writes to the indicator and the window shows, against the C
// library's exact decimal conversion as the reference.
#include "FuzzCheck.h"

#include "device/NumberForm.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>

using namespace quorvane;
using fuzz::check;

namespace {

// The digits the C library prints in the current rounding mode; it rounds the exact binary value.
std::string printed(double value, int decimals) {
    char buffer[1600];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// True when `value` lies exactly halfway between two results with `decimals` digits.
bool exactlyHalfway(double value, int decimals) {
    const std::string exact = printed(std::fabs(value), 1100);
    const auto point = exact.find('.');
    const auto dropped = exact.substr(point + 1 + static_cast<std::size_t>(decimals));
    return dropped.front() == '5' && dropped.find_first_not_of('0', 1) == std::string::npos;
}

std::string reference(double value, int decimals, Halfway halfway) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    if (value == 0) {
        value = 0; // a zero prints without its sign
    }
    if (!exactlyHalfway(value, decimals)) {
        return printed(value, decimals); // nearest, no tie to break
    }
    const bool upward = halfway == Halfway::ToLarger || value > 0;
    std::fesetround(upward ? FE_UPWARD : FE_DOWNWARD);
    auto result = printed(value, decimals);
    std::fesetround(FE_TONEAREST);
    return result;
}

long long referenceRounding(double value) {
    double rounded = std::round(value); // halves away from zero
    if (value < 0 && rounded - value == -0.5) {
        rounded += 1;
    }
    return static_cast<long long>(rounded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int decimals = input.ConsumeIntegralInRange(0, 20);
    const auto halfway = input.ConsumeBool() ? Halfway::ToLarger : Halfway::AwayFromZero;
    double value = 0;
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0: // any bit pattern, NaN and infinities included
        value = input.ConsumeFloatingPoint<double>();
        break;
    case 1: // a few decimals, where halves and carries live
        value = static_cast<double>(input.ConsumeIntegral<int32_t>()) /
                std::pow(10.0, input.ConsumeIntegralInRange(0, 6));
        break;
    default: // an exact binary fraction: many exact halves
        value = std::ldexp(static_cast<double>(input.ConsumeIntegral<int32_t>()),
                           -input.ConsumeIntegralInRange(0, 30));
        break;
    }

    const auto form = fixedDecimal(value, decimals, halfway).toStdString();
    const auto expected = reference(value, decimals, halfway);
    check(form == expected, "fixed-point form differs from the reference",
          QStringLiteral("%1 with %2 decimals: %3, expected %4")
              .arg(printed(value, 30).c_str())
              .arg(decimals)
              .arg(form.c_str(), expected.c_str()));

    // Whole numbers: every double the channel rounds lies below 2^52.
    if (std::isfinite(value) && std::fabs(value) < 4503599627370496.0) {
        check(roundHalfUp(value) == referenceRounding(value), "halves upward",
              QString::fromStdString(printed(value, 30)));
    }
    return 0;
}
