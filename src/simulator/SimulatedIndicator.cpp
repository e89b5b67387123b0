/*
 * Imitates the indicator's serial console in memory: written text is gathered into lines, each
 * finished line runs as a command, and echo, replies and prompts go back through queued calls.
 * Commands work on state_, the settings in use, and fw_, the firmware slots; settings reach the
 * store through "save", firmware changes as they happen. Opening the answering port is a start-up:
 * both are loaded again and bootFirmware() decides which image runs, which is what completes an
 * install. linkGeneration_ ties queued output to its link, and powerCycle_ ties a scheduled reboot
 * to the power supply.
 */
#include "SimulatedIndicator.h"

#include "device/NumberForm.h"
#include "firmware/FirmwareImage.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <type_traits>

namespace quorvane {

namespace {

// Settings and firmware state are separate records, so one that cannot be parsed leaves the other
// usable. The third key is just read here: any text under it makes uploads fail partway, see
// dataReply().
const auto configKey = QStringLiteral("quorvane.simulated.config");
const auto firmwareKey = QStringLiteral("quorvane.simulated.firmware");
const auto failUploadKey = QStringLiteral("quorvane.simulated.failUpload");

const auto ledUsage = QStringLiteral("usage: led demo | led auto | led #RRGGBB");
const auto getUsage =
    QStringLiteral("usage: get config | thresholds | colors | brightness | averaging | smoothing");
const auto setUsage = QStringLiteral("usage: set threshold N V | set color N #RRGGBB | set brightness N | "
                                     "set averaging N | set smoothing V");
const auto firmwareUsage =
    QStringLiteral("usage: fw info | begin <b64> | data <b64> <crc> | end | install | confirm | abort");

// The bounds of a setting or a firmware field. A stored record is held to the same bounds as a
// typed command, so a hand-edited or corrupted store cannot feed values the interpreter never
// produces into its arithmetic.
struct Bounds {
    double lowest;
    double highest;

