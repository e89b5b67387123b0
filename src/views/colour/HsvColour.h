#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane {

// A colour as the picker edits it: hue in degrees (0 to 360), saturation and value from 0 to 1.
struct HsvColour {
    double hue = 0;
    double saturation = 0;
    double value = 0;

    friend bool operator==(const HsvColour&, const HsvColour&) = default;
};

// "#RRGGBB" in upper case, each channel rounded to the nearest whole number.
QString hsvToHex(double hue, double saturation, double value);
QString hsvToHex(const HsvColour& colour);

// Reads "#RRGGBB" in either case; none for anything else. Grey has hue 0 and black saturation 0.
std::optional<HsvColour> hexToHsv(QStringView hex);

} // namespace quorvane
