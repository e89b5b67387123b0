/*
 * Reads the indicator's "fw" text lines into a FirmwareStatus and decides from it whether an image
 * should be installed. Each kind of line has one pattern and one apply function, which converts
 * its numbers before it writes a field, so a rejected line leaves the status as it was. The
 * lenient parser and the strict whole-reply check share both, so a change to a line format reaches
 * the two alike. The strict check needs the raw lines, because a parsed status no longer shows
 * what was skipped. The decision compares versions only once its other conditions hold.
 */
#include "FirmwareStatus.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace quorvane {
namespace {

// Lines are matched at their start with the exact lower-case words; whatever follows the last
// field is ignored. \s and \d stay ASCII-only (no Unicode properties), as the indicator writes.
const QString slotPattern = QStringLiteral(R"(^fw (running|golden|staged):\s*(?:)"
                                           R"((none)(?:\s*\((.+)\))?)"
                                           R"(|version=(\S+)\s+security=(\d+)\s+size=(\d+)))");
// applyStateLine reads the groups by number: "fw state: trial trials=1/3" gives "trial", 1 and 3.
const QString statePattern = QStringLiteral(R"(^fw state:\s*(none|trial|confirmed)\s+trials=(\d+)/(\d+))");
// The fields must come in this order. applyBootLine reads groups 1 to 6 by number, so a group
// added here shifts the ones after it.
const QString bootPattern = QStringLiteral(R"(^fw boot:\s*version=(\S+)\s+minsecurity=(\d+)\s+key=(\S+))"
                                           R"(\s+managed=(\S+)\s+pending=(\S+)\s+chunk=(\d+))");
// The \S asks for at least one non-blank character, so a bare "fw error:" does not match.
const QString errorPattern = QStringLiteral(R"(^fw error:\s*(\S.*))");

// Numbers beyond 32 bits make the line malformed, and such a line is skipped like any other.
std::optional<quint32> number(const QString& digits) {
    bool ok = false;
    // 4294967295 converts; 4294967296 leaves `ok` false.
    const auto value = digits.toUInt(&ok);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

// No value means a malformed line; an empty slot is a valid result with `present` false.
std::optional<FirmwareSlot> slotFrom(const QRegularExpressionMatch& match) {
    FirmwareSlot slot;
    // Group 2 takes part only in the "none" form, so it tells the two forms apart: "fw staged:
    // none (bad hash)" gives an absent slot with the problem "bad hash", and groups 4 to 6 stay
    // unset.
    if (match.hasCaptured(2)) {
        if (match.hasCaptured(3)) {
            slot.problem = match.captured(3);
        }
        return slot;
    }
    const auto securityVersion = number(match.captured(5));
    const auto imageSize = number(match.captured(6));
    if (!securityVersion || !imageSize) {
        return std::nullopt;
    }
    slot.present = true;
    slot.version = match.captured(4);
    slot.securityVersion = *securityVersion;
    slot.imageSize = *imageSize;
    return slot;
}

bool applySlotLine(FirmwareStatus& status, const QRegularExpressionMatch& match) {
    const auto slot = slotFrom(match);
    if (!slot) {
        return false;
    }
    // The pattern lets only three names through, so the last branch can only mean "staged".
    const auto name = match.capturedView(1);
    auto& target = name == u"running" ? status.running : name == u"golden" ? status.golden : status.staged;
    // The whole slot is replaced, so when a reply names a slot twice the later line wins and
    // nothing of the earlier one remains.
    target = *slot;
    return true;
}

bool applyStateLine(FirmwareStatus& status, const QRegularExpressionMatch& match) {
    const auto trials = number(match.captured(2));
    const auto maxTrials = number(match.captured(3));
    // Both numbers are checked before the first write, so the state word is never taken without
    // its counters.
    if (!trials || !maxTrials) {
        return false;
    }
    const auto word = match.capturedView(1);
    // The pattern admits three words, so what falls through here is "none".
    status.state = word == u"trial"       ? TrialState::Trial
                   : word == u"confirmed" ? TrialState::Confirmed
                                          : TrialState::None;
    status.trials = *trials;
    status.maxTrials = *maxTrials;
    return true;
}

bool applyBootLine(FirmwareStatus& status, const QRegularExpressionMatch& match) {
    const auto minSecurityVersion = number(match.captured(2));
    const auto chunkBytes = number(match.captured(6));
    if (!minSecurityVersion || !chunkBytes) {
        return false;
    }
    status.bootloader = match.captured(1);
    status.minSecurityVersion = *minSecurityVersion;
    // The three flags are exact word comparisons: any word other than the expected one, "Yes"
    // included, reads as false and does not make the line malformed.
    status.developmentKey = match.capturedView(3) == u"development";
    status.managed = match.capturedView(4) == u"yes";
    status.pending = match.capturedView(5) == u"yes";
    status.chunkBytes = *chunkBytes;
    return true;
}

// The integer a version part begins with, as a lenient reader takes it: leading blanks skipped,
// an optional sign, then digits; anything else counts 0. Saturates rather than overflows.
qint64 versionPartValue(QStringView part) {
    // Leaves room for one more digit: a value at the ceiling, times 10 plus 9, still fits in 64
    // bits, so the step below can be computed before it is clamped.
    constexpr qint64 ceiling = std::numeric_limits<qint64>::max() / 10 - 10;
    qsizetype index = 0;
    while (index < part.size() && part[index].isSpace()) {
        ++index;
    }
    bool negative = false;
    if (index < part.size() && (part[index] == u'+' || part[index] == u'-')) {
        negative = part[index] == u'-';
        ++index;
    }
    qint64 value = 0;
    // Stops at the first character that is not an ASCII digit: "12rc1" gives 12 and "rc1" gives 0.
    for (; index < part.size() && part[index] >= u'0' && part[index] <= u'9'; ++index) {
        value = std::min(value * 10 + (part[index].unicode() - u'0'), ceiling);
    }
    return negative ? -value : value;
}

} // namespace

QString trialStateName(TrialState state) {
    switch (state) {
    case TrialState::None:
        return QStringLiteral("none");
    case TrialState::Trial:
        return QStringLiteral("trial");
    case TrialState::Confirmed:
        return QStringLiteral("confirmed");
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler that
    // warns about switches can point out an enumerator added without a name.
    return {};
}

QString updateKindName(UpdateKind kind) {
    switch (kind) {
    case UpdateKind::Unavailable:
        return QStringLiteral("unavailable");
    case UpdateKind::Refused:
        return QStringLiteral("refused");
    case UpdateKind::Current:
        return QStringLiteral("current");
    case UpdateKind::Update:
        return QStringLiteral("update");
    }
    return {};
}

QString updateReasonCodeName(UpdateReasonCode code) {
    switch (code) {
    case UpdateReasonCode::NoBundledImage:
        return QStringLiteral("no-bundled-image");
    case UpdateReasonCode::PreUpdateFirmware:
        return QStringLiteral("pre-update-firmware");
    case UpdateReasonCode::NotBootloaderManaged:
        return QStringLiteral("not-bootloader-managed");
    case UpdateReasonCode::SecurityFloor:
        return QStringLiteral("security-floor");
    }
    return {};
}

// Fields without a line keep their defaults, so a reply with only a state line still gives a
// status, one with `managed` false and no running slot.
std::optional<FirmwareStatus> parseFirmwareStatus(const QStringList& lines) {
    // Compiled once: an upload checks every chunk's reply.
    static const QRegularExpression slotLine(slotPattern);
    static const QRegularExpression stateLine(statePattern);
    static const QRegularExpression bootLine(bootPattern);

    FirmwareStatus status;
    bool seen = false;
    for (const auto& line : lines) {
        if (const auto match = slotLine.match(line); match.hasMatch()) {
            // The apply call stands left of `||` so that it runs for each matching line; the other
            // way round, the first success would short-circuit the rest and their fields would be
            // lost.
            seen = applySlotLine(status, match) || seen;
        } else if (const auto match = stateLine.match(line); match.hasMatch()) {
            seen = applyStateLine(status, match) || seen;
        } else if (const auto match = bootLine.match(line); match.hasMatch()) {
            seen = applyBootLine(status, match) || seen;
        }
    }
    return seen ? std::optional<FirmwareStatus>(status) : std::nullopt;
}

bool hasBootLine(const QStringList& lines) {
    static const QRegularExpression bootLine(bootPattern);
    // Takes the fields and is thrown away; applying the line is what checks that its numbers fit
    // in 32 bits.
    FirmwareStatus scratch;
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        const auto match = bootLine.match(line);
        return match.hasMatch() && applyBootLine(scratch, match);
    });
}