    // False for NaN too.
    bool hold(double value) const { return value >= lowest && value <= highest; }
};

constexpr Bounds thresholdBounds{30, 130};
constexpr Bounds brightnessBounds{0, 31};
constexpr Bounds averagingBounds{1, SimulatedIndicator::averagingMaximum};
// The lower bound also keeps fadeSeconds() away from zero, where it would divide by log(1) = 0.
constexpr Bounds smoothingBounds{0.01, 1};
constexpr Bounds imageSizeBounds{1, SimulatedIndicator::largestImage};
// Image headers carry security versions as unsigned 32-bit numbers.
constexpr Bounds securityVersionBounds{0, std::numeric_limits<std::uint32_t>::max()};
// Start-ups on trial are counted one at a time; no real count comes near this.
constexpr Bounds trialBounds{0, std::numeric_limits<std::uint32_t>::max()};

// The engine and the distribution live inside the returned function and advance with each call,
// hence the mutable lambda. Values run from 0 up to, but not including, 1.
RandomSource seededRandom() {
    return [engine = std::mt19937(std::random_device{}()),
            distribution = std::uniform_real_distribution<double>(0.0, 1.0)]() mutable {
        return distribution(engine);
    };
}

// ASCII digits alone. QChar::isDigit() also accepts the digits of other scripts, which the number
// conversion below could not read.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int hexDigitValue(QChar c) {
    if (isDigit(c)) {
        return c.unicode() - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c.unicode() - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c.unicode() - u'A' + 10;
    }
    return -1;
}

// Returns `from` itself when no digit stands there, which is how callers tell an empty run of
// digits.
qsizetype skipDigits(const QString& text, qsizetype from) {
    while (from < text.size() && isDigit(text[from])) {
        ++from;
    }
    return from;
}

// Converts plain ASCII number text; values beyond the range of a double become infinite (or zero
// for a vanishing exponent), which every range check then refuses.
double toDouble(const QString& text) {
    // std::from_chars does not accept a leading plus, so the sign is stepped over here and a minus
    // is put back at the end.
    const std::string ascii = text.toStdString();
    const bool negative = !ascii.empty() && ascii.front() == '-';
    const auto begin =
        ascii.data() + ((!ascii.empty() && (ascii.front() == '-' || ascii.front() == '+')) ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), value);
    // from_chars leaves the value untouched when it is out of range, so the direction is read from
    // the text: "1e400" has no minus after the "e" and becomes infinite, "1e-400" has one and
    // becomes 0. "-1e400" ends as minus infinity, which a range check refuses as well.
    if (error == std::errc::result_out_of_range) {
        const auto exponent = ascii.find_first_of("eE");
        const bool vanishing =
            exponent != std::string::npos && ascii.find('-', exponent) != std::string::npos;
        value = vanishing ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

// The longest decimal number at the start of a typed word ("65.5dB" reads 65.5); none when the word
// does not begin with one.
std::optional<double> leadingDecimal(const QString& word) {
    qsizetype end = 0;
    if (end < word.size() && (word[end] == u'+' || word[end] == u'-')) {
        ++end;
    }
    const auto integerStart = end;
    end = skipDigits(word, end);
    bool anyDigits = end > integerStart;
    // A point counts when a digit stands on at least one side of it: ".5" reads 0.5 and "5." reads
    // 5, but "." alone is no number.
    if (end < word.size() && word[end] == u'.') {
        const auto fractionEnd = skipDigits(word, end + 1);
        if (anyDigits || fractionEnd > end + 1) {
            anyDigits = true;
            end = fractionEnd;
        }
    }
    if (!anyDigits) {
        return std::nullopt;
    }
    // The exponent is taken only if digits follow it. "7e1" reads 70, while "70e" and "70e+" both
    // read 70 because `end` stays before the "e".
    if (end < word.size() && (word[end] == u'e' || word[end] == u'E')) {
        auto exponent = end + 1;
        if (exponent < word.size() && (word[exponent] == u'+' || word[exponent] == u'-')) {
            ++exponent;
        }
        const auto exponentEnd = skipDigits(word, exponent);
        if (exponentEnd > exponent) {
            end = exponentEnd;
        }
    }
    return toDouble(word.left(end));
}

// The longest integer at the start of a typed word ("16.7" reads 16).
std::optional<double> leadingInteger(const QString& word) {
    // The result is a double so that a very long number does not overflow here; the caller checks
    // the range before converting it to int. Typing 99999999999 is therefore refused as out of
    // range instead of wrapping round.
    qsizetype end = 0;
    if (end < word.size() && (word[end] == u'+' || word[end] == u'-')) {
        ++end;
    }
    const auto digitsStart = end;
    end = skipDigits(word, end);
    if (end == digitsStart) {
        return std::nullopt;
    }
    return toDouble(word.left(end));
}

// A checksum word read as hexadecimal, with an optional sign and "0x"; none when it holds no digits.
std::optional<long long> leadingHex(const QString& word) {
    qsizetype position = 0;
    bool negative = false;
    if (position < word.size() && (word[position] == u'+' || word[position] == u'-')) {
        negative = word[position] == u'-';
        ++position;
    }
    // The prefix is skipped before digits are counted, so "0x" alone gives none. "0x1F" goes on
    // with 1, then 1 * 16 + 15 = 31.
    if (position + 1 < word.size() && word[position] == u'0' &&
        (word[position + 1] == u'x' || word[position + 1] == u'X')) {
        position += 2;
    }
    long long value = 0;
    bool anyDigits = false;
    for (; position < word.size(); ++position) {
        const int digit = hexDigitValue(word[position]);
        // Reading stops at the first character that is no hexadecimal digit and keeps what came
        // before, so "1Fz" is 31 too.
        if (digit < 0) {
            break;
        }
        anyDigits = true;
        // Tested before the multiplication, since overflow of a signed number is undefined. At the
        // limit itself, value * 16 + 15 still fits.
        if (value > (std::numeric_limits<long long>::max() >> 4)) {
            return std::numeric_limits<long long>::max(); // matches no checksum
        }
        value = value * 16 + digit;
    }
    if (!anyDigits) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// The length must match exactly. Stored and set colours are checked in upper case, while "led"
// accepts both cases.
bool isHexDigits(const QString& text, qsizetype count, bool upperOnly) {
    if (text.size() != count) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [upperOnly](QChar c) {
        return isDigit(c) || (c >= u'A' && c <= u'F') || (!upperOnly && c >= u'a' && c <= u'f');
    });
}

std::optional<QByteArray> decodeBase64(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7F) {
            return std::nullopt;
        }
    }
    // A lone trailing character carries fewer than eight bits; the decoder would drop it silently.
    if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    // Without the abort option the decoder skips characters it does not know and returns the rest,
    // so a damaged chunk would pass as a shorter one.
    auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *std::move(decoded);
}

QString integerText(std::int64_t value) {
    return QString::number(value);
}

QString slotLine(const QString& name, const std::optional<SimulatedIndicator::FirmwareSlot>& slot) {
    if (!slot) {
        return QStringLiteral("fw %1: none").arg(name);
    }
    return QStringLiteral("fw %1: version=%2 security=%3 size=%4")
        .arg(name, slot->version, integerText(slot->securityVersion), integerText(slot->imageSize));
}

// A window lasts 100 ms, so 16 windows give 1600 / 1000.0 = 1.6 s. The divisor is a double to keep
// the fraction.
QString secondsOfWindows(int windows) {
    return fixedDecimal(windows * 100 / 1000.0, 1);
}

// Stored records are laid over the defaults field by field; a field of the wrong kind, or outside
// what a command could have set, keeps its default.
void readNumber(const QJsonObject& object, const QString& name, Bounds bounds, double& field) {
    const auto value = object.value(name);
    if (value.isDouble() && bounds.hold(value.toDouble())) {
        field = value.toDouble();
    }
}

