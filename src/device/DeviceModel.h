#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// Who answered "id".
struct DeviceIdentity {
    QString id; // one token, no whitespace
    QString fw; // version of the firmware running now

    friend bool operator==(const DeviceIdentity&, const DeviceIdentity&) = default;
};

// The reply to "battery". Without a battery only `present` is set.
struct BatteryStatus {
    bool present = false;
    std::optional<double> volts;
    std::optional<double> percent;
    std::optional<bool> charging;

    friend bool operator==(const BatteryStatus&, const BatteryStatus&) = default;
};

// The indicator's settings. Colours are held as "#RRGGBB" with upper-case digits.
struct DeviceConfig {
    double threshOrange = 0; // dBA; from here up the orange colour
    double threshRed = 0;    // dBA; from here up the red colour
    double threshMax = 0;    // dBA; from here up the max colour, flashing
    QString colorGreen;
    QString colorOrange;
    QString colorRed;
    QString colorMax;
    int brightness = 0;   // 0..brightnessMax
    int averaging = 0;    // measuring windows averaged into one level, 1..averagingMax
    double smoothing = 0; // share of the remaining way to the target colour covered per cycle

    friend bool operator==(const DeviceConfig&, const DeviceConfig&) = default;
};

// The fields of `DeviceConfig`, in the order the indicator lists them.
enum class ConfigField {
    ThreshOrange,
    ThreshRed,
    ThreshMax,
    ColorGreen,
    ColorOrange,
    ColorRed,
    ColorMax,
    Brightness,
    Averaging,
    Smoothing,
};

// Every field, in the order of the indicator's usual "get config" reply.
QList<ConfigField> allConfigFields();
// The field's name as the code and the messages spell it ("threshOrange", "colorMax", ...).
QString configFieldName(ConfigField field);
// Whether two configurations agree on one field.
bool sameField(const DeviceConfig& left, const DeviceConfig& right, ConfigField field);

// Bounds of the settings. The threshold bounds are fixed; the others can be learned from the
// indicator's "get config" reply.
struct DeviceLimits {
    double threshMinDba = 30;
    double threshMaxDba = 130;
    int brightnessMax = 31;
    int averagingMax = 64;
    double smoothingMin = 0.01;
    double smoothingMax = 1;

    friend bool operator==(const DeviceLimits&, const DeviceLimits&) = default;
};

DeviceLimits defaultLimits();

// The value rules of the settings, one home for the window, the settings files and the command line.

// The closed range a numeric setting must lie in.
struct ValueRange {
    double low = 0;
    double high = 0;

    bool contains(double value) const { return value >= low && value <= high; }
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

bool isThresholdField(ConfigField field);
bool isColorField(ConfigField field);
// The range of a threshold, the brightness, the averaging or the smoothing; none for a colour.
std::optional<ValueRange> valueRange(ConfigField field, const DeviceLimits& limits);
// The field's value as a number; none for a colour.
std::optional<double> numericValue(const DeviceConfig& config, ConfigField field);
// orange < red < max, as the bands need them.
bool thresholdsInOrder(const DeviceConfig& config);
// Where the threshold `field` may move in `config` and still keep `gap` dBA from its neighbours,
// within the threshold range; never empty (low <= high).
ValueRange thresholdRoom(ConfigField field, const DeviceConfig& config, const DeviceLimits& limits,
                         double gap);

enum class LevelName { Green, Orange, Red, Max };

// "green", "orange", "red" or "max".
QString levelNameText(LevelName level);

struct LevelClassification {
    LevelName level = LevelName::Green;
    bool flashing = false; // only ever true for Max

    friend bool operator==(const LevelClassification&, const LevelClassification&) = default;
};

// The pair of settings that the single response speed stands for.
struct ResponseSettings {
    int averaging = 1;
    double smoothing = 0;

    friend bool operator==(const ResponseSettings&, const ResponseSettings&) = default;
};

// "#RRGGBB" with upper-case digits from six hexadecimal digits, optionally after one "#", with
// whitespace around allowed. Throws `Error` "not a #RRGGBB color: <text as given>" otherwise.
QString normalizeColor(const QString& text);

// The band a level falls in; a level equal to a threshold belongs to the higher band. The tests run
// from max down, so thresholds out of order still give an answer.
LevelClassification classifyLevel(double levelDba, const DeviceConfig& config);
QString colorForLevel(const DeviceConfig& config, LevelName level);

// Speed 0 is the slowest response (most averaging, slowest fade), 1 the fastest.
ResponseSettings settingsFromSpeed(double speed, const DeviceLimits& limits);
// The speed read back from averaging alone, 0..1.
double speedFromAveraging(int averaging, const DeviceLimits& limits);

// Whole percent, halves upward; 0 when the maximum is not positive.
int brightnessPercent(int brightness, int maximumBrightness);

} // namespace quorvane