bool isWholeFirmwareStatus(const QStringList& lines) {
    static const QRegularExpression slotLine(slotPattern);
    static const QRegularExpression stateLine(statePattern);
    static const QRegularExpression bootLine(bootPattern);
    static const QRegularExpression runningStart(QStringLiteral(R"(^fw running:)"));
    static const QRegularExpression firmwareLineStart(
        QStringLiteral(R"(^fw (running|golden|staged|state|boot):)"));
    static const QRegularExpression controlCharacter(QStringLiteral(R"([\x00-\x1f\x7f])"));
    bool running = false;
    bool boot = false;
    for (const auto& line : lines) {
        // Lines of other kinds, "fw error:" among them, neither help nor spoil the result.
        if (!firmwareLineStart.match(line).hasMatch()) {
            continue;
        }
        // The patterns would not catch these: \s accepts a tab, and \S accepts a byte such as 0x01
        // inside a version.
        if (controlCharacter.match(line).hasMatch()) {
            return false;
        }
        FirmwareStatus scratch;
        if (const auto match = slotLine.match(line); match.hasMatch()) {
            if (!applySlotLine(scratch, match)) {
                return false;
            }
            // The slot pattern also matches golden and staged lines, which must not stand in for
            // the running one. "fw running: none" does count.
            running = running || runningStart.match(line).hasMatch();
        } else if (const auto match = stateLine.match(line); match.hasMatch()) {
            if (!applyStateLine(scratch, match)) {
                return false;
            }
        } else if (const auto match = bootLine.match(line); match.hasMatch()) {
            if (!applyBootLine(scratch, match)) {
                return false;
            }
            boot = true;
        } else {
            // Begins like a firmware line but fits no full pattern, for example a boot line cut
            // off after its version.
            return false;
        }
    }
    // Golden, staged and state lines may be absent; they only have to be intact when they come.
    return running && boot;
}