template <typename Integer>
void readInteger(const QJsonObject& object, const QString& name, Bounds bounds, Integer& field) {
    static_assert(std::is_integral_v<Integer>);
    const auto value = object.value(name);
    if (!value.isDouble()) {
        return;
    }
    // A fraction is refused and not rounded: a stored brightness of 12.5 leaves the default in
    // place.
    const double number = value.toDouble();
    // Every bound is well inside the field's type, so the conversion below is exact.
    if (bounds.hold(number) && std::trunc(number) == number) {
        field = static_cast<Integer>(number);
    }
}

void readText(const QJsonObject& object, const QString& name, QString& field) {
    if (object.value(name).isString()) {
        field = object.value(name).toString();
    }
}

// A colour as "set color" takes it: its first "#" removed wherever it stands, then exactly six
// hexadecimal digits, held in upper case.
std::optional<QString> colourDigits(QString text) {
    if (const auto hash = text.indexOf(u'#'); hash >= 0) {
        text.remove(hash, 1);
    }
    text = text.toUpper();
    return isHexDigits(text, 6, true) ? std::optional(text) : std::nullopt;
}

void readColour(const QJsonObject& object, const QString& name, QString& field) {
    if (const auto digits = colourDigits(object.value(name).toString())) {
        field = *digits;
    }
}

void readSlot(const QJsonObject& object, const QString& name,
              std::optional<SimulatedIndicator::FirmwareSlot>& field) {
    // Three cases: an explicit null empties the slot, an object replaces it, and a missing name or
    // another type leaves the default. Inside an object, each unusable field keeps the default of
    // a new FirmwareSlot, not that of the slot being replaced.
    const auto value = object.value(name);
    if (value.isNull()) {
        field.reset();
    } else if (value.isObject()) {
        SimulatedIndicator::FirmwareSlot slot;
        const auto record = value.toObject();
        readText(record, QStringLiteral("version"), slot.version);
        readInteger(record, QStringLiteral("securityVersion"), securityVersionBounds, slot.securityVersion);
        readInteger(record, QStringLiteral("imageSize"), imageSizeBounds, slot.imageSize);
        field = slot;
    }
}

// An empty slot is written as null instead of being left out, because readSlot() takes a missing
// name as "keep the default".
QJsonValue slotJson(const std::optional<SimulatedIndicator::FirmwareSlot>& slot) {
    if (!slot) {
        return QJsonValue::Null;
    }
    return QJsonObject{{QStringLiteral("version"), slot->version},
                       {QStringLiteral("securityVersion"), static_cast<double>(slot->securityVersion)},
                       {QStringLiteral("imageSize"), static_cast<double>(slot->imageSize)}};
}

// A missing record, broken JSON and JSON that is not an object all give none, so the callers start
// from their defaults instead of failing.
std::optional<QJsonObject> storedObject(const QSettings& store, const QString& key) {
    const auto text = store.value(key).toString();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

QString jsonText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The names must match those loadSettings() reads; a name changed on one side alone would silently
// bring back the default at the next start-up.
QJsonObject settingsJson(const SimulatedIndicator::Settings& settings) {
    return QJsonObject{{QStringLiteral("threshOrange"), settings.threshOrange},
                       {QStringLiteral("threshRed"), settings.threshRed},
                       {QStringLiteral("threshMax"), settings.threshMax},
                       {QStringLiteral("colorGreen"), settings.colorGreen},
                       {QStringLiteral("colorOrange"), settings.colorOrange},
                       {QStringLiteral("colorRed"), settings.colorRed},
                       {QStringLiteral("colorMax"), settings.colorMax},
                       {QStringLiteral("brightness"), settings.brightness},
                       {QStringLiteral("averaging"), settings.averaging},
                       {QStringLiteral("smoothing"), settings.smoothing}};
}

} // namespace

// Loads the stored state but does not call bootFirmware(). That belongs to open(), so creating the
// object neither uses up a trial start nor installs a staged image.
SimulatedIndicator::SimulatedIndicator(QSettings& store, SimulatedTiming timing, RandomSource random,
                                       QObject* parent)
    : QObject(parent)
    , store_(store)
    , timing_(timing)
    , random_(random ? std::move(random) : seededRandom())
    , startedAt_(std::chrono::steady_clock::now()) {
    saved_ = loadSettings();
    state_ = saved_;
    fw_ = loadFirmware();
}

PortInfo SimulatedIndicator::open(std::optional<QString> path) {
    const QString name = path.value_or(QStringLiteral("MOCK0"));
    // Raised for either port, so output still queued for the previous link is not delivered on the
    // new one.
    ++linkGeneration_;
    line_.clear();
    // Another port opens without error but stays silent: open_ is false, so write() ignores what
    // is sent to it.
    if (name != QStringLiteral("MOCK0")) {
        open_ = false;
        return PortInfo{name, name, false, std::nullopt, std::nullopt, std::nullopt};
    }
    // Every open is a start-up: unsaved settings and any half-done transfer are gone.
    open_ = true;
    startedAt_ = std::chrono::steady_clock::now();
    saved_ = loadSettings();
    state_ = saved_;
    transfer_.reset();
    fw_ = loadFirmware();
    // Must follow loadFirmware(), as it decides from the stored slots and stores its result.
    bootFirmware();
    return PortInfo{name, name, true, std::nullopt, std::nullopt, std::nullopt};
}

