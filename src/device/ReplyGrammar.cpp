/*
 * Reads the indicator's text replies. Lines are trimmed and handed to matchers, which walk them
 * from left to right with a `LineScanner` and give typed values or nothing. Identity, battery and
 * level come from the first line that matches, while a configuration is gathered from all lines
 * into a `ConfigReading` that may have gaps. `completeConfig` then turns that reading into a full
 * `ConfigReadout`, or throws an `Error` naming the absent fields. Matchers ignore text after their
 * pattern, and none of them holds a value against the limits.
 */
#include "ReplyGrammar.h"

#include "Error.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

// Only ASCII digits count, where `QChar::isDigit` would take those of other scripts too;
// `integerValue` relies on this when it subtracts `u'0'`.
bool isAsciiDigit(QChar character) {
    return character.unicode() >= u'0' && character.unicode() <= u'9';
}

bool isHexDigit(QChar character) {
    const auto code = character.unicode();
    return isAsciiDigit(character) || (code >= u'a' && code <= u'f') || (code >= u'A' && code <= u'F');
}

bool isWordCharacter(QChar character) {
    const auto code = character.unicode();
    return isAsciiDigit(character) || (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
           code == u'_';
}

bool isDecimalCharacter(QChar character) {
    return isAsciiDigit(character) || character == u'.';
}

bool isSignedDecimalCharacter(QChar character) {
    return isDecimalCharacter(character) || character == u'-';
}

// The value of a run of digits, full stops and minus signs, read from its start the way people
// read it: one optional minus, digits, one full stop, digits. Whatever follows (a second full
// stop, another minus) ends the number. A run without any digit there, or one too long to hold
// as a finite number, is not a number: the line it stands in does not match.
std::optional<double> decimalValue(QStringView run) {
    // By example: "7.5.2" gives 7.5, "-.5" gives -0.5, "70." gives 70, and "." or "-" alone gives
    // none.
    qsizetype index = 0;
    const bool negative = index < run.size() && run[index] == u'-';
    if (negative) {
        ++index;
    }
    const qsizetype wholeStart = index;
    while (index < run.size() && isAsciiDigit(run[index])) {
        ++index;
    }
    const QStringView whole = run.sliced(wholeStart, index - wholeStart);
    QStringView fraction;
    if (index < run.size() && run[index] == u'.') {
        const qsizetype fractionStart = ++index;
        while (index < run.size() && isAsciiDigit(run[index])) {
            ++index;
        }
        fraction = run.sliced(fractionStart, index - fractionStart);
    }
    if (whole.isEmpty() && fraction.isEmpty()) {
        return std::nullopt;
    }
    QString number = negative ? QStringLiteral("-") : QString();
    number += whole.isEmpty() ? QStringLiteral("0") : whole.toString();
    if (!fraction.isEmpty()) {
        number += u'.' + fraction.toString();
    }
    bool converted = false;
    const double value = number.toDouble(&converted);
    if (!converted || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A run of digits in base 10; a value beyond what an int holds stays at the largest int.
int integerValue(QStringView digits) {
    long long value = 0;
    for (const QChar digit : digits) {
        value = value * 10 + (digit.unicode() - u'0');
        // Tested after every digit, so `value` is at most the largest int before the next
        // multiplication and the long long cannot overflow: 99999999999 stops at its tenth digit
        // with 2147483647.
        if (value > std::numeric_limits<int>::max()) {
            return std::numeric_limits<int>::max();
        }
    }
    return static_cast<int>(value);
}

// Reads one trimmed reply line from its first character onwards. Each step either consumes what
// it expects and reports success, or leaves the position where it was and reports failure.
class LineScanner {
public:
    // Keeps a view and not a copy, so the text must outlive the scanner; text captures are copied
    // out with `toString`.
    explicit LineScanner(QStringView line)
        : line_(line) {}

    // Case counts, so "dba:" and "dBA" are different literals.
    bool literal(QStringView text) {
        if (!rest().startsWith(text)) {
            return false;
        }
        position_ += text.size();
        return true;
    }

    // One or more whitespace characters.
    bool whitespace() {
        const auto start = position_;
        optionalWhitespace();
        return position_ > start;
    }

    void optionalWhitespace() {
        while (position_ < line_.size() && line_[position_].isSpace()) {
            ++position_;
        }
    }

    // A minus sign is not in this set, so a run that starts with one is empty and a negative
    // number fails the line.
    std::optional<double> decimal() { return runValue(isDecimalCharacter); }
    std::optional<double> signedDecimal() { return runValue(isSignedDecimalCharacter); }

    // Takes digits alone and stops before a full stop: in "1..64" it reads 1 and leaves "..64",
    // where `decimal` would swallow the whole run.
    std::optional<int> integer() {
        const auto digits = run(isAsciiDigit);
        if (digits.isEmpty()) {
            return std::nullopt;
        }
        return integerValue(digits);
    }

    // Takes everything up to the next whitespace or the end, punctuation included, so "1.4.0-b2"
    // stays one token.
    std::optional<QString> token() {
        const auto text = run([](QChar character) { return !character.isSpace(); });
        return text.isEmpty() ? std::nullopt : std::optional(text.toString());
    }

    std::optional<QString> word() {
        const auto text = run(isWordCharacter);
        return text.isEmpty() ? std::nullopt : std::optional(text.toString());
    }

    // Takes exactly `count` digits or nothing; further hexadecimal digits are left for the next
    // step. The `min` keeps `first` within the view near the end of the line.
    std::optional<QString> hexDigits(qsizetype count) {
        const auto text = rest().first(std::min(count, rest().size()));
        if (text.size() != count || !std::all_of(text.begin(), text.end(), isHexDigit)) {
            return std::nullopt;
        }
        position_ += count;
        return text.toString();
    }

    // Two decimals joined by "..". Both are runs of digits and full stops, so the first one is
    // taken as long as the rest still holds ".." and a non-empty second decimal.
    std::optional<std::pair<double, double>> decimalRange() {
        const auto whole = rest();
        qsizetype length = 0;
        while (length < whole.size() && isDecimalCharacter(whole[length])) {
            ++length;
        }
        // The search runs from the right and starts at `length - 3`, which leaves at least one
        // character for the second decimal. In "0.01..1" the run is 7 long, the split is found at
        // 4, and the halves read 0.01 and 1. With three full stops, as in "0.01...5", the
        // right-hand pair joins, and the first half "0.01." still reads as 0.01.
        for (qsizetype split = length - 3; split >= 1; --split) {
            if (whole[split] == u'.' && whole[split + 1] == u'.') {
                const auto low = decimalValue(whole.first(split));
                const auto high = decimalValue(whole.sliced(split + 2, length - split - 2));
                if (!low || !high) {
                    return std::nullopt;
                }
                // The position moves only on success, and then past the entire run, even where
                // `decimalValue` ended the second number early.
                position_ += length;
                return std::pair{*low, *high};
            }
        }
        return std::nullopt;
    }

private:
    QStringView rest() const { return line_.sliced(position_); }

    // Consumes the longest stretch of accepted characters, possibly none. It has no failure of its
    // own, so callers must treat an empty run as one.
    template <typename Accept>
    QStringView run(Accept accept) {
        const auto start = position_;
        while (position_ < line_.size() && accept(line_[position_])) {
            ++position_;
        }
        return line_.sliced(start, position_ - start);
    }

    // A run that is no number, such as "..", stays consumed; the matchers give up their line at
    // that point, so nothing reads on from there.
    template <typename Accept>
    std::optional<double> runValue(Accept accept) {
        return decimalValue(run(accept));
    }

    QStringView line_;
    qsizetype position_ = 0;
};

// Each matcher below takes one trimmed line and gives what the line's pattern captures.

std::optional<DeviceIdentity> matchIdentity(QStringView line) {
    LineScanner scan(line);
    if (!scan.literal(u"QUORVANE") || !scan.whitespace() || !scan.literal(u"id=")) {
        return std::nullopt;
    }
    const auto id = scan.token();
    if (!id || !scan.whitespace() || !scan.literal(u"fw=")) {
        return std::nullopt;
    }
    const auto fw = scan.token();
    if (!fw) {
        return std::nullopt;
    }
    return DeviceIdentity{*id, *fw};
}

// Accepts for example "battery: 3.98 V, 76 %, charging". The spaces before the units may be
// absent, but each comma must follow its unit directly. A line that matches means that a battery
// is present.
std::optional<BatteryStatus> matchBattery(QStringView line) {
    LineScanner scan(line);
    if (!scan.literal(u"battery:")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    const auto volts = scan.decimal();
    if (!volts) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"V,")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    const auto percent = scan.decimal();
    if (!percent) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"%,")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    const auto state = scan.word();
    if (!state) {
        return std::nullopt;
    }
    // Only the first word counts, and it must equal "charging": "not charging" yields "not" and so
    // false, as does any other word.
    return BatteryStatus{true, volts, percent, *state == u"charging"};
}

// The one matcher that takes a sign: "dba: -3.5 dBA" gives -3.5.
std::optional<double> matchLevel(QStringView line) {
    LineScanner scan(line);
    if (!scan.literal(u"dba:")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    const auto level = scan.signedDecimal();
    if (!level) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"dBA")) {
        return std::nullopt;
    }
    return level;
}

struct Thresholds {
    double orange = 0;
    double red = 0;
    double max = 0;
};

// All three must appear in this order with whitespace between them. Whether they rise from orange
// to max is not tested here; `thresholdsInOrder` has that rule.
std::optional<Thresholds> matchThresholds(QStringView line) {
    LineScanner scan(line);
    if (!scan.literal(u"thresholds (dBA):")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"orange=")) {
        return std::nullopt;
    }
    const auto orange = scan.decimal();
    if (!orange || !scan.whitespace() || !scan.literal(u"red=")) {
        return std::nullopt;
    }
    const auto red = scan.decimal();
    if (!red || !scan.whitespace() || !scan.literal(u"max=")) {
        return std::nullopt;
    }
    const auto max = scan.decimal();
    if (!max) {
        return std::nullopt;
    }
    return Thresholds{*orange, *red, *max};
}

