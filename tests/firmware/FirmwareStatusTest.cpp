/*
 * Checks how an indicator's text replies become a FirmwareStatus and how that status, together
 * with the bundled image, leads to an update decision. parseFirmwareStatus reads line by line and
 * yields nothing unless at least one line matches; fields without a line keep their defaults.
 * compareVersions supplies the ordering by dotted parts, and decideUpdate is tested for the order
 * of its checks as well as their results. The small builders below make expected values, so the
 * decision rows need no reply text.
 */
#include "firmware/FirmwareStatus.h"

#include <QTest>

using namespace quorvane;

namespace quorvane {

// Readable failures for QCOMPARE.
char* toString(const FirmwareSlot& slot) {
    // The overload has to live in the namespace of its argument, where QCOMPARE finds it by
    // argument-dependent lookup. A slot without a problem prints a dash, which keeps it apart from
    // one whose problem is empty text.
    const auto text = slot.present
                          ? QStringLiteral("present %1 security %2 size %3")
                                .arg(slot.version)
                                .arg(slot.securityVersion)
                                .arg(slot.imageSize)
                          : QStringLiteral("empty (%1)").arg(slot.problem.value_or(QStringLiteral("-")));
    // QCOMPARE releases the text with delete[], so it must be a qstrdup copy; a pointer into the
    // temporary QByteArray would dangle.
    return qstrdup(text.toUtf8().constData());
}

// A reason adds its code and both security numbers, the device's minimum first: a minimum of 2
// against an image of 1 ends in "2/1".
char* toString(const UpdateDecision& decision) {
    auto text = updateKindName(decision.kind);
    if (decision.reason) {
        text += QStringLiteral(" %1 %2/%3")
                    .arg(updateReasonCodeName(decision.reason->code))
                    .arg(decision.reason->deviceMinimum)
                    .arg(decision.reason->imageVersion);
    }
    return qstrdup(text.toUtf8().constData());
}

} // namespace quorvane