// Leaves state_ and fw_ alone; the next open() replaces them. A scheduled install reboot also
// stays due, unlike after unplug().
void SimulatedIndicator::close() {
    open_ = false;
    line_.clear();
    ++linkGeneration_;
}

// The raised powerCycle_ makes a reboot that is already scheduled do nothing when its timer fires.
void SimulatedIndicator::unplug() {
    close();
    ++powerCycle_;
}

// Text may arrive in pieces of any size, since line_ keeps an unfinished line between calls. A
// carriage return and a line feed each end a line, so "id\r\n" runs "id" once and then sends a
// second prompt for the empty line. While the link is closed, text is dropped.
void SimulatedIndicator::write(QString text) {
    for (qsizetype index = 0; index < text.size() && open_; ++index) {
        const QChar character = text[index];
        if (character == u'\n' || character == u'\r') {
            emitText(QStringLiteral("\r\n"));
            const QString taken = line_.trimmed();
            line_.clear();
            if (!taken.isEmpty()) {
                handleLine(taken);
            }
            emitText(QStringLiteral("> "));
            continue;
        }
        QString piece(character);
        // A character outside the basic plane is echoed whole, not as two halves.
        if (character.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            piece += text[++index];
        }
        line_ += piece;
        // During a transfer the typed characters are not echoed, but the line break, the reply and
        // the prompt are still sent.
        if (!transfer_) {
            emitText(piece);
        }
    }
}

// Only the declared header fields are kept. They are enough for the later checks, as the
// simulation stores no image bytes.
std::optional<SimulatedIndicator::FirmwareSlot> SimulatedIndicator::readImageHeader(const QString& base64) {
    const auto header = decodeBase64(base64);
    const auto fields = header ? readFirmwareHeaderFields(*header) : std::nullopt;
    if (!fields) {
        return std::nullopt;
    }
    return FirmwareSlot{fields->version, fields->securityVersion, fields->imageSize};
}

double SimulatedIndicator::fadeSeconds(double smoothing) {
    if (smoothing >= 1) {
        return 0;
    }
    constexpr double cycleSeconds = 0.2;
    return std::log(0.1) / std::log(1 - smoothing) * cycleSeconds;
}

// Runs once for each start-up of the answering port. A pending staged image is either thrown away
// or moved to running on trial; without one, an image on trial uses up one more start. A confirmed
// image with nothing pending is left as it is.
void SimulatedIndicator::bootFirmware() {
    if (fw_.pending && fw_.staged && revertsInstalls_) {
        // The new image does not start: the previous one, still in place, runs on.
        fw_.staged.reset();
        fw_.pending = false;
    } else if (fw_.pending && fw_.staged) {
        // The image being replaced becomes golden, the one to fall back to. This must come before
        // running is overwritten.
        if (fw_.running) {
            fw_.golden = fw_.running;
        }
        fw_.running = fw_.staged;
        fw_.staged.reset();
        fw_.state = QStringLiteral("trial");
        fw_.trials = 0;
        fw_.pending = false;
    } else if (fw_.state == QStringLiteral("trial")) {
        // Returns to the golden image once the trial starts are used up without a "fw confirm".
        // With no golden image there is nothing to return to, so the trial goes on and the count
        // keeps rising.
        if (fw_.trials >= maximumTrials && fw_.golden) {
            fw_.running = fw_.golden;
            fw_.state = QStringLiteral("confirmed");
            fw_.trials = 0;
        } else {
            ++fw_.trials;
        }
    }
    // Stored on each start-up, because the next open() reads the trial count back from the store.
    storeFirmware();
}

// The caller passes a line that is not blank, so there is at least one word and front() is valid.
// Runs of spaces count as one when splitting, but the reply to an unknown command quotes the line
// as typed. Command words are case-sensitive.
void SimulatedIndicator::handleLine(const QString& line) {
    const QStringList words = line.simplified().split(u' ');
    const QString argument = words.mid(1).join(u' ');
    const QString command = words.front();
    QString text;
    if (command == QStringLiteral("id")) {
        text = QStringLiteral("QUORVANE id=%1 fw=%2").arg(QLatin1String(identifier), runningVersion());
    } else if (command == QStringLiteral("version")) {
        text = QStringLiteral("Quorvane v") + runningVersion();
    } else if (command == QStringLiteral("battery")) {
        text = QStringLiteral("battery: 3.914 V, 78.5 %, discharging");
    } else if (command == QStringLiteral("dba")) {
        text = levelReply();
    } else if (command == QStringLiteral("led")) {
        text = ledReply(argument);
    } else if (command == QStringLiteral("save")) {
        text = saveReply();
    } else if (command == QStringLiteral("get")) {
        text = getReply(argument);
    } else if (command == QStringLiteral("set")) {
        text = setReply(words.mid(1));
    } else if (command == QStringLiteral("fw")) {
        text = firmwareReply(words.mid(1));
    } else {
        text = QStringLiteral("unknown command: \"%1\" (type 'help')").arg(line);
    }
    emitLines(text.split(u'\n'));
}