// `max` stays empty when the line gives no such colour; `completeConfig` then falls back on red.
struct Colours {
    QString green;
    QString orange;
    QString red;
    std::optional<QString> max;
};

std::optional<Colours> matchColours(QStringView line) {
    LineScanner scan(line);
    if (!scan.literal(u"colors:")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"green=#")) {
        return std::nullopt;
    }
    const auto green = scan.hexDigits(6);
    if (!green || !scan.whitespace() || !scan.literal(u"orange=#")) {
        return std::nullopt;
    }
    const auto orange = scan.hexDigits(6);
    if (!orange || !scan.whitespace() || !scan.literal(u"red=#")) {
        return std::nullopt;
    }
    const auto red = scan.hexDigits(6);
    if (!red) {
        return std::nullopt;
    }
    // Stored with a "#" and upper-case digits, the form `DeviceConfig` holds, so that equal
    // colours compare equal however the reply spells them: "ff8000" becomes "#FF8000".
    Colours colours{u'#' + green->toUpper(), u'#' + orange->toUpper(), u'#' + red->toUpper(), std::nullopt};
    // The max part is optional: when it does not match in full it is simply not there.
    if (scan.whitespace() && scan.literal(u"max=#")) {
        if (const auto max = scan.hexDigits(6)) {
            colours.max = u'#' + max->toUpper();
        }
    }
    return colours;
}

