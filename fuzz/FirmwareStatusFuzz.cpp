// The lines of the indicator's "fw info" reply and the update decision taken on them.
#include "FuzzCheck.h"

#include "firmware/FirmwareStatus.h"

#include <QStringList>

using namespace quorvane;
using fuzz::check;

namespace {

// Parses the input as reply lines, writes the resulting status out again as lines and requires a
// second parse to give an equal status. slotLine() and infoLines() are thus the reverse of
// parseFirmwareStatus(), and their wording has to stay in step with what it accepts. The same
// text, split at spaces, then supplies versions for the ordering checks and an image for the
// update decision.
QString slotLine(const QString& name, const FirmwareSlot& slot) {
    if (slot.present) {
        return QStringLiteral("fw ") + name + QStringLiteral(": version=") + slot.version +
               QStringLiteral(" security=%1 size=%2").arg(slot.securityVersion).arg(slot.imageSize);
    }
    // A golden slot with the problem "bad" becomes "fw golden: none (bad)"; without a problem the
    // line ends at "none".
    return QStringLiteral("fw ") + name + QStringLiteral(": none") +
           (slot.problem ? QStringLiteral(" (") + *slot.problem + u')' : QString());
}

// The reply the indicator writes for `status`.
QStringList infoLines(const FirmwareStatus& status) {
    // The boot line stays last, because the caller shows written.last() when the check of its form
    // fails.
    return {
        slotLine(QStringLiteral("running"), status.running),
        QStringLiteral("fw state: %1 trials=%2/%3")
            .arg(trialStateName(status.state))
            .arg(status.trials)
            .arg(status.maxTrials),
        slotLine(QStringLiteral("golden"), status.golden),
        slotLine(QStringLiteral("staged"), status.staged),
        // Text from the input is joined, not put through arg(), which would read "%1" in it.
        QStringLiteral("fw boot: version=") + status.bootloader +
            QStringLiteral(" minsecurity=%1 key=%2 managed=%3 pending=%4 chunk=%5")
                .arg(status.minSecurityVersion)
                .arg(status.developmentKey ? QStringLiteral("development") : QStringLiteral("production"))
                .arg(status.managed ? QStringLiteral("yes") : QStringLiteral("no"))
                .arg(status.pending ? QStringLiteral("yes") : QStringLiteral("no"))
                .arg(status.chunkBytes),
    };
}

void checkVersionOrder(const QString& a, const QString& b, const QString& c) {
    check(compareVersions(a, a) == 0, "a version equals itself", a);
    const int ab = compareVersions(a, b);
    // The results must be exact negatives, not merely of opposite sign: 2 one way and -1 the other
    // would fail.
    check(ab == -compareVersions(b, a), "version order is antisymmetric", a + u' ' + b);
    const int bc = compareVersions(b, c);
    // Only a chain that does not descend is tested; for versions 3, 2, 1 the transitivity check is
    // skipped.
    if (ab <= 0 && bc <= 0) {
        check(compareVersions(a, c) <= 0, "version order is transitive", a + u' ' + b + u' ' + c);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(u'\n');

    const auto status = parseFirmwareStatus(lines);
    // This holds in one direction only: lines without a well-formed boot line may or may not give
    // a status.
    if (hasBootLine(lines)) {
        check(status.has_value(), "a boot line is a status");
    }
    if (status) {
        for (const auto* slot : {&status->running, &status->golden, &status->staged}) {
            // slotLine() writes no problem for a present slot, so one that had both would lose it
            // in the round trip below.
            check(!slot->present || !slot->problem, "a present slot has no problem");
        }
        const auto written = infoLines(*status);
        const auto again = parseFirmwareStatus(written);
        check(again == status, "a status reads back from its written form", written.join(u'\n'));
        check(hasBootLine(written), "the written boot line is well formed", written.last());
    }
    if (const auto error = findFirmwareError(lines)) {
        check(!error->isEmpty() && !error->front().isSpace(), "a firmware error has a message", *error);
    }

    const auto words = text.split(u' ');
    // value() gives an empty string for a missing word, so short inputs compare empty versions
    // too.
    checkVersionOrder(words.value(0), words.value(1), words.value(2));

    // The decision on an image of each security version against what was read.
    FirmwareImage image;
    image.version = words.value(0);
    // The input's length serves as the security version. With a floor of 300 on a managed device,
    // an input of 299 bytes must be refused and one of 300 must not.
    image.securityVersion = static_cast<quint32>(size);
    const auto decision = decideUpdate(image, status);
    check(decision.reason.has_value() ==
              (decision.kind == UpdateKind::Unavailable || decision.kind == UpdateKind::Refused),
          "a reason comes with no update only");
    if (status && status->managed) {
        check((decision.kind == UpdateKind::Refused) == (image.securityVersion < status->minSecurityVersion),
              "an image below the security floor is refused, and only such an image");
    }
    return 0;
}