// Each request moves level_ one random step on from the last reply, so the readings wander instead
// of jumping about. open() restarts the warm-up time but not the level.
QString SimulatedIndicator::levelReply() {
    if (std::chrono::steady_clock::now() - startedAt_ < timing_.warmUp) {
        return QStringLiteral("dba: warming up...");
    }
    // More averaging gives smaller steps, from 8 windows up. With a random value between 0 and 1,
    // a step lies between -2.7 and 3.3 dBA at 8 windows or fewer, and between -1.35 and 1.65 at
    // 16, where the divisor is 2.
    const double divisor = std::max(1.0, state_.averaging / 8.0);
    level_ = std::clamp(level_ + (random_() - 0.45) * 6 / divisor, lowestLevel, highestLevel);
    return QStringLiteral("dba: %1 dBA").arg(fixedDecimal(level_, 1));
}

// Answers without changing any state. The "#" may be left out, but unlike in "set color" it is
// removed only from the front.
QString SimulatedIndicator::ledReply(const QString& argument) const {
    if (argument == QStringLiteral("demo")) {
        return QStringLiteral("led: playing demo");
    }
    if (argument == QStringLiteral("auto")) {
        return QStringLiteral("led: live sound-level colors");
    }
    const QString digits = argument.startsWith(u'#') ? argument.mid(1) : argument;
    if (isHexDigits(digits, 6, false)) {
        return QStringLiteral("led: holding #%1 ('led auto' to resume)").arg(digits.toUpper());
    }
    return ledUsage;
}

// Reports state_, so values that were set but not yet saved show up here. "config" joins the same
// five lines that the single queries return, which keeps both forms alike.
QString SimulatedIndicator::getReply(const QString& argument) const {
    const QString thresholds = QStringLiteral("thresholds (dBA): orange=%1 red=%2 max=%3")
                                   .arg(fixedDecimal(state_.threshOrange, 1),
                                        fixedDecimal(state_.threshRed, 1), fixedDecimal(state_.threshMax, 1));
    const QString colors = QStringLiteral("colors: green=#%1 orange=#%2 red=#%3 max=#%4")
                               .arg(state_.colorGreen, state_.colorOrange, state_.colorRed, state_.colorMax);
    const QString brightness = QStringLiteral("brightness: %1 (0..31)").arg(state_.brightness);
    const QString averaging = QStringLiteral("mic averaging: %1 windows (~%2 s), range 1..%3")
                                  .arg(state_.averaging)
                                  .arg(secondsOfWindows(state_.averaging))
                                  .arg(averagingMaximum);
    const QString smoothing =
        QStringLiteral("color smoothing: %1 per cycle (~%2 s fade), range 0.01..1.00")
            .arg(fixedDecimal(state_.smoothing, 2), fixedDecimal(fadeSeconds(state_.smoothing), 1));
    if (argument == QStringLiteral("config")) {
        return QStringList{thresholds, colors, brightness, averaging, smoothing}.join(u'\n');
    }
    if (argument == QStringLiteral("thresholds")) {
        return thresholds;
    }
    if (argument == QStringLiteral("colors")) {
        return colors;
    }
    if (argument == QStringLiteral("brightness")) {
        return brightness;
    }
    if (argument == QStringLiteral("averaging")) {
        return averaging;
    }
    if (argument == QStringLiteral("smoothing")) {
        return smoothing;
    }
    return getUsage;
}

