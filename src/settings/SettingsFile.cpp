/*
 * Turns a settings record into JSON and back, and reads and writes it as a file. Reading goes from
 * the file's bytes through the JSON parser, the format and version, a scan for repeated keys and
 * the exact set of keys to each value's type and form. The first problem found is thrown as a
 * SettingsProblem, so a half-filled record never reaches the caller. Whether the values suit a
 * device is a separate step, because it needs that device's limits; the overload that takes them
 * runs it after the parse. Writing does not check the values.
 */
#include "SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <limits>
#include <vector>

namespace quorvane {
namespace {

using Kind = SettingsProblem::Kind;

const auto formatName = QStringLiteral("quorvane-settings");

// Does not return, so the code after a failed check may rely on what was checked.
[[noreturn]] void fail(Kind kind, QString field = {}, QString value = {}, QString allowed = {}) {
    throw SettingsFileError(SettingsProblem{kind, std::move(field), std::move(value), std::move(allowed)});
}

// Fifteen significant digits hide the rounding of binary fractions: a sum of 0.1 and 0.2 shows as
// 0.3, not 0.30000000000000004.
QString numberText(double value) {
    return QString::number(value, 'g', 15);
}

QString rangeText(double low, double high) {
    return numberText(low) + u'–' + numberText(high);
}

// Every key of `object` is one of `keys` and every one of `keys` is there; `prefix` names the
// object in the message.
void expectKeys(const QJsonObject& object, QStringList keys, const QString& prefix) {
    // Unknown keys are looked for first, so a misspelt "brightnes" is itself reported, not the
    // "brightness" that is missing because of it.
    for (auto key = object.begin(); key != object.end(); ++key) {
        if (!keys.contains(key.key())) {
            fail(Kind::UnknownField, prefix + key.key());
        }
    }
    for (const auto& key : keys) {
        if (!object.contains(key)) {
            fail(Kind::MissingField, prefix + key);
        }
    }
}

// `key` finds the value in its own object, while `name` is what the message shows: "id" inside the
// device object is reported as "device.id".
QString stringField(const QJsonObject& object, const QString& key, const QString& name) {
    const auto value = object.value(key);
    if (!value.isString()) {
        fail(Kind::WrongType, name, {}, QStringLiteral("a string"));
    }
    return value.toString();
}

double numberField(const QJsonObject& object, const QString& key) {
    const auto value = object.value(key);
    if (!value.isDouble()) {
        fail(Kind::WrongType, key, {}, QStringLiteral("a number"));
    }
    return value.toDouble();
}

// JSON has one number type, so wholeness is judged by value: 3 and 3.0 both give 3, while 2.5 is
// refused. The size is checked before the cast, because converting a double that does not fit an
// int is undefined.
int wholeField(const QJsonObject& object, const QString& key) {
    const double value = numberField(object, key);
    if (value != std::floor(value) || std::abs(value) > std::numeric_limits<int>::max()) {
        fail(Kind::NotWhole, key, numberText(value));
    }
    return static_cast<int>(value);
}

// Either case is accepted and upper case returned, so "#ff8800" and "#FF8800" load as equal
// colours.
QString colourField(const QJsonObject& object, const QString& key) {
    static const QRegularExpression form(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const auto text = stringField(object, key, key);
    if (!form.match(text).hasMatch()) {
        fail(Kind::BadColour, key, text);
    }
    return text.toUpper();
}

// The firmware reason made with an empty argument serves as the prefix. Something must follow it,
// so the bare prefix is refused.
bool isReason(const QString& reason) {
    const auto firmware = beforeFirmwareReason({});
    return reason == manualReason() || reason == beforeSaveReason() ||
           (reason.startsWith(firmware) && reason.size() > firmware.size());
}

QJsonObject configJson(const DeviceConfig& config) {
    return QJsonObject{
        {QStringLiteral("threshOrange"), config.threshOrange},
        {QStringLiteral("threshRed"), config.threshRed},
        {QStringLiteral("threshMax"), config.threshMax},
        {QStringLiteral("colorGreen"), config.colorGreen},
        {QStringLiteral("colorOrange"), config.colorOrange},
        {QStringLiteral("colorRed"), config.colorRed},
        {QStringLiteral("colorMax"), config.colorMax},
        {QStringLiteral("brightness"), config.brightness},
        {QStringLiteral("averaging"), config.averaging},
        {QStringLiteral("smoothing"), config.smoothing},
    };
}

// The required keys come from allConfigFields, but the reads below and configJson spell theirs
// out. A field added to that list must be added in both places too, or files written here would
// lack a key that this function demands. Only type and form are checked; ranges are left to
// checkSettings.
DeviceConfig parseConfig(const QJsonObject& object) {
    QStringList names;
    for (const auto field : allConfigFields()) {
        names << configFieldName(field);
    }
    expectKeys(object, names, {});
    DeviceConfig config;
    config.threshOrange = numberField(object, QStringLiteral("threshOrange"));
    config.threshRed = numberField(object, QStringLiteral("threshRed"));
    config.threshMax = numberField(object, QStringLiteral("threshMax"));
    config.colorGreen = colourField(object, QStringLiteral("colorGreen"));
    config.colorOrange = colourField(object, QStringLiteral("colorOrange"));
    config.colorRed = colourField(object, QStringLiteral("colorRed"));
    config.colorMax = colourField(object, QStringLiteral("colorMax"));
    config.brightness = wholeField(object, QStringLiteral("brightness"));
    config.averaging = wholeField(object, QStringLiteral("averaging"));
    config.smoothing = numberField(object, QStringLiteral("smoothing"));
    return config;
}

// The first key that one object of `json`, well-formed JSON, holds twice, as "config.brightness".
// Qt's reader keeps the last of them silently, so the file would mean one thing to another reader
// and another to this one.
std::optional<QString> repeatedKey(QByteArrayView json) {
    struct Level {
        bool object = false;
        QString path; // the key that holds this object, with its own parents
        QSet<QString> keys;
    };
    // The objects and arrays open at this point, innermost last. Each has its own key set, so the
    // same key in two different objects is no repeat.
    std::vector<Level> levels;
    std::optional<QString> lastKey;
    for (qsizetype at = 0; at < json.size(); ++at) {
        const char c = json[at];
        if (c == '"') {
            const auto start = at;
            // Runs to the closing quote, so that braces and colons inside a string are not taken
            // for structure. A backslash also skips the character after it: in "a\"b" the middle
            // quote does not end the string.
            for (++at; at < json.size() && json[at] != '"'; ++at) {
                at += json[at] == '\\' ? 1 : 0;
            }
            qsizetype next = at + 1;
            while (next < json.size() && QChar::isSpace(uchar(json[next]))) {
                ++next;
            }
            // A string is a key only when it stands directly in an object and a colon follows it;
            // string values and array items are passed over.
            if (levels.empty() || !levels.back().object || next >= json.size() || json[next] != ':') {
                continue;
            }
            // The key as the reader decodes it, escapes and all.
            const auto token = json.sliced(start, at - start + 1).toByteArray();
            const auto key = QJsonDocument::fromJson("[" + token + "]").array().first().toString();
            auto& level = levels.back();
            const auto path = level.path.isEmpty() ? key : level.path + u'.' + key;
            if (level.keys.contains(key)) {
                return path;
            }
            level.keys.insert(key);
            lastKey = path;
        } else if (c == '{' || c == '[') {
            // A container that is a value in an object takes the path of the key just read; one
            // inside an array, or at the top, starts with an empty path. In
            // {"config":{"brightness":1,"brightness":2}} the inner level has the path "config", so
            // its second key returns "config.brightness".
            const bool value = !levels.empty() && levels.back().object;
            levels.push_back(Level{c == '{', value ? lastKey.value_or(QString()) : QString(), {}});
        } else if (c == '}' || c == ']') {
            if (!levels.empty()) {
                levels.pop_back();
            }
        }
    }
    return std::nullopt;
}

} // namespace

QByteArray settingsJson(const SettingsRecord& record) {
    // QJsonObject keeps its keys sorted, so the file lists them alphabetically and not in the
    // order given here.
    const QJsonObject root{
        {QStringLiteral("format"), formatName},
        {QStringLiteral("formatVersion"), settingsFormatVersion},
        {QStringLiteral("savedAt"), record.savedAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("device"),
         QJsonObject{{QStringLiteral("id"), record.device.id}, {QStringLiteral("fw"), record.device.fw}}},
        {QStringLiteral("reason"), record.reason},
        {QStringLiteral("config"), configJson(record.config)},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

SettingsRecord parseSettingsJson(QByteArrayView json) {
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        fail(Kind::NotJson, {}, error.errorString());
    }
    if (!document.isObject()) {
        fail(Kind::NotSettings);
    }
    const auto root = document.object();
    // The format comes first: a file of another kind is named as such, not by its first odd field.
    if (root.value(QStringLiteral("format")) != QJsonValue(formatName)) {
        fail(Kind::NotSettings);
    }
    const auto version = root.value(QStringLiteral("formatVersion"));
    // The version is judged before the keys, so a file from a newer format is reported as newer
    // and not by a field unknown here. A version that is absent or not a number passes this point
    // and is refused by the key check or the type check further down.
    if (version.isDouble()) {
        const double number = version.toDouble();
        if (number != std::floor(number) || number < 1) {
            fail(Kind::BadFormatVersion, {}, numberText(number));
        }
        if (number > settingsFormatVersion) {
            fail(Kind::NewerFormat, {}, numberText(number), QString::number(settingsFormatVersion));
        }
    }
    // Must come after the parse, since the scan relies on well-formed JSON. It needs the raw bytes
    // because the parsed object has already dropped the earlier duplicate.
    if (const auto key = repeatedKey(json)) {
        fail(Kind::RepeatedField, *key);
    }
    expectKeys(root,
               {QStringLiteral("format"), QStringLiteral("formatVersion"), QStringLiteral("savedAt"),
                QStringLiteral("device"), QStringLiteral("reason"), QStringLiteral("config")},
               {});
    if (!version.isDouble()) {
        fail(Kind::WrongType, QStringLiteral("formatVersion"), {}, QStringLiteral("a number"));
    }

    SettingsRecord record;
    const auto savedAt = stringField(root, QStringLiteral("savedAt"), QStringLiteral("savedAt"));
    record.savedAt = QDateTime::fromString(savedAt, Qt::ISODateWithMs);
    if (!record.savedAt.isValid()) {
        fail(Kind::BadDate, QStringLiteral("savedAt"), savedAt);
    }
    // A time with an offset is converted, so 12:00+02:00 becomes 10:00 UTC; one without an offset
    // was read as local time.
    record.savedAt = record.savedAt.toUTC();

    const auto device = root.value(QStringLiteral("device"));
    if (!device.isObject()) {
        fail(Kind::WrongType, QStringLiteral("device"), {}, QStringLiteral("an object"));
    }
    const auto deviceObject = device.toObject();
    const auto devicePrefix = QStringLiteral("device.");
    expectKeys(deviceObject, {QStringLiteral("id"), QStringLiteral("fw")}, devicePrefix);
    record.device.id = stringField(deviceObject, QStringLiteral("id"), QStringLiteral("device.id"));
    record.device.fw = stringField(deviceObject, QStringLiteral("fw"), QStringLiteral("device.fw"));

    record.reason = stringField(root, QStringLiteral("reason"), QStringLiteral("reason"));
    if (!isReason(record.reason)) {
        fail(Kind::BadReason, {}, record.reason);
    }

    const auto config = root.value(QStringLiteral("config"));
    if (!config.isObject()) {
        fail(Kind::WrongType, QStringLiteral("config"), {}, QStringLiteral("an object"));
    }
    record.config = parseConfig(config.toObject());
    return record;
}

// Returns the first problem, or nothing when the settings fit. Ranges are checked field by field
// in the order of allConfigFields, and a field without a range or a numeric value, is passed over.
std::optional<SettingsProblem> checkSettings(const DeviceConfig& config, const DeviceLimits& limits) {
    for (const auto field : allConfigFields()) {
        const auto range = valueRange(field, limits);
        const auto value = numericValue(config, field);
        if (range && value && !range->contains(*value)) {
            return SettingsProblem{Kind::OutOfRange, configFieldName(field), numberText(*value),
                                   rangeText(range->low, range->high)};
        }
    }
    // Reached only when no range failed, so thresholds that are each allowed can still be refused
    // here for their order. The message shows all three, as no single one is at fault.
    if (!thresholdsInOrder(config)) {
        return SettingsProblem{Kind::ThresholdOrder,
                               {},
                               QStringLiteral("%1 / %2 / %3")
                                   .arg(numberText(config.threshOrange), numberText(config.threshRed),
                                        numberText(config.threshMax))};
    }
    return std::nullopt;
}

SettingsRecord readSettingsFile(const QString& path) {
    // A pipe or a device would block the open or the read for as long as nothing writes to it.
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        fail(Kind::Unreadable, {}, QStringLiteral("not a regular file"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(Kind::Unreadable, {}, file.errorString());
    }
    // Read one byte past the limit rather than trusting the size, which may grow while it is read.
    const auto bytes = file.read(settingsFileMaxBytes + 1);
    // A failed read can also return no bytes or too few; without this check it would be reported
    // as bad JSON instead of an unreadable file.
    if (file.error() != QFileDevice::NoError) {
        fail(Kind::Unreadable, {}, file.errorString());
    }
    if (bytes.size() > settingsFileMaxBytes) {
        fail(Kind::TooLarge, {}, {}, QStringLiteral("1 MiB"));
    }
    return parseSettingsJson(bytes);
}

SettingsRecord readSettingsFile(const QString& path, const DeviceLimits& limits) {
    auto record = readSettingsFile(path);
    // The limits are applied only to a record that has parsed, so a fault in the file's form is
    // reported ahead of a value out of range.
    if (const auto problem = checkSettings(record.config, limits)) {
        throw SettingsFileError(*problem);
    }
    return record;
}

void writeSettingsFile(const QString& path, const SettingsRecord& record) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    // QSaveFile writes to a temporary file and remembers a failed write, which then makes commit
    // return false, so the result is checked once there. Until commit succeeds, a file already at
    // the path keeps its old content.
    file.write(settingsJson(record));
    if (!file.commit()) {
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
}

} // namespace quorvane
