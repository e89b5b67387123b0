/*
 * Translates between configuration fields and the text or JSON the commands show. Names, listings
 * and JSON objects are built by walking allConfigFields(), so a field added there appears in them
 * without a change here. A field without a numeric value is treated as a colour.
 */
#include "FieldText.h"

#include <QStringList>

namespace quorvane::cli {
namespace {

// Ten significant digits without trailing zeros: 31.0 prints as "31", and 0.1 + 0.2 as "0.3".
QString number(double value) {
    return QString::number(value, 'g', 10);
}

// Call it for colour fields only: whatever is not green, orange or red yields colorMax.
QString colourOf(const DeviceConfig& config, ConfigField field) {
    switch (field) {
    case ConfigField::ColorGreen:
        return config.colorGreen;
    case ConfigField::ColorOrange:
        return config.colorOrange;
    case ConfigField::ColorRed:
        return config.colorRed;
    default:
        return config.colorMax;
    }
}

} // namespace

// The comparison is exact and case-sensitive.
std::optional<ConfigField> fieldNamed(const QString& name) {
    for (const auto field : allConfigFields()) {
        if (configFieldName(field) == name) {
            return field;
        }
    }
    return std::nullopt;
}

QString fieldNames() {
    QStringList names;
    for (const auto field : allConfigFields()) {
        names.append(configFieldName(field));
    }
    return names.join(QStringLiteral(", "));
}

QString fieldValueText(const DeviceConfig& config, ConfigField field) {
    const auto value = numericValue(config, field);
    if (!value) {
        return colourOf(config, field);
    }
    return isThresholdField(field) ? QString::number(*value, 'f', 1) : number(*value);
}

// Numbers keep their full precision here: a threshold of 70.26 stays 70.26, where fieldValueText()
// prints 70.3.
QJsonValue fieldValueJson(const DeviceConfig& config, ConfigField field) {
    const auto value = numericValue(config, field);
    return value ? QJsonValue(*value) : QJsonValue(colourOf(config, field));
}

QJsonObject settingsJson(const DeviceConfig& config) {
    QJsonObject object;
    for (const auto field : allConfigFields()) {
        object.insert(configFieldName(field), fieldValueJson(config, field));
    }
    return object;
}

QString allowedText(ConfigField field, const DeviceLimits& limits) {
    const auto range = valueRange(field, limits);
    if (!range) {
        return QStringLiteral("#RRGGBB");
    }
    const auto text = number(range->low) + QChar(0x2013) + number(range->high);
    return isThresholdField(field) ? text + QStringLiteral(" dBA") : text;
}

} // namespace quorvane::cli