// Changes state_ alone; the store is left to saveReply(), so a start-up before "save" undoes the
// change. Missing words read as empty text through value() and end in the error or usage reply
// that fits. Each value is checked before it is assigned, so a refused command leaves the setting
// as it was. The order of the thresholds among themselves is not checked here.
QString SimulatedIndicator::setReply(const QStringList& words) {
    const QString what = words.value(0);
    const QString second = words.value(1);
    const QString third = words.value(2);
    const QString persist = QStringLiteral(" ('save' to persist)");

    if (what == QStringLiteral("threshold")) {
        double* field = second == QStringLiteral("orange") ? &state_.threshOrange
                        : second == QStringLiteral("red")  ? &state_.threshRed
                        : second == QStringLiteral("max")  ? &state_.threshMax
                                                           : nullptr;
        if (!field) {
            return QStringLiteral("threshold name must be orange|red|max");
        }
        const auto value = leadingDecimal(third);
        if (!value) {
            return QStringLiteral("threshold value must be a number (dBA)");
        }
        if (!thresholdBounds.hold(*value)) {
            return QStringLiteral("threshold out of range (30..130 dBA)");
        }
        *field = *value;
        return QStringLiteral("set threshold %1 = %2 dBA").arg(second, fixedDecimal(*value, 1)) + persist;
    }
    if (what == QStringLiteral("color")) {
        QString* field = second == QStringLiteral("green")    ? &state_.colorGreen
                         : second == QStringLiteral("orange") ? &state_.colorOrange
                         : second == QStringLiteral("red")    ? &state_.colorRed
                         : second == QStringLiteral("max")    ? &state_.colorMax
                                                              : nullptr;
        if (!field) {
            return QStringLiteral("color name must be green|orange|red|max");
        }
        const auto digits = colourDigits(third);
        if (!digits) {
            return QStringLiteral("color must be #RRGGBB hex");
        }
        *field = *digits;
        return QStringLiteral("set color %1 = #%2").arg(second, *digits) + persist;
    }
    if (what == QStringLiteral("brightness")) {
        const auto value = leadingInteger(second);
        if (!value) {
            return QStringLiteral("brightness must be a number (0..31)");
        }
        if (!brightnessBounds.hold(*value)) {
            return QStringLiteral("brightness out of range (0..31)");
        }
        // The conversion is exact and cannot overflow, because the range check above has already
        // passed.
        state_.brightness = static_cast<int>(*value);
        return QStringLiteral("set brightness = %1").arg(state_.brightness) + persist;
    }
    if (what == QStringLiteral("averaging")) {
        const auto value = leadingInteger(second);
        if (!value) {
            return QStringLiteral("averaging must be a number (1..%1 windows)").arg(averagingMaximum);
        }
        if (!averagingBounds.hold(*value)) {
            return QStringLiteral("averaging out of range (1..%1 windows, ~0.1 s each)")
                .arg(averagingMaximum);
        }
        state_.averaging = static_cast<int>(*value);
        return QStringLiteral("set averaging = %1 windows (~%2 s)")
                   .arg(state_.averaging)
                   .arg(secondsOfWindows(state_.averaging)) +
               persist;
    }
    if (what == QStringLiteral("smoothing")) {
        const auto value = leadingDecimal(second);
        if (!value) {
            return QStringLiteral("smoothing must be a number (0.01..1.00)");
        }
        if (!smoothingBounds.hold(*value)) {
            return QStringLiteral("smoothing out of range (0.01..1.00; lower = slower fade)");
        }
        // The value is kept unrounded, though the reply shows two decimals: 0.125 stays 0.125 in
        // state_ and in the saved record.
        state_.smoothing = *value;
        return QStringLiteral("set smoothing = %1 (~%2 s fade)")
                   .arg(fixedDecimal(*value, 2), fixedDecimal(fadeSeconds(*value), 1)) +
               persist;
    }
    return setUsage;
}

QString SimulatedIndicator::saveReply() {
    // Read before the new record is written, so that a failed write can be undone. Whether a
    // record existed is kept apart from its value, since undoing then means removing the key, not
    // writing something back.
    const bool hadStored = store_.contains(configKey);
    const QVariant previous = store_.value(configKey);
    store_.setValue(configKey, jsonText(settingsJson(state_)));
    // setValue() only changes memory; sync() writes it out, so an error shows in status() after
    // this call.
    store_.sync();
    if (store_.status() != QSettings::NoError) {
        // The store keeps unwritten values in memory; put the old record back so that the next
        // start-up does not read settings that were never saved.
        if (hadStored) {
            store_.setValue(configKey, previous);
        } else {
            store_.remove(configKey);
        }
        return QStringLiteral("save failed");
    }
    saved_ = state_;
    return QStringLiteral("saved");
}

