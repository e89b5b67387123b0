/*
 * Converts between hue, saturation and value and "#RRGGBB" text. The picker's numbers stay
 * fractions; rounding to 8 bits happens only in the text, so a round trip may shift them a little.
 */
#include "HsvColour.h"

#include "views/style/ViewHelpers.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// One channel from 0 to 255, where n is 5 for red, 3 for green and 1 for blue. Hue 120 at full
// saturation and value gives red k = 1, share 1, so 0, and green k = 5, share 0, so 255.
int channel(double n, double hue, double saturation, double value) {
    const double k = std::fmod(n + hue / 60, 6);
    const double share = std::max(0.0, std::min({k, 4 - k, 1.0}));
    return static_cast<int>(std::lround((value - value * saturation * share) * 255));
}

} // namespace

QString hsvToHex(double hue, double saturation, double value) {
    const auto digits = [](int level) {
        return QStringLiteral("%1").arg(std::clamp(level, 0, 255), 2, 16, QLatin1Char('0')).toUpper();
    };
    return u'#' + digits(channel(5, hue, saturation, value)) + digits(channel(3, hue, saturation, value)) +
           digits(channel(1, hue, saturation, value));
}

QString hsvToHex(const HsvColour& colour) {
    return hsvToHex(colour.hue, colour.saturation, colour.value);
}

std::optional<HsvColour> hexToHsv(QStringView hex) {
    if (!isHexColour(hex)) {
        return std::nullopt;
    }
    const auto level = [hex](int at) { return hex.mid(at, 2).toInt(nullptr, 16) / 255.0; };
    const double red = level(1);
    const double green = level(3);
    const double blue = level(5);
    const double max = std::max({red, green, blue});
    const double min = std::min({red, green, blue});
    const double spread = max - min;

    double hue = 0;
    // Grey has no spread, and dividing by it must be avoided.
    if (spread > 0) {
        if (max == red) {
            // fmod keeps the sign of the dividend; a negative hue is turned round below.
            hue = std::fmod((green - blue) / spread, 6);
        } else if (max == green) {
            hue = (blue - red) / spread + 2;
        } else {
            hue = (red - green) / spread + 4;
        }
        hue *= 60;
        // "#FF0080" gives about -30.1 here, which becomes 329.9.
        if (hue < 0) {
            hue += 360;
        }
    }
    return HsvColour{hue, max == 0 ? 0 : spread / max, max};
}

} // namespace quorvane
