#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

namespace quorvane {

// A version "MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]", ordered by semantic-version precedence: build
// metadata does not count, and a pre-release comes before its release.
class SemanticVersion {
public:
    static std::optional<SemanticVersion> parse(QStringView text);

    std::strong_ordering operator<=>(const SemanticVersion& other) const;
    bool operator==(const SemanticVersion& other) const { return (*this <=> other) == 0; }

private:
    SemanticVersion() = default;

    quint64 major_ = 0;
    quint64 minor_ = 0;
    quint64 patch_ = 0;
    QStringList preRelease_;
};

} // namespace quorvane