// An upload goes through begin, data for each chunk, and end. begin and data work on transfer_,
// which a start-up discards; end turns it into the staged slot in fw_, which is stored. The new
// image runs from the next start-up and stays on trial until it is confirmed.
QString SimulatedIndicator::firmwareReply(const QStringList& words) {
    const QString subcommand = words.value(0);
    if (subcommand == QStringLiteral("info")) {
        return QStringList{
            slotLine(QStringLiteral("running"), fw_.running),
            QStringLiteral("fw state: %1 trials=%2/%3")
                .arg(fw_.state, integerText(fw_.trials), integerText(maximumTrials)),
            slotLine(QStringLiteral("golden"), fw_.golden), slotLine(QStringLiteral("staged"), fw_.staged),
            QStringLiteral("fw boot: version=1.0 minsecurity=%1 key=development managed=yes "
                           "pending=%2 chunk=%3")
                .arg(integerText(fw_.minSecurityVersion),
                     fw_.pending ? QStringLiteral("yes") : QStringLiteral("no"), integerText(chunkBytes))}
            .join(u'\n');
    }
    if (subcommand == QStringLiteral("begin")) {
        const auto image = readImageHeader(words.value(1));
        if (!image) {
            return QStringLiteral("fw error: not a firmware image");
        }
        if (!imageSizeBounds.hold(static_cast<double>(image->imageSize))) {
            return QStringLiteral("fw error: image size out of range");
        }
        // An equal security version is accepted, so the same release can be installed again. The
        // minimum rises in confirmReply().
        if (image->securityVersion < fw_.minSecurityVersion) {
            return QStringLiteral("fw error: older than the installed security version");
        }
        // A valid header replaces any transfer under way, counting from zero again. The refusals
        // above return earlier and leave such a transfer as it was.
        transfer_ = Transfer{*image, 0};
        return QStringLiteral("fw ready: size=%1 chunk=%2")
            .arg(integerText(image->imageSize), integerText(chunkBytes));
    }
    if (subcommand == QStringLiteral("data")) {
        return dataReply(words);
    }
    if (subcommand == QStringLiteral("end")) {
        if (!transfer_) {
            return QStringLiteral("fw error: no transfer in progress");
        }
        // dataReply() lets no chunk run past the declared size, so a difference here means bytes
        // are still to come. The transfer stays open and can be continued.
        if (transfer_->received != transfer_->image.imageSize) {
            return QStringLiteral("fw error: transfer is incomplete");
        }
        const FirmwareSlot image = transfer_->image;
        fw_.staged = image;
        // From here on any start-up installs the image, even without "fw install", because
        // bootFirmware() looks at pending and the staged slot.
        fw_.pending = true;
        transfer_.reset();
        storeFirmware();
        return QStringLiteral("fw staged: version=%1 security=%2 size=%3 pending=yes")
            .arg(image.version, integerText(image.securityVersion), integerText(image.imageSize));
    }
    if (subcommand == QStringLiteral("abort")) {
        // Drops the upload under way; an image that is already staged stays staged and pending.
        transfer_.reset();
        return QStringLiteral("fw aborted");
    }
    if (subcommand == QStringLiteral("install")) {
        if (!fw_.pending) {
            return QStringLiteral("fw error: nothing staged to install");
        }
        // Only schedules the restart, so this reply is sent while the link still stands. The slots
        // change at the next open().
        scheduleInstallReboot();
        return QStringLiteral("fw installing");
    }
    if (subcommand == QStringLiteral("confirm")) {
        return confirmReply();
    }
    return firmwareUsage;
}

// Takes one chunk as base64 text with its checksum. The received count grows only after every
// check has passed, and each refusal of a chunk ends the transfer, so the sender has to start
// again with "fw begin".
QString SimulatedIndicator::dataReply(const QStringList& words) {
    if (!transfer_) {
        return QStringLiteral("fw error: no transfer in progress ('fw begin' first)");
    }
    const auto chunk = decodeBase64(words.value(1));
    if (!chunk) {
        transfer_.reset();
        return QStringLiteral("fw error: chunk is not valid base64");
    }
    if (transfer_->received + chunk->size() > transfer_->image.imageSize) {
        transfer_.reset();
        return QStringLiteral("fw error: chunk runs past the declared image size");
    }
    const auto checksum = static_cast<long long>(crc32(*chunk));
    // leadingHex() gives none for a missing or unreadable word, and none differs from every
    // number, so a chunk without a checksum is refused as a mismatch.
    if (leadingHex(words.value(2)) != checksum) {
        transfer_.reset();
        return QStringLiteral("fw error: chunk checksum mismatch");
    }
    // The forced failure waits until more than a third of the image has arrived. With 3000 bytes
    // in chunks of 512, the chunks at 0 and 512 pass, and the one at 1024 fails because 3072 >
    // 3000. An image sent as a single chunk does not fail.
    const bool failingUpload = !store_.value(failUploadKey).toString().isEmpty();
    if (failingUpload && transfer_->received * 3 > transfer_->image.imageSize) {
        transfer_.reset();
        return QStringLiteral("fw error: flash write failed");
    }
    transfer_->received += chunk->size();
    return QStringLiteral("fw ok: %1/%2")
        .arg(integerText(transfer_->received), integerText(transfer_->image.imageSize));
}

QString SimulatedIndicator::confirmReply() {
    // Repeating the command is harmless: it gives the same answer without writing the store again.
    if (fw_.state == QStringLiteral("confirmed") && fw_.trials == 0) {
        return QStringLiteral("fw confirmed");
    }
    fw_.state = QStringLiteral("confirmed");
    fw_.trials = 0;
    // Raised at confirmation and not at installation, so an image still on trial does not rule out
    // older ones. If the minimum is 1 and the running image has 3, it becomes 3, and a later "fw
    // begin" with 2 is refused. It is never lowered here.
    if (fw_.running && fw_.running->securityVersion > fw_.minSecurityVersion) {
        fw_.minSecurityVersion = fw_.running->securityVersion;
    }
    storeFirmware();
    return QStringLiteral("fw confirmed");
}

