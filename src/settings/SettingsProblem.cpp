/*
 * Turns a SettingsProblem into one English line, which SettingsFileError also uses as its message.
 * The kind selects the sentence, and field, value and allowed fill its gaps; a kind uses just the
 * parts listed beside it in the enum, and the others are ignored.
 */
#include "SettingsProblem.h"

namespace quorvane {

QString describe(const SettingsProblem& problem) {
    using Kind = SettingsProblem::Kind;
    const auto& field = problem.field;
    const auto& value = problem.value;
    const auto& allowed = problem.allowed;
    // There is no default branch, so a compiler can warn when a new kind has no sentence here.
    switch (problem.kind) {
    case Kind::Unreadable:
        return QStringLiteral("cannot read the file: %1").arg(value);
    case Kind::TooLarge:
        return QStringLiteral("the file is larger than %1, too large for settings").arg(allowed);
    case Kind::NotJson:
        return QStringLiteral("not a settings file: not JSON (%1)").arg(value);
    case Kind::NotSettings:
        return QStringLiteral("not a settings file: \"format\" is not \"quorvane-settings\"");
    case Kind::NewerFormat:
        // Both values go into one arg() call, which replaces the markers in a single pass. With
        // chained calls, a "%2" inside text copied from the file would be taken for a marker.
        return QStringLiteral("the file has format version %1, newer than this version reads (%2)")
            .arg(value, allowed);
    case Kind::BadFormatVersion:
        return QStringLiteral("format version %1 is not a version").arg(value);
    case Kind::MissingField:
        return QStringLiteral("%1 is missing").arg(field);
    case Kind::UnknownField:
        return QStringLiteral("%1 is not a field of settings").arg(field);
    case Kind::RepeatedField:
        return QStringLiteral("%1 is given twice").arg(field);
    case Kind::WrongType:
        return QStringLiteral("%1 must be %2").arg(field, allowed);
    case Kind::OutOfRange:
        return QStringLiteral("%1 %2 is outside %3").arg(field, value, allowed);
    case Kind::NotWhole:
        return QStringLiteral("%1 %2 is not a whole number").arg(field, value);
    case Kind::BadColour:
        return QStringLiteral("%1 %2 is not a #RRGGBB colour").arg(field, value);
    case Kind::BadDate:
        return QStringLiteral("%1 %2 is not an ISO 8601 date and time").arg(field, value);
    case Kind::BadReason:
        return QStringLiteral("reason %1 is not \"manual\", \"before save\" or \"before firmware <version>\"")
            .arg(value);
    case Kind::ThresholdOrder:
        return QStringLiteral("the thresholds %1 are not in the order orange < red < max").arg(value);
    }
    // Reached just for a number that is not one of the enumerators.
    return {};
}

} // namespace quorvane
