#pragma once

#include "device/Error.h"

#include <QString>

namespace quorvane {

// The first thing wrong with a settings file, in parts the window can translate.
struct SettingsProblem {
    enum class Kind {
        Unreadable,       // value: the system's reason
        TooLarge,         // allowed: the largest size
        NotJson,          // value: the parser's reason
        NotSettings,      // the "format" is missing or another
        NewerFormat,      // value: the file's version, allowed: ours
        BadFormatVersion, // value: as written
        MissingField,     // field
        UnknownField,     // field
        RepeatedField,    // field: a key given twice in one object
        WrongType,        // field, allowed: the type it must have
        OutOfRange,       // field, value, allowed: "low–high"
        NotWhole,         // field, value
        BadColour,        // field, value
        BadDate,          // field, value
        BadReason,        // value
        ThresholdOrder,   // value: the three thresholds as written
    };
    Kind kind = Kind::NotJson;
    QString field;
    QString value;
    QString allowed;

    friend bool operator==(const SettingsProblem&, const SettingsProblem&) = default;
};

// The problem in English, one short line: "averaging 80 is outside 1–64".
QString describe(const SettingsProblem& problem);

// A settings file that cannot be used; the message is `describe(problem())`.
class SettingsFileError : public Error {
public:
    explicit SettingsFileError(SettingsProblem problem)
        : Error(describe(problem))
        , problem_(std::move(problem)) {}
    const SettingsProblem& problem() const noexcept { return problem_; }

private:
    SettingsProblem problem_;
};

} // namespace quorvane