void SimulatedIndicator::scheduleInstallReboot() {
    // Fires even when the link was closed and opened again meanwhile: the reboot ends whatever
    // link stands at that moment. Only a loss of power (an unplug) calls it off.
    QTimer::singleShot(timing_.installDelay, this, [this, cycle = powerCycle_] {
        if (cycle != powerCycle_) {
            return;
        }
        // The link is taken down before listeners are told, so one that opens it again at once is
        // not cut off by these lines. Raising the generation also discards output still waiting in
        // the queue.
        open_ = false;
        line_.clear();
        ++linkGeneration_;
        dropped_.emit(QString::fromLatin1(rebootReason));
    });
}

// Starts from the defaults and takes over each stored field that is usable, so one bad value does
// not cost the others.
SimulatedIndicator::Settings SimulatedIndicator::loadSettings() const {
    Settings settings;
    const auto stored = storedObject(store_, configKey);
    if (!stored) {
        return settings;
    }
    readNumber(*stored, QStringLiteral("threshOrange"), thresholdBounds, settings.threshOrange);
    readNumber(*stored, QStringLiteral("threshRed"), thresholdBounds, settings.threshRed);
    readNumber(*stored, QStringLiteral("threshMax"), thresholdBounds, settings.threshMax);
    readColour(*stored, QStringLiteral("colorGreen"), settings.colorGreen);
    readColour(*stored, QStringLiteral("colorOrange"), settings.colorOrange);
    readColour(*stored, QStringLiteral("colorRed"), settings.colorRed);
    readColour(*stored, QStringLiteral("colorMax"), settings.colorMax);
    readInteger(*stored, QStringLiteral("brightness"), brightnessBounds, settings.brightness);
    readInteger(*stored, QStringLiteral("averaging"), averagingBounds, settings.averaging);
    readNumber(*stored, QStringLiteral("smoothing"), smoothingBounds, settings.smoothing);
    return settings;
}

SimulatedIndicator::FirmwareState SimulatedIndicator::loadFirmware() const {
    FirmwareState firmware;
    const auto stored = storedObject(store_, firmwareKey);
    if (!stored) {
        return firmware;
    }
    readSlot(*stored, QStringLiteral("running"), firmware.running);
    readSlot(*stored, QStringLiteral("golden"), firmware.golden);
    readSlot(*stored, QStringLiteral("staged"), firmware.staged);
    // Another word is ignored, since bootFirmware() and confirmReply() compare against exactly
    // these two.
    if (const auto state = stored->value(QStringLiteral("state")).toString();
        state == QStringLiteral("confirmed") || state == QStringLiteral("trial")) {
        firmware.state = state;
    }
    readInteger(*stored, QStringLiteral("trials"), trialBounds, firmware.trials);
    readInteger(*stored, QStringLiteral("minSecurityVersion"), securityVersionBounds,
                firmware.minSecurityVersion);
    if (stored->value(QStringLiteral("pending")).isBool()) {
        firmware.pending = stored->value(QStringLiteral("pending")).toBool();
    }
    return firmware;
}

void SimulatedIndicator::storeFirmware() {
    // Written as one record, so the slots, the pending mark and the trial count are stored
    // together. JSON numbers are doubles, which hold whole numbers up to 2^53 exactly, far above
    // the 32-bit bounds applied on loading.
    const QJsonObject record{
        {QStringLiteral("running"), slotJson(fw_.running)},
        {QStringLiteral("golden"), slotJson(fw_.golden)},
        {QStringLiteral("staged"), slotJson(fw_.staged)},
        {QStringLiteral("state"), fw_.state},
        {QStringLiteral("trials"), static_cast<double>(fw_.trials)},
        {QStringLiteral("minSecurityVersion"), static_cast<double>(fw_.minSecurityVersion)},
        {QStringLiteral("pending"), fw_.pending}};
    // A store that cannot be written only costs the firmware state its persistence.
    store_.setValue(firmwareKey, jsonText(record));
    store_.sync();
}

// Without a running image, "id" and "version" still answer in their usual form.
QString SimulatedIndicator::runningVersion() const {
    return fw_.running ? fw_.running->version : QStringLiteral("0.0.0");
}

// Delivery waits for the event loop, so a listener is not called back while write() is still
// running, and pieces arrive in the order they were queued. The generation is captured now and
// compared on delivery: text queued before a close, reopening or reboot is dropped.
void SimulatedIndicator::emitText(QString text) {
    QMetaObject::invokeMethod(
        this,
        [this, generation = linkGeneration_, text = std::move(text)] {
            if (generation == linkGeneration_) {
                output_.emit(text);
            }
        },
        Qt::QueuedConnection);
}

// Joins the lines into a single delivery, each ended by "\r\n", so a reply of several lines
// arrives as one piece.
void SimulatedIndicator::emitLines(const QStringList& lines) {
    QString text;
    for (const auto& line : lines) {
        text += line + QStringLiteral("\r\n");
    }
    emitText(std::move(text));
}

} // namespace quorvane