struct Brightness {
    int value = 0;
    int maximum = 0;
};

// The literal fixes the lower bound at 0: "brightness: 12 (0..31)" gives 12 and 31. The value is
// not compared with the maximum.
std::optional<Brightness> matchBrightness(QStringView line) {
    LineScanner scan(line);
    if (!scan.literal(u"brightness:")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    const auto value = scan.integer();
    if (!value) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"(0..")) {
        return std::nullopt;
    }
    const auto maximum = scan.integer();
    if (!maximum || !scan.literal(u")")) {
        return std::nullopt;
    }
    return Brightness{*value, *maximum};
}

struct Averaging {
    int windows = 0;
    int maximum = 0;
};

// From "mic averaging: 8 windows (~0.4 s), range 1..64" it keeps 8 and 64. The duration and the
// lower bound must be readable for the line to match, but are then dropped, since only the maximum
// becomes a limit.
std::optional<Averaging> matchAveraging(QStringView line) {
    LineScanner scan(line);
    if (!scan.literal(u"mic averaging:")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    const auto windows = scan.integer();
    if (!windows || !scan.whitespace() || !scan.literal(u"windows")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"(~") || !scan.decimal()) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"s),")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"range")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.integer() || !scan.literal(u"..")) {
        return std::nullopt;
    }
    const auto maximum = scan.integer();
    if (!maximum) {
        return std::nullopt;
    }
    return Averaging{*windows, *maximum};
}

