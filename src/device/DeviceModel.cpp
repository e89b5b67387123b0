/*
 * Holds the rules for an indicator's settings: listing, naming and comparing them, giving the
 * range a value may take, checking colour text, and turning a measured level into a level name and
 * its colour. The functions keep no state; each works only from the config and limits passed in.
 * For display, a level goes through classifyLevel and the resulting name through colorForLevel. A
 * single speed from 0 to 1 stands for averaging and smoothing together, and settingsFromSpeed and
 * speedFromAveraging convert between the two forms.
 */
#include "DeviceModel.h"

#include "Error.h"
#include "NumberForm.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Accepts ASCII digits and letters only, so digits of other scripts are refused in a colour.
bool isHexDigit(QChar character) {
    const auto code = character.unicode();
    return (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'f') || (code >= u'A' && code <= u'F');
}

// Lower bound first, then upper, so that bounds out of order give the upper one instead of
// undefined behaviour.
template <typename T>
T boundedBy(T value, T lower, T upper) {
    // A NaN value passes through both calls unchanged, because each returns its first argument
    // when the comparison is false; settingsFromSpeed therefore tests for NaN beforehand.
    return std::min(std::max(value, lower), upper);
}

} // namespace

QList<ConfigField> allConfigFields() {
    return {ConfigField::ThreshOrange, ConfigField::ThreshRed,   ConfigField::ThreshMax,
            ConfigField::ColorGreen,   ConfigField::ColorOrange, ConfigField::ColorRed,
            ConfigField::ColorMax,     ConfigField::Brightness,  ConfigField::Averaging,
            ConfigField::Smoothing};
}

