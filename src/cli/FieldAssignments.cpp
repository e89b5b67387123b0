/*
 * Turns the words after the set command into a patch and judges that patch against a real
 * indicator, in two separate steps. The first needs no connection: it checks field names,
 * duplicates and the form of each value, and uses the limits only to word its messages. The second
 * needs the indicator's current settings and limits, because a change is judged together with the
 * values it leaves alone.
 */
#include "FieldAssignments.h"

#include "FieldText.h"
#include "device/Error.h"
#include "settings/SettingsFile.h"

#include <cmath>

namespace quorvane::cli {

std::variant<DeviceConfigPatch, QString> parseFieldAssignments(const QStringList& words,
                                                               const DeviceLimits& limits) {
    DeviceConfigPatch patch;
    QList<ConfigField> given;
    // A last word without a partner would be skipped here; parseCliArguments() has already refused
    // an odd number of words for set.
    for (qsizetype at = 0; at + 1 < words.size(); at += 2) {
        const auto& name = words[at];
        const auto& text = words[at + 1];
        const auto field = fieldNamed(name);
        if (!field) {
            return QStringLiteral("%1 is not a field of settings; fields: %2").arg(name, fieldNames());
        }
        // Which of two values was meant cannot be known; the last one must not win silently.
        if (given.contains(*field)) {
            return QStringLiteral("%1 is given twice; set each field once").arg(name);
        }
        given.append(*field);
        const auto allowed = allowedText(*field, limits);
        bool ok = false;
        // Spaces around the number are ignored, while the messages below quote the text as typed.
        // The decimal sign is a point whatever the locale.
        const double value = text.trimmed().toDouble(&ok);
        const bool isNumber = ok && std::isfinite(value);
        const auto notNumber = QStringLiteral("%1 %2 is not a number; allowed: %3").arg(name, text, allowed);
        const auto notWhole =
            QStringLiteral("%1 %2 is not a whole number; allowed: %3").arg(name, text, allowed);
        switch (*field) {
        case ConfigField::ThreshOrange:
        case ConfigField::ThreshRed:
        case ConfigField::ThreshMax:
        case ConfigField::Smoothing:
            if (!isNumber) {
                return notNumber;
            }
            if (*field == ConfigField::ThreshOrange) {
                patch.threshOrange = value;
            } else if (*field == ConfigField::ThreshRed) {
                patch.threshRed = value;
            } else if (*field == ConfigField::ThreshMax) {
                patch.threshMax = value;
            } else {
                patch.smoothing = value;
            }
            break;
        case ConfigField::Brightness:
        case ConfigField::Averaging:
            if (!isNumber) {
                return notNumber;
            }
            // "10.0" and "1e2" are accepted as 10 and 100, "10.5" is not. The bound keeps the cast
            // to int within range, since converting a double that does not fit is undefined.
            if (value != std::trunc(value) || std::abs(value) > 1e9) {
                return notWhole;
            }
            (*field == ConfigField::Brightness ? patch.brightness : patch.averaging) =
                static_cast<int>(value);
            break;
        case ConfigField::ColorGreen:
        case ConfigField::ColorOrange:
        case ConfigField::ColorRed:
        case ConfigField::ColorMax: {
            QString colour;
            try {
                // The patch gets the form normalizeColor() returns, not the typed text. Its
                // exception ends here as an ordinary message.
                colour = normalizeColor(text);
            } catch (const Error&) {
                return QStringLiteral("%1 %2 is not a colour; allowed: #RRGGBB").arg(name, text);
            }
            auto& slot = *field == ConfigField::ColorGreen    ? patch.colorGreen
                         : *field == ConfigField::ColorOrange ? patch.colorOrange
                         : *field == ConfigField::ColorRed    ? patch.colorRed
                                                              : patch.colorMax;
            slot = colour;
            break;
        }
        }
    }
    return patch;
}

std::optional<QString> checkAssignments(const DeviceConfig& current, const DeviceConfigPatch& patch,
                                        const DeviceLimits& limits) {
    // Merging first is what catches order errors: with orange at 70, a patch that only sets red to
    // 65 fails although 65 alone may be in range.
    if (const auto problem = checkSettings(patched(current, patch), limits)) {
        return describe(*problem);
    }
    return std::nullopt;
}

} // namespace quorvane::cli