// Data columns carry their values as QVariant, which needs these types registered. The macro
// belongs at global scope and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::optional<quorvane::FirmwareImage>)
Q_DECLARE_METATYPE(std::optional<quorvane::FirmwareStatus>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(quorvane::FirmwareSlot)
Q_DECLARE_METATYPE(quorvane::UpdateDecision)

namespace {

FirmwareSlot presentSlot(const QString& version, quint32 securityVersion, quint32 imageSize) {
    return {.present = true, .version = version, .securityVersion = securityVersion, .imageSize = imageSize};
}

// Without a problem this equals a default slot, so "none" without a reason and a slot no line
// mentioned look the same.
FirmwareSlot emptySlot(std::optional<QString> problem = std::nullopt) {
    return {.problem = std::move(problem)};
}

// Marks the device as managed, because decideUpdate otherwise stops before it looks at the
// security floor or the versions. Fields not set here keep their defaults.
FirmwareStatus managedStatus(quint32 minSecurityVersion, FirmwareSlot running) {
    FirmwareStatus status;
    status.managed = true;
    status.minSecurityVersion = minSecurityVersion;
    status.running = std::move(running);
    return status;
}

// Carries only the two values the decision rows vary; there is no payload or header behind it, so
// it is no use for parsing or chunking.
FirmwareImage image(const QString& version, quint32 securityVersion) {
    return {.version = version, .securityVersion = securityVersion};
}

// The reason's two security numbers stay at their defaults; rows about the security floor build
// their decision by hand to fill them in.
UpdateDecision unavailable(UpdateReasonCode code) {
    return {UpdateKind::Unavailable, UpdateReason{.code = code}};
}

} // namespace

class FirmwareStatusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesAFullReply() {
        // Golden gives a reason and staged gives none, so both forms of an empty slot appear in
        // one reply. The chunk size of 512 differs from the default 1024, which proves that it was
        // read from the line.
        const QStringList reply{
            QStringLiteral("fw running: version=0.0.9 security=1 size=191932"),
            QStringLiteral("fw golden: none (no backup written)"),
            QStringLiteral("fw staged: none"),
            QStringLiteral("fw state: trial trials=1/3"),
            QStringLiteral(
                "fw boot: version=1.0 minsecurity=1 key=development managed=yes pending=no chunk=512"),
        };
        const auto status = parseFirmwareStatus(reply);
        QVERIFY(status);
        QCOMPARE(status->running, presentSlot(QStringLiteral("0.0.9"), 1, 191932));
        // The parentheses are delimiters and do not become part of the reason.
        QCOMPARE(status->golden, emptySlot(QStringLiteral("no backup written")));
        QCOMPARE(status->staged, emptySlot());
        QCOMPARE(status->state, TrialState::Trial);
        QCOMPARE(status->trials, 1U);
        QCOMPARE(status->maxTrials, 3U);
        QCOMPARE(status->bootloader, QStringLiteral("1.0"));
        QCOMPARE(status->minSecurityVersion, 1U);
        QVERIFY(status->developmentKey);
        QVERIFY(status->managed);
        QVERIFY(!status->pending);
        QCOMPARE(status->chunkBytes, 512U);
    }

    void onlyARunningSlotKeepsTheDefaults() {
        const auto status =
            parseFirmwareStatus({QStringLiteral("fw running: version=0.0.9 security=1 size=191932")});
        QVERIFY(status);
        // Starting from a default object and setting only the running slot means a parser that
        // touches any other compared field makes the comparison fail.
        FirmwareStatus expected;
        expected.running = presentSlot(QStringLiteral("0.0.9"), 1, 191932);
        QVERIFY(*status == expected);
        // The comparison above holds whatever the defaults are, so their actual values are pinned
        // here.
        QCOMPARE(expected.maxTrials, 3U);
        QCOMPARE(expected.bootloader, QStringLiteral("0.0"));
        QCOMPARE(expected.chunkBytes, 1024U);
        // The image is newer than 0.0.9, yet no update is offered: without a boot line managed
        // stays false, and that is tested before the versions.
        QCOMPARE(decideUpdate(image(QStringLiteral("1.0.1"), 1), status),
                 unavailable(UpdateReasonCode::NotBootloaderManaged));
    }

    void slotLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isSlotLine");
        QTest::addColumn<FirmwareSlot>("golden");

        QTest::newRow("none") << QStringLiteral("fw golden: none") << true << emptySlot();
        QTest::newRow("none with reason") << QStringLiteral("fw golden: none (slot erased)") << true
                                          << emptySlot(QStringLiteral("slot erased"));
        // The reason runs from the first opening parenthesis to the last closing one, so inner
        // parentheses survive and the tail after them is dropped.
        QTest::newRow("reason runs to the last parenthesis")
            << QStringLiteral("fw golden: none (a) and (b) tail") << true
            << emptySlot(QStringLiteral("a) and (b"));
        QTest::newRow("no blanks before the reason")
            << QStringLiteral("fw golden:none(x)") << true << emptySlot(QStringLiteral("x"));
        // Only the prefix "none" is matched, with no check for the end of the word; the line still
        // counts as an empty slot.
        QTest::newRow("none going on without parentheses")
            << QStringLiteral("fw golden: nonexistent") << true << emptySlot();
        // Empty or unclosed parentheses leave the reason unset, not set to empty text, and the
        // line itself is still accepted.
        QTest::newRow("empty parentheses give no reason")
            << QStringLiteral("fw golden: none ()") << true << emptySlot();
        QTest::newRow("unclosed parenthesis gives no reason")
            << QStringLiteral("fw golden: none (half") << true << emptySlot();
        QTest::newRow("present") << QStringLiteral("fw golden: version=1.0.0 security=1 size=190000") << true
                                 << presentSlot(QStringLiteral("1.0.0"), 1, 190000);
        // Any run of blanks or tabs separates the fields, and text behind the size is ignored, so
        // a firmware may append fields without breaking the reader.
        QTest::newRow("several blanks and a tail")
            << QStringLiteral("fw golden:   version=1.0.0\tsecurity=2   size=7 crc=abc") << true
            << presentSlot(QStringLiteral("1.0.0"), 2, 7);
        // The prefix is matched exactly: lower case, one blank after "fw", a known slot name, and
        // at the start of the line. These four rows each break one of those conditions.
        QTest::newRow("upper case") << QStringLiteral("FW GOLDEN: none") << false << emptySlot();
        QTest::newRow("two blanks after fw") << QStringLiteral("fw  golden: none") << false << emptySlot();
        QTest::newRow("unknown slot") << QStringLiteral("fw backup: none") << false << emptySlot();
        QTest::newRow("not at the line start") << QStringLiteral("> fw golden: none") << false << emptySlot();
        // One bad field drops the whole line; version and security are not kept from a line whose
        // size cannot be read.
        QTest::newRow("security not a number")
            << QStringLiteral("fw golden: version=1.0 security=x size=1") << false << emptySlot();
        QTest::newRow("signed size") << QStringLiteral("fw golden: version=1.0 security=1 size=-1") << false
                                     << emptySlot();
        QTest::newRow("fields out of order")
            << QStringLiteral("fw golden: security=1 version=1.0 size=1") << false << emptySlot();
        // 4294967296 is one more than a quint32 can hold. The line must be refused, since wrapping
        // would report a size of 0.
        QTest::newRow("size beyond 32 bits")
            << QStringLiteral("fw golden: version=1.0 security=1 size=4294967296") << false << emptySlot();
    }

    // Rows that expect no match still fill the golden column, but it goes unread because there is
    // no status to compare.
    void slotLines() {
        QFETCH(QString, line);
        QFETCH(bool, isSlotLine);
        QFETCH(FirmwareSlot, golden);
        const auto status = parseFirmwareStatus({line});
        QCOMPARE(status.has_value(), isSlotLine);
        if (status) {
            QCOMPARE(status->golden, golden);
            // A golden line must leave the other slots alone; a mix-up of slot names would show in
            // running.
            QCOMPARE(status->running, emptySlot());
        }
    }

    void stateAndBootLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("matches");
        QTest::newRow("state confirmed") << QStringLiteral("fw state: confirmed trials=0/3") << true;
        // The blank after the colon is optional, while the state word must be one of the known
        // ones in lower case and the counter needs both numbers.
        QTest::newRow("state without blank") << QStringLiteral("fw state:none trials=0/3") << true;
        QTest::newRow("state with other word") << QStringLiteral("fw state: pending trials=0/3") << false;
        QTest::newRow("state upper case") << QStringLiteral("fw state: TRIAL trials=1/3") << false;
        QTest::newRow("state without max") << QStringLiteral("fw state: trial trials=1") << false;
        QTest::newRow("boot")
            << QStringLiteral(
                   "fw boot: version=1.0 minsecurity=1 key=development managed=yes pending=no chunk=1024")
            << true;
        // A boot line counts only with all its fields in the fixed order. Leaving out chunk
        // rejects the line and does not fall back to the default size.
        QTest::newRow("boot lacking chunk")
            << QStringLiteral("fw boot: version=1.0 minsecurity=1 key=development managed=yes pending=no")
            << false;
        QTest::newRow("boot in another order")
            << QStringLiteral(
                   "fw boot: minsecurity=1 version=1.0 key=development managed=yes pending=no chunk=1")
            << false;
    }

    // One matching line is enough for a status, even when it says nothing about any slot.
    void stateAndBootLines() {
        QFETCH(QString, line);
        QFETCH(bool, matches);
        QCOMPARE(parseFirmwareStatus({line}).has_value(), matches);
    }

    // Words are compared exactly, and anything but "development" or "yes" means false. Unlike a
    // bad number, an unknown word does not reject the line, so the version, security minimum and
    // chunk size beside it are still read.
    void bootWords_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("developmentKey");
        QTest::addColumn<bool>("managed");
        QTest::addColumn<bool>("pending");
        QTest::newRow("production key")
            << QStringLiteral(
                   "fw boot: version=2.1 minsecurity=4 key=production managed=yes pending=yes chunk=256")
            << false << true << true;
        QTest::newRow("upper-case words")
            << QStringLiteral(
                   "fw boot: version=2.1 minsecurity=4 key=Development managed=YES pending=Yes chunk=256")
            << false << false << false;
        // "yess" and "developmental" begin with the right word; they show that the whole word is
        // compared, not its start.
        QTest::newRow("longer words")
            << QStringLiteral(
                   "fw boot: version=2.1 minsecurity=4 key=developmental managed=yess pending=no chunk=256")
            << false << false << false;
    }

    void bootWords() {
        QFETCH(QString, line);
        QFETCH(bool, developmentKey);
        QFETCH(bool, managed);
        QFETCH(bool, pending);
        const auto status = parseFirmwareStatus({line});
        QVERIFY(status);
        QCOMPARE(status->developmentKey, developmentKey);
        QCOMPARE(status->managed, managed);
        QCOMPARE(status->pending, pending);
        // The three rows share version 2.1, minimum 4 and chunk 256, so these checks are fixed
        // here and a new row must keep those values.
        QCOMPARE(status->bootloader, QStringLiteral("2.1"));
        QCOMPARE(status->minSecurityVersion, 4U);
        QCOMPARE(status->chunkBytes, 256U);
        QCOMPARE(status->running, emptySlot());
        QCOMPARE(status->state, TrialState::None);
    }

    // A later line replaces the whole slot or state and is not merged with the earlier one: after
    // "none (wiped)" nothing of version 1.0.0 remains, and the trial counter goes from 2/3 to 0/5.
    // The unrelated line in between is skipped without ending the parse.
    void laterLinesWin() {
        const auto status = parseFirmwareStatus({
            QStringLiteral("fw running: version=1.0.0 security=1 size=10"),
            QStringLiteral("fw state: trial trials=2/3"),
            QStringLiteral("some other line"),
            QStringLiteral("fw running: none (wiped)"),
            QStringLiteral("fw state: confirmed trials=0/5"),
        });
        QVERIFY(status);
        QCOMPARE(status->running, emptySlot(QStringLiteral("wiped")));
        QCOMPARE(status->state, TrialState::Confirmed);
        QCOMPARE(status->trials, 0U);
        QCOMPARE(status->maxTrials, 5U);
    }

    // An error line is not a status line, although it starts with "fw"; findFirmwareError is what
    // reads it. Lines of the right kind with missing fields count no more than foreign text, so
    // the last row has two of them and still gives no status.
    void repliesWithoutFirmwareLinesGiveNone_data() {
        QTest::addColumn<QStringList>("reply");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("rejection") << QStringList{QStringLiteral("unknown command: fw")};
        QTest::newRow("error line") << QStringList{QStringLiteral("fw error: busy")};
        QTest::newRow("malformed lines only")
            << QStringList{QStringLiteral("fw state: trial"), QStringLiteral("fw running: version=1")};
    }

    void repliesWithoutFirmwareLinesGiveNone() {
        QFETCH(QStringList, reply);
        QVERIFY(!parseFirmwareStatus(reply));
    }

    void firmwareErrors_data() {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::newRow("message") << QStringList{QStringLiteral("fw error: chunk checksum mismatch")}
                                 << std::optional<QString>(QStringLiteral("chunk checksum mismatch"));
        // Lines before the first error are passed over, and the search ends there: "a" is
        // returned, "b" is not.
        QTest::newRow("first of several")
            << QStringList{QStringLiteral("fw data 12"), QStringLiteral("fw error: a"),
                           QStringLiteral("fw error: b")}
            << std::optional<QString>(QStringLiteral("a"));
        QTest::newRow("no blank") << QStringList{QStringLiteral("fw error:x")}
                                  << std::optional<QString>(QStringLiteral("x"));
        // An error line without text gives no message, so a caller cannot tell it from a reply
        // without an error.
        QTest::newRow("no message") << QStringList{QStringLiteral("fw error:")} << std::optional<QString>();
        QTest::newRow("upper case") << QStringList{QStringLiteral("FW ERROR: x")} << std::optional<QString>();
        QTest::newRow("inside a line")
            << QStringList{QStringLiteral("note fw error: x")} << std::optional<QString>();
        QTest::newRow("empty reply") << QStringList{} << std::optional<QString>();
    }

    void firmwareErrors() {
        QFETCH(QStringList, reply);
        QFETCH(std::optional<QString>, message);
        QCOMPARE(findFirmwareError(reply), message);
    }

    void versions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // The versions are split at the dots and compared part by part as numbers; the shorter one
        // is filled up with zeros.
        QTest::newRow("missing part counts 0") << QStringLiteral("1.0") << QStringLiteral("1.0.0") << 0;
        // As text "1.0.10" would sort before "1.0.9", because '1' comes before '9'.
        QTest::newRow("numeric, not textual") << QStringLiteral("1.0.10") << QStringLiteral("1.0.9") << 1;
        QTest::newRow("first part decides") << QStringLiteral("1.0.1") << QStringLiteral("0.0.9") << 1;
        // A part that does not start with digits is 0, so "v2.0" reads as 0.0 and falls below 1.0.
        QTest::newRow("letters count 0") << QStringLiteral("v2.0") << QStringLiteral("1.0") << -1;
        // Reading stops after the leading digits: "1-rc2" is 1, so a release candidate ranks equal
        // to its release.
        QTest::newRow("leading digits only") << QStringLiteral("1-rc2") << QStringLiteral("1") << 0;
        QTest::newRow("beta is 0") << QStringLiteral("1.beta") << QStringLiteral("1.0") << 0;
        QTest::newRow("empty equals 0") << QString() << QStringLiteral("0") << 0;
        // The empty middle part still takes its place as 0, giving 1.0.2; skipping it would give
        // 1.2.
        QTest::newRow("empty parts") << QStringLiteral("1..2") << QStringLiteral("1.0.2") << 0;
        QTest::newRow("leading blank skipped") << QStringLiteral(" 2") << QStringLiteral("1") << 1;
        // A sign is read as part of the number, which makes -1 less than +0.
        QTest::newRow("signs") << QStringLiteral("-1") << QStringLiteral("+0") << -1;
        // 23 digits do not fit into 64 bits. The part must still rank above 1 and not wrap to a
        // small or negative number.
        QTest::newRow("huge part does not wrap")
            << QStringLiteral("99999999999999999999999") << QStringLiteral("1") << 1;
        QTest::newRow("equal") << QStringLiteral("1.0.1") << QStringLiteral("1.0.1") << 0;
    }

    void versions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before
        // comparing.
        const auto signOf = [](int value) { return (value > 0) - (value < 0); };
        QCOMPARE(signOf(compareVersions(a, b)), sign);
        // Swapping the arguments must flip the sign, which lets each row test both directions.
        QCOMPARE(signOf(compareVersions(b, a)), -sign);
    }

    void decisions_data() {
        QTest::addColumn<std::optional<FirmwareImage>>("bundled");
        QTest::addColumn<std::optional<FirmwareStatus>>("status");
        QTest::addColumn<UpdateDecision>("decision");

        const auto image101 = std::optional(image(QStringLiteral("1.0.1"), 1));
        // Security version and size are the same in each running slot, so these rows differ only
        // in the version and the device minimum.
        const auto running = [](const char* version) {
            return presentSlot(QString::fromLatin1(version), 1, 100);
        };
        // The numbers are the device's minimum, 2, and the image's security version, 1; the image
        // lies below the floor.
        const auto refused =
            UpdateDecision{UpdateKind::Refused, UpdateReason{UpdateReasonCode::SecurityFloor, 2, 1}};
        // Built by a lambda called on the spot. The minimum of 2 would also refuse the image, so
        // this status has two obstacles and shows which one is reported.
        const auto unmanaged = [&] {
            auto status = managedStatus(2, running("0.0.9"));
            status.managed = false;
            return status;
        }();

        QTest::newRow("no image") << std::optional<FirmwareImage>() << std::optional<FirmwareStatus>()
                                  << unavailable(UpdateReasonCode::NoBundledImage);
        // The device state here would otherwise lead to an update; the missing image is checked
        // before the status is looked at.
        QTest::newRow("no image whatever the status")
            << std::optional<FirmwareImage>() << std::optional(managedStatus(1, running("0.0.9")))
            << unavailable(UpdateReasonCode::NoBundledImage);
        // No status at all is a different reason from a status that says unmanaged: the device
        // gave no usable firmware reply.
        QTest::newRow("no status") << image101 << std::optional<FirmwareStatus>()
                                   << unavailable(UpdateReasonCode::PreUpdateFirmware);
        QTest::newRow("not managed, before the security floor")
            << image101 << std::optional(unmanaged) << unavailable(UpdateReasonCode::NotBootloaderManaged);
        QTest::newRow("current") << image101 << std::optional(managedStatus(1, running("1.0.1")))
                                 << UpdateDecision{UpdateKind::Current, std::nullopt};
        QTest::newRow("update") << image101 << std::optional(managedStatus(1, running("0.0.9")))
                                << UpdateDecision{UpdateKind::Update, std::nullopt};
        QTest::newRow("refused on an older firmware")
            << image101 << std::optional(managedStatus(2, running("0.0.9"))) << refused;
        // By version alone this would be Current. The security floor is tested before the versions
        // are compared, so it is Refused, and the same holds for the newer 3.0 in the next row.
        QTest::newRow("refused on the same firmware")
            << image101 << std::optional(managedStatus(2, running("1.0.1"))) << refused;
        QTest::newRow("refused on a newer firmware")
            << image101 << std::optional(managedStatus(2, running("3.0"))) << refused;
        // A newer running version counts as Current, so the bundled 1.0.1 is never offered over
        // 1.0.2.
        QTest::newRow("never downgraded") << image101 << std::optional(managedStatus(0, running("1.0.2")))
                                          << UpdateDecision{UpdateKind::Current, std::nullopt};
        // 1.0 and 1.0.0 differ as text but compare as equal; a plain string comparison would offer
        // the same firmware again.
        QTest::newRow("equal by parts") << std::optional(image(QStringLiteral("1.0"), 1))
                                        << std::optional(managedStatus(1, running("1.0.0")))
                                        << UpdateDecision{UpdateKind::Current, std::nullopt};
        // With no running firmware there is no version to be ahead of the image, so the update is
        // offered.
        QTest::newRow("empty running slot") << image101 << std::optional(managedStatus(1, emptySlot()))
                                            << UpdateDecision{UpdateKind::Update, std::nullopt};
        // An empty version compares as 0, which is below 1.0.1, so a present slot that names no
        // version is updated too.
        QTest::newRow("running slot without version")
            << image101 << std::optional(managedStatus(1, running("")))
            << UpdateDecision{UpdateKind::Update, std::nullopt};
    }

    void decisions() {
        QFETCH(std::optional<FirmwareImage>, bundled);
        QFETCH(std::optional<FirmwareStatus>, status);
        QFETCH(UpdateDecision, decision);
        QCOMPARE(decideUpdate(bundled, status), decision);
    }
};

QTEST_GUILESS_MAIN(FirmwareStatusTest)
#include "FirmwareStatusTest.moc"