struct Smoothing {
    double value = 0;
    double minimum = 0;
    double maximum = 0;
};

// From "color smoothing: 0.15 per cycle (~1.2 s fade), range 0.01..1" it keeps 0.15, 0.01 and 1;
// the fade time must be readable but is dropped.
std::optional<Smoothing> matchSmoothing(QStringView line) {
    LineScanner scan(line);
    if (!scan.literal(u"color smoothing:")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    const auto value = scan.decimal();
    if (!value || !scan.whitespace() || !scan.literal(u"per cycle")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"(~") || !scan.decimal()) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"s fade),")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    if (!scan.literal(u"range")) {
        return std::nullopt;
    }
    scan.optionalWhitespace();
    // Two `decimal` calls around a ".." literal would not do: the first would consume both bounds
    // and the full stops between them.
    const auto range = scan.decimalRange();
    if (!range) {
        return std::nullopt;
    }
    return Smoothing{*value, range->first, range->second};
}

// Sets a field of the reading and remembers where the field first appeared.
template <typename T>
void setField(ConfigReading& reading, std::optional<T> PartialDeviceConfig::*member, ConfigField field,
              T value) {
    // A field that turns up again takes the later value but keeps its first place in `order`,
    // which therefore holds no duplicates.
    reading.found.*member = std::move(value);
    if (!reading.order.contains(field)) {
        reading.order.append(field);
    }
}

// The patterns begin with different literals, so at most one branch fits a line and the order of
// the branches does not matter. A line that fits none changes nothing.
void readConfigLine(ConfigReading& reading, QStringView line) {
    if (const auto thresholds = matchThresholds(line)) {
        setField(reading, &PartialDeviceConfig::threshOrange, ConfigField::ThreshOrange, thresholds->orange);
        setField(reading, &PartialDeviceConfig::threshRed, ConfigField::ThreshRed, thresholds->red);
        setField(reading, &PartialDeviceConfig::threshMax, ConfigField::ThreshMax, thresholds->max);
    } else if (const auto colours = matchColours(line)) {
        setField(reading, &PartialDeviceConfig::colorGreen, ConfigField::ColorGreen, colours->green);
        setField(reading, &PartialDeviceConfig::colorOrange, ConfigField::ColorOrange, colours->orange);
        setField(reading, &PartialDeviceConfig::colorRed, ConfigField::ColorRed, colours->red);
        // Without a max part nothing is set, so a max colour read from an earlier line stays.
        if (colours->max) {
            setField(reading, &PartialDeviceConfig::colorMax, ConfigField::ColorMax, *colours->max);
        }
    } else if (const auto brightness = matchBrightness(line)) {
        setField(reading, &PartialDeviceConfig::brightness, ConfigField::Brightness, brightness->value);
        reading.learned.brightnessMax = brightness->maximum;
    } else if (const auto averaging = matchAveraging(line)) {
        setField(reading, &PartialDeviceConfig::averaging, ConfigField::Averaging, averaging->windows);
        reading.learned.averagingMax = averaging->maximum;
    } else if (const auto smoothing = matchSmoothing(line)) {
        setField(reading, &PartialDeviceConfig::smoothing, ConfigField::Smoothing, smoothing->value);
        reading.learned.smoothingMin = smoothing->minimum;
        reading.learned.smoothingMax = smoothing->maximum;
    }
}