QString configFieldName(ConfigField field) {
    switch (field) {
    case ConfigField::ThreshOrange:
        return QStringLiteral("threshOrange");
    case ConfigField::ThreshRed:
        return QStringLiteral("threshRed");
    case ConfigField::ThreshMax:
        return QStringLiteral("threshMax");
    case ConfigField::ColorGreen:
        return QStringLiteral("colorGreen");
    case ConfigField::ColorOrange:
        return QStringLiteral("colorOrange");
    case ConfigField::ColorRed:
        return QStringLiteral("colorRed");
    case ConfigField::ColorMax:
        return QStringLiteral("colorMax");
    case ConfigField::Brightness:
        return QStringLiteral("brightness");
    case ConfigField::Averaging:
        return QStringLiteral("averaging");
    case ConfigField::Smoothing:
        return QStringLiteral("smoothing");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new field is not handled.
    return {};
}

// Values must match exactly, without tolerance, and colours compare as text, so "#ff0000" differs
// from "#FF0000" unless both went through normalizeColor.
bool sameField(const DeviceConfig& left, const DeviceConfig& right, ConfigField field) {
    switch (field) {
    case ConfigField::ThreshOrange:
        return left.threshOrange == right.threshOrange;
    case ConfigField::ThreshRed:
        return left.threshRed == right.threshRed;
    case ConfigField::ThreshMax:
        return left.threshMax == right.threshMax;
    case ConfigField::ColorGreen:
        return left.colorGreen == right.colorGreen;
    case ConfigField::ColorOrange:
        return left.colorOrange == right.colorOrange;
    case ConfigField::ColorRed:
        return left.colorRed == right.colorRed;
    case ConfigField::ColorMax:
        return left.colorMax == right.colorMax;
    case ConfigField::Brightness:
        return left.brightness == right.brightness;
    case ConfigField::Averaging:
        return left.averaging == right.averaging;
    case ConfigField::Smoothing:
        return left.smoothing == right.smoothing;
    }
    return false;
}

DeviceLimits defaultLimits() {
    return DeviceLimits{};
}

bool isThresholdField(ConfigField field) {
    return field == ConfigField::ThreshOrange || field == ConfigField::ThreshRed ||
           field == ConfigField::ThreshMax;
}

bool isColorField(ConfigField field) {
    return field == ConfigField::ColorGreen || field == ConfigField::ColorOrange ||
           field == ConfigField::ColorRed || field == ConfigField::ColorMax;
}

std::optional<ValueRange> valueRange(ConfigField field, const DeviceLimits& limits) {
    if (isThresholdField(field)) {
        // The full span for any threshold, whatever the other two are; thresholdRoom narrows it by
        // the neighbours.
        return ValueRange{limits.threshMinDba, limits.threshMaxDba};
    }
    switch (field) {
    case ConfigField::Brightness:
        return ValueRange{0, double(limits.brightnessMax)};
    case ConfigField::Averaging:
        return ValueRange{1, double(limits.averagingMax)};
    case ConfigField::Smoothing:
        return ValueRange{limits.smoothingMin, limits.smoothingMax};
    default:
        return std::nullopt;
    }
}

// Gives nothing for exactly the fields where valueRange gives nothing, the four colours, so the
// two can be used as a pair.
std::optional<double> numericValue(const DeviceConfig& config, ConfigField field) {
    switch (field) {
    case ConfigField::ThreshOrange:
        return config.threshOrange;
    case ConfigField::ThreshRed:
        return config.threshRed;
    case ConfigField::ThreshMax:
        return config.threshMax;
    case ConfigField::Brightness:
        return config.brightness;
    case ConfigField::Averaging:
        return config.averaging;
    case ConfigField::Smoothing:
        return config.smoothing;
    default:
        return std::nullopt;
    }
}

// Strict on both sides: equal neighbours, or a NaN, count as out of order.
bool thresholdsInOrder(const DeviceConfig& config) {
    return config.threshOrange < config.threshRed && config.threshRed < config.threshMax;
}

// The span a threshold can move in while staying at least gap away from its neighbours. With
// limits 30 to 120, orange 70, max 90 and gap 1, red gets 71 to 89. The limits must have their
// minimum no greater than their maximum, as std::clamp requires. Other fields get the full
// threshold limits.
ValueRange thresholdRoom(ConfigField field, const DeviceConfig& config, const DeviceLimits& limits,
                         double gap) {
    const double min = limits.threshMinDba;
    const double max = limits.threshMaxDba;
    double lower = min;
    double upper = max;
    switch (field) {
    case ConfigField::ThreshOrange:
        upper = config.threshRed - gap;
        break;
    case ConfigField::ThreshRed:
        lower = config.threshOrange + gap;
        upper = config.threshMax - gap;
        break;
    case ConfigField::ThreshMax:
        lower = config.threshRed + gap;
        break;
    default:
        break;
    }
    lower = std::clamp(lower, min, max);
    // Neighbours too close together would turn the span around: orange 80, max 80.5 and gap 1 give
    // 81 to 79.5. Raising the upper end to the lower one leaves the single point 81.
    upper = std::max(std::clamp(upper, min, max), lower);
    return ValueRange{lower, upper};
}

QString levelNameText(LevelName level) {
    switch (level) {
    case LevelName::Green:
        return QStringLiteral("green");
    case LevelName::Orange:
        return QStringLiteral("orange");
    case LevelName::Red:
        return QStringLiteral("red");
    case LevelName::Max:
        return QStringLiteral("max");
    }
    return {};
}

QString normalizeColor(const QString& text) {
    QString digits = text.trimmed();
    // Only one leading # is dropped, so "##12345" fails the digit test below; " ff8000 " and
    // "#ff8000" both become "#FF8000".
    if (digits.startsWith(u'#')) {
        digits.remove(0, 1);
    }
    if (digits.size() != 6 || !std::all_of(digits.cbegin(), digits.cend(), isHexDigit)) {
        throw Error(QStringLiteral("not a #RRGGBB color: ") + text);
    }
    return u'#' + digits.toUpper();
}

LevelClassification classifyLevel(double levelDba, const DeviceConfig& config) {
    if (levelDba >= config.threshMax) {
        return {LevelName::Max, true};
    }
    if (levelDba >= config.threshRed) {
        return {LevelName::Red, false};
    }
    if (levelDba >= config.threshOrange) {
        return {LevelName::Orange, false};
    }
    return {LevelName::Green, false};
}

QString colorForLevel(const DeviceConfig& config, LevelName level) {
    switch (level) {
    case LevelName::Green:
        return config.colorGreen;
    case LevelName::Orange:
        return config.colorOrange;
    case LevelName::Red:
        return config.colorRed;
    case LevelName::Max:
        return config.colorMax;
    }
    return {};
}

ResponseSettings settingsFromSpeed(double speed, const DeviceLimits& limits) {
    // A speed that is not a number would poison both settings; read it as the slowest.
    const double bounded = std::isnan(speed) ? 0.0 : boundedBy(speed, 0.0, 1.0);
    const double maximumWindows = limits.averagingMax;
    // Faster means fewer windows: speed 0 gives the maximum and speed 1 gives one. With a maximum
    // of 10, speed 0.5 gives 5.5, which rounds up to 6.
    const double windows = maximumWindows - bounded * (maximumWindows - 1);
    const auto averaging =
        static_cast<int>(boundedBy<long long>(roundHalfUp(windows), 1, limits.averagingMax));
    const double smoothing =
        boundedBy(limits.smoothingMin + bounded * (limits.smoothingMax - limits.smoothingMin),
                  limits.smoothingMin, limits.smoothingMax);
    return {averaging, smoothing};
}

// Inverse of the averaging half of settingsFromSpeed, though rounding there makes the way back
// approximate: with a maximum of 10, speed 0.5 became 6 windows, which read back as 4/9, about
// 0.44.
double speedFromAveraging(int averaging, const DeviceLimits& limits) {
    // With one window at most, the division below would be by zero; a single window is also what
    // full speed means.
    if (limits.averagingMax <= 1) {
        return 1.0;
    }
    const double maximumWindows = limits.averagingMax;
    const double speed = (maximumWindows - averaging) / (maximumWindows - 1);
    return boundedBy(speed, 0.0, 1.0);
}

int brightnessPercent(int brightness, int maximumBrightness) {
    if (maximumBrightness <= 0) {
        return 0;
    }
    // The cast keeps the division from truncating to whole numbers: 128 of 255 is 50.2, hence 50.
    // The result is not bounded, so a brightness above the maximum gives more than 100.
    return static_cast<int>(roundHalfUp(static_cast<double>(brightness) / maximumBrightness * 100.0));
}

} // namespace quorvane