std::optional<QString> findFirmwareError(const QStringList& lines) {
    static const QRegularExpression errorLine(errorPattern);
    for (const auto& line : lines) {
        if (const auto match = errorLine.match(line); match.hasMatch()) {
            return match.captured(1);
        }
    }
    return std::nullopt;
}

// Compares part by part as numbers, so "1.10" is newer than "1.9". A missing part counts 0, which
// makes "1.2" equal to "1.2.0", and text after a part's digits is ignored, so "1.2.0-rc1" equals
// "1.2.0" too.
int compareVersions(const QString& a, const QString& b) {
    const auto partsOfA = QStringView(a).split(u'.');
    const auto partsOfB = QStringView(b).split(u'.');
    const auto count = std::max(partsOfA.size(), partsOfB.size());
    for (qsizetype index = 0; index < count; ++index) {
        const qint64 valueA = index < partsOfA.size() ? versionPartValue(partsOfA[index]) : 0;
        const qint64 valueB = index < partsOfB.size() ? versionPartValue(partsOfB[index]) : 0;
        if (valueA != valueB) {
            return valueA < valueB ? -1 : 1;
        }
    }
    return 0;
}

// The order of the checks matters: the first two make the later dereferences valid, and the first
// condition that applies gives the reason.
UpdateDecision decideUpdate(const std::optional<FirmwareImage>& image,
                            const std::optional<FirmwareStatus>& status) {
    if (!image) {
        return {UpdateKind::Unavailable, UpdateReason{.code = UpdateReasonCode::NoBundledImage}};
    }
    if (!status) {
        return {UpdateKind::Unavailable, UpdateReason{.code = UpdateReasonCode::PreUpdateFirmware}};
    }
    if (!status->managed) {
        return {UpdateKind::Unavailable, UpdateReason{.code = UpdateReasonCode::NotBootloaderManaged}};
    }
    // Comes before the version comparison, so an image of security version 2 against a minimum of
    // 3 is refused even when its version is newer. An equal security version passes.
    if (image->securityVersion < status->minSecurityVersion) {
        return {UpdateKind::Refused, UpdateReason{.code = UpdateReasonCode::SecurityFloor,
                                                  .deviceMinimum = status->minSecurityVersion,
                                                  .imageVersion = image->securityVersion}};
    }
    // With no running version to compare against, an image that got this far counts as an update.
    if (!status->running.present || status->running.version.isEmpty()) {
        return {UpdateKind::Update, std::nullopt};
    }
    // An older image counts as current too, so a downgrade is never proposed.
    if (compareVersions(image->version, status->running.version) <= 0) {
        return {UpdateKind::Current, std::nullopt};
    }
    return {UpdateKind::Update, std::nullopt};
}

} // namespace quorvane