// The first line that the matcher accepts, or none.
template <typename Matcher>
auto firstMatch(const QStringList& lines, Matcher match) -> decltype(match(QStringView())) {
    // Trimming is needed because the matchers test from the very first character, and an indented
    // line would otherwise fail.
    for (const auto& line : lines) {
        if (auto found = match(QStringView(line).trimmed())) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace

// Lines that do not match are passed over, so other output ahead of the identity does no harm.
std::optional<DeviceIdentity> parseIdentity(const QStringList& lines) {
    return firstMatch(lines, matchIdentity);
}

// Does not fail: a reply without a matching line, an empty one included, reads as no battery, with
// the other values left unset.
BatteryStatus parseBattery(const QStringList& lines) {
    return firstMatch(lines, matchBattery).value_or(BatteryStatus{});
}

std::optional<double> parseDba(const QStringList& lines) {
    return firstMatch(lines, matchLevel);
}

// Goes through every line, as the settings are spread over several. Gaps are no failure here;
// `completeConfig` judges them.
ConfigReading parseConfig(const QStringList& lines) {
    ConfigReading reading;
    for (const auto& line : lines) {
        readConfigLine(reading, QStringView(line).trimmed());
    }
    return reading;
}

// The phrases must be in lower case, because `isRejection` lowers the reply line but not the
// phrase; one with a capital letter would not be found.
QStringList rejectionPhrases() {
    return {QStringLiteral("out of range"),    QStringLiteral("must be"),     QStringLiteral("usage:"),
            QStringLiteral("unknown command"), QStringLiteral("save failed"), QStringLiteral("not detected"),
            QStringLiteral("fw error:")};
}

// One phrase anywhere in one line is enough, so "Error: value Out Of Range" counts as a rejection.
// An empty reply does not.
bool isRejection(const QStringList& lines) {
    const auto phrases = rejectionPhrases();
    for (const auto& line : lines) {
        const auto lowered = line.toLower();
        for (const auto& phrase : phrases) {
            if (lowered.contains(phrase)) {
                return true;
            }
        }
    }
    return false;
}

// Works on its own copy of `base` and replaces just the bounds that were learned. The threshold
// bounds pass through untouched, as no reply line teaches them.
DeviceLimits withLearnedLimits(DeviceLimits base, const LearnedLimits& learned) {
    base.brightnessMax = learned.brightnessMax.value_or(base.brightnessMax);
    base.averagingMax = learned.averagingMax.value_or(base.averagingMax);
    base.smoothingMin = learned.smoothingMin.value_or(base.smoothingMin);
    base.smoothingMax = learned.smoothingMax.value_or(base.smoothingMax);
    return base;
}

// Collects every absent field before throwing, so that one message names them all: a reply without
// its thresholds line lists three names. The max colour is not required, because it has a
// fallback.
ConfigReadout completeConfig(const ConfigReading& reading) {
    const auto& found = reading.found;
    QStringList missing;
    const auto require = [&missing](const auto& value, ConfigField field) {
        if (!value) {
            missing.append(configFieldName(field));
        }
    };
    require(found.threshOrange, ConfigField::ThreshOrange);
    require(found.threshRed, ConfigField::ThreshRed);
    require(found.threshMax, ConfigField::ThreshMax);
    require(found.colorGreen, ConfigField::ColorGreen);
    require(found.colorOrange, ConfigField::ColorOrange);
    require(found.colorRed, ConfigField::ColorRed);
    require(found.brightness, ConfigField::Brightness);
    require(found.averaging, ConfigField::Averaging);
    require(found.smoothing, ConfigField::Smoothing);
    if (!missing.isEmpty()) {
        throw Error(
            QStringLiteral("incomplete config reply (missing %1)").arg(missing.join(QStringLiteral(", "))));
    }

    ConfigReadout readout;
    // The optionals may be dereferenced only after the check above. The values are matched by
    // position, so they must follow the declaration order of `DeviceConfig`; swapping two
    // neighbours of the same type would still compile.
    readout.config = DeviceConfig{*found.threshOrange,
                                  *found.threshRed,
                                  *found.threshMax,
                                  *found.colorGreen,
                                  *found.colorOrange,
                                  *found.colorRed,
                                  found.colorMax.value_or(*found.colorRed),
                                  *found.brightness,
                                  *found.averaging,
                                  *found.smoothing};
    readout.order = reading.order;
    // The fallback colour gets a place too, at the end, so for a reading from `parseConfig` the
    // order lists all ten fields once each.
    if (!found.colorMax) {
        readout.order.append(ConfigField::ColorMax);
    }
    // Starts from the defaults, so a bound that the reply did not give keeps its default value.
    readout.limits = withLearnedLimits(defaultLimits(), reading.learned);
    return readout;
}

} // namespace quorvane
