// The indicator's reply lines: identity, battery, level, settings with their limits, refusals.
#include "FuzzCheck.h"

#include "device/Error.h"
#include "device/ReplyGrammar.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

using namespace quorvane;
using fuzz::check;

namespace {

// The shortest fixed-point text that reads back as exactly `value`.
QString exactText(double value) {
    // The largest double has 309 digits before the point, and the smallest needs a little over 320
    // places after it, so 400 characters hold a finite value with its sign. to_chars writes no
    // terminating null, which is why the length is taken from end.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    check(error == std::errc{}, "a finite number has a fixed form");
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

// A missing value passes, since a reply need not carry each figure; only a NaN or an infinity
// fails.
bool finite(std::optional<double> value) {
    return !value || std::isfinite(*value);
}

// The reply of "get config" as the indicator writes it, from a complete readout.
QStringList configLines(const ConfigReadout& readout) {
    const auto& config = readout.config;
    const auto& limits = readout.limits;
    // The multi-argument arg calls fill their places in one pass, so a colour text that itself
    // contains %1 is not replaced by the next argument.
    return {
        QStringLiteral("thresholds (dBA): orange=%1 red=%2 max=%3")
            .arg(exactText(config.threshOrange), exactText(config.threshRed), exactText(config.threshMax)),
        QStringLiteral("colors: green=%1 orange=%2 red=%3 max=%4")
            .arg(config.colorGreen, config.colorOrange, config.colorRed, config.colorMax),
        QStringLiteral("brightness: %1 (0..%2)").arg(config.brightness).arg(limits.brightnessMax),
        QStringLiteral("mic averaging: %1 windows (~0.1 s), range 1..%2")
            .arg(config.averaging)
            .arg(limits.averagingMax),
        QStringLiteral("color smoothing: %1 per cycle (~1.0 s fade), range %2..%3")
            .arg(exactText(config.smoothing), exactText(limits.smoothingMin), exactText(limits.smoothingMax)),
    };
}

// Compares a parse of the whole reply with parses of its single lines. When no line holds an
// identity, both sides are empty and still have to agree.
void checkIdentity(const QStringList& lines) {
    const auto identity = parseIdentity(lines);
    std::optional<DeviceIdentity> first;
    for (const auto& line : lines) {
        // The assignment is intended: a line without an identity leaves first empty, and the loop
        // stops at the first line that yields one.
        if ((first = parseIdentity({line}))) {
            break;
        }
    }
    check(identity == first, "the identity is that of the first identity line");
    if (identity) {
        const auto blank = [](QChar c) { return c.isSpace(); };
        check(!identity->id.isEmpty() && std::none_of(identity->id.begin(), identity->id.end(), blank),
              "an identity's id is one word", identity->id);
        check(!identity->fw.isEmpty() && std::none_of(identity->fw.begin(), identity->fw.end(), blank),
              "an identity's version is one word", identity->fw);
        const auto written = QStringLiteral("QUORVANE id=%1 fw=%2").arg(identity->id, identity->fw);
        check(parseIdentity({written}) == identity, "an identity reads back from its written form", written);
    }
}

void checkNumbers(const QStringList& lines) {
    // A reply may give volts, percent, both or neither, so each figure is tested only where it is
    // present.
    const auto battery = parseBattery(lines);
    check(finite(battery.volts) && finite(battery.percent), "battery figures are finite numbers");
    check(!battery.volts || *battery.volts >= 0, "a battery voltage has no sign");

    const auto level = parseDba(lines);
    check(finite(level), "a level is a finite number");
    if (level) {
        // The level is compared for exact equality, so it is written without rounding: 43.2
        // becomes "dba: 43.2 dBA" and must parse to the same double.
        const auto written = QStringLiteral("dba: %1 dBA").arg(exactText(*level));
        check(parseDba({written}) == level, "a level reads back from its written form", written);
    }
}

void checkConfig(const QStringList& lines) {
    const auto reading = parseConfig(lines);
    const auto& found = reading.found;
    check(finite(found.threshOrange) && finite(found.threshRed) && finite(found.threshMax) &&
              finite(found.smoothing) && finite(reading.learned.smoothingMin) &&
              finite(reading.learned.smoothingMax),
          "settings are finite numbers");
    // indexOf finds the first occurrence, so a field listed at 0 and again at 3 gives 0 for index
    // 3 and fails.
    for (qsizetype index = 0; index < reading.order.size(); ++index) {
        check(reading.order.indexOf(reading.order[index]) == index, "each field is listed once");
    }
    try {
        // completeConfig either returns a full readout or throws an Error, which the handler below
        // checks for its wording. Arbitrary input may take either path.
        const auto readout = completeConfig(reading);
        // The ten are three thresholds, four colours, brightness, averaging and smoothing.
        check(readout.order.size() == 10, "a complete readout lists every field");
        const auto written = configLines(readout);
        const auto again = completeConfig(parseConfig(written));
        // The order is left out of the comparison: configLines writes a fixed order, while the
        // input may have listed its fields in another.
        check(again.config == readout.config && again.limits == readout.limits,
              "a configuration reads back from its written form", written.join(u'\n'));
    } catch (const Error& error) {
        check(error.message().startsWith(QStringLiteral("incomplete config reply (missing ")),
              "an incomplete reply names what is missing", error.message());
    }
}

void checkRejection(const QStringList& lines) {
    const bool rejected = isRejection(lines);
    const bool anyLine =
        std::any_of(lines.begin(), lines.end(), [](const QString& line) { return isRejection({line}); });
    check(rejected == anyLine, "a reply is a refusal when one of its lines is");
    // Upper-casing can alter text outside ASCII, as when ß becomes SS, so the case check is
    // limited to replies made of ASCII alone.
    const bool ascii = std::all_of(lines.begin(), lines.end(), [](const QString& line) {
        return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; });
    });
    if (ascii) {
        QStringList upper;
        for (const auto& line : lines) {
            upper.append(line.toUpper());
        }
        check(isRejection(upper) == rejected, "refusals are recognised in any case");
    }
}

} // namespace

// Bytes that are not valid UTF-8 turn into replacement characters instead of ending the run.
// Splitting at the line feed keeps empty lines and a trailing carriage return, so the parsers meet
// those too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(u'\n');
    checkIdentity(lines);
    checkNumbers(lines);
    checkConfig(lines);
    checkRejection(lines);
    return 0;
}
