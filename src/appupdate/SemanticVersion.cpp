#include "SemanticVersion.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>

namespace quorvane {
namespace {

// The grammar of semver.org 2.0.0: numbers without leading zeros, dot-separated identifiers of
// letters, digits and hyphens, up to the very end of the text ("\z": "$" would also accept a final
// line feed). Compiled once: compiling it took most of each parse.
const QRegularExpression& versionPattern() {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
        R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?\z)"));
    return pattern;
}

std::optional<quint64> numberOf(QStringView text) {
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool isNumeric(const QString& identifier) {
    return !identifier.isEmpty() &&
           std::all_of(identifier.begin(), identifier.end(), [](QChar c) { return c.isDigit(); });
}

// Numeric identifiers compare as numbers and come before alphanumeric ones, which compare as ASCII.
std::strong_ordering compareIdentifiers(const QString& left, const QString& right) {
    const bool leftNumeric = isNumeric(left);
    const bool rightNumeric = isNumeric(right);
    if (leftNumeric && rightNumeric) {
        if (left.size() != right.size()) {
            return left.size() <=> right.size(); // no leading zeros, so longer is larger
        }
        return QString::compare(left, right) <=> 0;
    }
    if (leftNumeric != rightNumeric) {
        return leftNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return QString::compare(left, right, Qt::CaseSensitive) <=> 0;
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(QStringView text) {
    const auto match = versionPattern().match(text.toString());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto major = numberOf(match.capturedView(1));
    const auto minor = numberOf(match.capturedView(2));
    const auto patch = numberOf(match.capturedView(3));
    if (!major || !minor || !patch) {
        return std::nullopt; // a component beyond 64 bits
    }
    SemanticVersion version;
    version.major_ = *major;
    version.minor_ = *minor;
    version.patch_ = *patch;
    if (match.hasCaptured(4)) {
        version.preRelease_ = match.captured(4).split(u'.');
    }
    return version;
}

std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const {
    if (const auto order =
            std::tie(major_, minor_, patch_) <=> std::tie(other.major_, other.minor_, other.patch_);
        order != 0) {
        return order;
    }
    const bool isRelease = preRelease_.isEmpty();
    const bool otherIsRelease = other.preRelease_.isEmpty();
    if (isRelease || otherIsRelease) {
        if (isRelease == otherIsRelease) {
            return std::strong_ordering::equal;
        }
        return isRelease ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    const qsizetype common = std::min(preRelease_.size(), other.preRelease_.size());
    for (qsizetype index = 0; index < common; ++index) {
        if (const auto order = compareIdentifiers(preRelease_[index], other.preRelease_[index]); order != 0) {
            return order;
        }
    }
    return preRelease_.size() <=> other.preRelease_.size();
}

} // namespace quorvane
