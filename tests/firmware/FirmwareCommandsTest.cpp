/*
 * Drives the firmware commands against a scripted indicator and compares the exact text they write
 * with what is expected. An upload sends "fw begin" with the header, one "fw data" for each chunk
 * and then "fw end", each after the previous one was accepted. The tests break this chain at a
 * chosen command and check the failure reported, the commands written up to then and whether "fw
 * abort" follows. Installing, confirming and reading the status run over the same channel, and the
 * rules for telling an accepted reply from a refused one are also tested without a channel.
 */
#include "firmware/FirmwareCommands.h"
#include "device/DeviceChannel.h"
#include "device/Error.h"
#include "firmware/FirmwareImageWriter.h"
#include "support/ScriptedTransport.h"
#include "support/TaskOutcome.h"

#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::outcomeOf;
using quorvane::testing::ScriptedTransport;

namespace {

// Chosen so that the last chunk is a short one: 1024 + 1024 + 452 bytes, or four chunks of 512 and
// one of 452. At 1024 a full upload thus writes five commands.
constexpr qint64 payloadBytes = 2500;

// Has to give the same image at each call, because the "begin" row below takes its header from one
// call while the upload sends the header from another.
FirmwareImage testImage() {
    return parseFirmwareImage(writeFirmwareImage({.version = QStringLiteral("1.0.1"), .securityVersion = 1},
                                                 generatedFirmwarePayload(payloadBytes, 11)));
}

// The checksum covers the raw bytes, not their Base64 text, and is written as eight hex digits
// with leading zeros, so 0xab becomes "000000ab". There is no line feed here, since the scripted
// replies are looked up by the bare command.
QString dataCommand(const QByteArray& piece) {
    return QStringLiteral("fw data %1 %2")
        .arg(QString::fromLatin1(piece.toBase64()),
             QStringLiteral("%1").arg(crc32(piece), 8, 16, QLatin1Char('0')));
}

// The commands a full upload writes, line feeds included.
QStringList uploadCommands(const FirmwareImage& image, int chunkBytes) {
    QStringList commands{QStringLiteral("fw begin ") + image.headerBase64 + u'\n'};
    // mid() stops at the end of the payload, so the piece at offset 2048 has 452 bytes. The step
    // must be above zero or the loop would not end, which is why the row reporting 0 passes its
    // real cut of 1024 separately.
    for (qsizetype offset = 0; offset < image.payload.size(); offset += chunkBytes) {
        commands.append(dataCommand(image.payload.mid(offset, chunkBytes)) + u'\n');
    }
    commands.append(QStringLiteral("fw end\n"));
    return commands;
}

using Progress = QList<QPair<qint64, qint64>>;

// A channel on a scripted indicator that acknowledges every command unless told otherwise.
// Tests that wait for a time-out shorten the ones they wait for.
struct Rig {
    // Declared before the channel that is built on it, so it is constructed first and destroyed
    // last.
    ScriptedTransport transport;
    std::shared_ptr<DeviceChannel> channel;
    // Replies by command text, in place of the acknowledgement; none: stay silent.
    QHash<QString, std::optional<QStringList>> replies;
    // Replies to the n-th "fw data" (from 1).
    QHash<int, std::optional<QStringList>> dataReplies;
    // Counts data commands as they are written, so a chunk sent twice would count twice.
    int dataCount = 0;

    explicit Rig(DeviceChannelTiming timing = {})
        : channel(std::make_shared<DeviceChannel>(transport, timing)) {
        // The responder keeps a pointer to this rig, so a rig must stay where it was built and not
        // be copied or moved.
        transport.setResponder([this](const QString& command) -> std::optional<QString> {
            std::optional<QStringList> lines = QStringList{QStringLiteral("ok")};
            if (command.startsWith(QStringLiteral("fw data "))) {
                // The counter goes up before the lookup, which makes the first chunk number 1. The
                // acknowledgement is used only where no entry exists; an entry without a value is
                // returned as it is and means silence.
                lines = dataReplies.value(++dataCount, lines);
            } else if (replies.contains(command)) {
                lines = replies.value(command);
            }
            // With no answer the command stays pending until it times out, the channel is disposed
            // of or the test delivers a reply itself.
            if (!lines) {
                return std::nullopt;
            }
            return ScriptedTransport::reply(command, *lines);
        });
    }

    // The callback writes to progress by reference, so the list has to outlive the upload.
    std::shared_ptr<testing::TaskOutcome<void>> upload(const FirmwareImage& image, Progress& progress,
                                                       int chunkBytes = 1024) {
        return outcomeOf(uploadFirmware(
            channel, image,
            [&progress](qint64 done, qint64 total) {
                progress.append({done, total});
            },
            chunkBytes));
    }
};

} // namespace

class FirmwareCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // chunkBytes is what the indicator is said to accept and cutAt the size really used. They
    // differ only for 0, which falls back to 1024. Progress counts payload bytes, so a chunk size
    // of 4096 still reports 2500.
    void uploadsInChunks_data() {
        QTest::addColumn<int>("chunkBytes");
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<Progress>("progress");
        QTest::newRow("1024") << 1024 << 1024 << Progress{{1024, 2500}, {2048, 2500}, {2500, 2500}};
        QTest::newRow("reported 512")
            << 512 << 512 << Progress{{512, 2500}, {1024, 2500}, {1536, 2500}, {2048, 2500}, {2500, 2500}};
        QTest::newRow("reported 0 cuts at 1024")
            << 0 << 1024 << Progress{{1024, 2500}, {2048, 2500}, {2500, 2500}};
        QTest::newRow("larger than the payload") << 4096 << 4096 << Progress{{2500, 2500}};
    }

    void uploadsInChunks() {
        QFETCH(int, chunkBytes);
        QFETCH(int, cutAt);
        QFETCH(Progress, progress);
        Rig rig;
        const auto image = testImage();
        Progress reported;
        auto outcome = rig.upload(image, reported, chunkBytes);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QVERIFY2(outcome->succeeded(), outcome->describe());
        // Compares the complete list in order, so an extra, missing or repeated command fails the
        // test too.
        QCOMPARE(rig.transport.written(), uploadCommands(image, cutAt));
        QCOMPARE(reported, progress);
    }

    // Leaves out both optional arguments: the upload must run without a callback and cut at 1024.
    void uploadsWithoutProgressCallbackAtDefaultChunkSize() {
        Rig rig;
        const auto image = testImage();
        auto outcome = outcomeOf(uploadFirmware(rig.channel, image));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QVERIFY2(outcome->succeeded(), outcome->describe());
        QCOMPARE(rig.transport.written(), uploadCommands(image, 1024));
    }

    // Each row fails the second chunk in its own way and gives the answer to the abort that
    // follows. The expected failure is that of the chunk in every row, even where the abort is
    // refused or gets no answer.
    void failedChunkIsAborted_data() {
        QTest::addColumn<std::optional<QStringList>>("chunkReply");
        QTest::addColumn<std::optional<QStringList>>("abortReply");
        QTest::addColumn<QString>("failure");
        const std::optional<QStringList> silent;
        const std::optional<QStringList> aborted = QStringList{QStringLiteral("aborted")};
        const QString mismatch = QStringLiteral("chunk checksum mismatch");

        QTest::newRow("checksum mismatch")
            << std::optional(QStringList{QStringLiteral("fw error: chunk checksum mismatch")}) << aborted
            << mismatch;
        QTest::newRow("abort times out, ignored")
            << std::optional(QStringList{QStringLiteral("fw error: chunk checksum mismatch")}) << silent
            << mismatch;
        QTest::newRow("abort refused, ignored")
            << std::optional(QStringList{QStringLiteral("fw error: chunk checksum mismatch")})
            << std::optional(QStringList{QStringLiteral("fw error: nothing to abort")}) << mismatch;
        // No line starts with "fw error:", so the lines are joined with a space to form the
        // message.
        QTest::newRow("rejection without error line")
            << std::optional(QStringList{QStringLiteral("fw data"), QStringLiteral("value out of range")})
            << aborted << QStringLiteral("fw data value out of range");
        // The placeholder stands for the whole command of the second chunk, which the test fills
        // in once it has the image.
        QTest::newRow("chunk times out")
            << silent << aborted << QStringLiteral("timed out waiting for \"%1\"");
    }

    void failedChunkIsAborted() {
        QFETCH(std::optional<QStringList>, chunkReply);
        QFETCH(std::optional<QStringList>, abortReply);
        QFETCH(QString, failure);
        // Long enough for any answered command, short enough to wait for.
        Rig rig(DeviceChannelTiming{.firmwareData = 2000ms, .firmwareAbort = 2000ms});
        // The first chunk is still acknowledged, which accounts for the single progress entry
        // expected at the end.
        rig.dataReplies.insert(2, chunkReply);
        rig.replies.insert(QStringLiteral("fw abort"), abortReply);
        const auto image = testImage();
        const auto secondChunk = dataCommand(image.payload.mid(1024, 1024));

        Progress reported;
        auto outcome = rig.upload(image, reported);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        // Only the time-out row has a placeholder; the other messages are compared as they are.
        QCOMPARE(outcome->failure,
                 std::optional(failure.contains(u'%') ? failure.arg(secondChunk) : failure));
        // The begin command and two chunks, then the abort: the third chunk and "fw end" must not
        // be sent after a failure.
        const auto expected =
            uploadCommands(image, 1024).mid(0, 3) + QStringList{QStringLiteral("fw abort\n")};
        QCOMPARE(rig.transport.written(), expected);
        // Progress moves only after a chunk is acknowledged, so the second one is not counted
        // although it was written. The extra parentheses keep the macro from splitting the braces
        // at their commas.
        QCOMPARE(reported, (Progress{{1024, 2500}}));
    }

    void lostLinkDuringUpload() {
        Rig rig;
        // The store disposes of the channel when the link drops while the second chunk waits.
        rig.dataReplies.insert(2, std::nullopt);
        const auto image = testImage();
        auto outcome = outcomeOf(uploadFirmware(rig.channel, image));
        // Three commands written means that the upload is now waiting for the answer to its second
        // chunk, the moment at which the link has to go.
        QTRY_COMPARE_WITH_TIMEOUT(rig.transport.written().size(), 3, 10000);
        // Ends the waiting command at once with "disconnected", so the test need not sit through a
        // time-out.
        rig.channel->dispose();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QCOMPARE(outcome->failure, std::optional(QStringLiteral("disconnected")));
        // "fw abort" on the disposed channel fails before anything is written.
        QCOMPARE(rig.transport.written(), uploadCommands(image, 1024).mid(0, 3));
    }

    void uploadKeepsTheChannelItWasGiven() {
        Rig rig;
        // Silences the second chunk so the upload stands still while the owner lets go; its answer
        // is delivered by hand further down.
        rig.dataReplies.insert(2, std::nullopt);
        const auto image = testImage();
        auto outcome = outcomeOf(uploadFirmware(rig.channel, image));
        QTRY_COMPARE_WITH_TIMEOUT(rig.transport.written().size(), 3, 10000);
        // The owner lets go while the second chunk waits; the upload still holds the channel, so
        // the chunk's answer reaches a live channel and the upload goes on.
        const std::weak_ptr<DeviceChannel> watched = rig.channel;
        // The weak pointer does not keep the channel alive, so if it has not expired after this,
        // the upload must hold a reference of its own.
        rig.channel.reset();
        QVERIFY(!watched.expired());
        rig.transport.deliver(
            ScriptedTransport::reply(dataCommand(image.payload.mid(1024, 1024)), {QStringLiteral("ok")}));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QVERIFY2(outcome->succeeded(), outcome->describe());
        QCOMPARE(rig.transport.written(), uploadCommands(image, 1024));
        // The upload's reference was the last one, so the channel must go away once the upload is
        // over; a channel still alive here would be a leak.
        QTRY_VERIFY_WITH_TIMEOUT(watched.expired(), 10000);
    }

    // writtenCount is the number of commands up to and including the refused one: 1 for begin, and
    // 5 for end after begin and three chunks. The reply is looked up by the full command text,
    // which for begin includes the header.
    void failedBeginOrEndIsNotAborted_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("writtenCount");
        QTest::newRow("begin") << QStringLiteral("fw begin ") + testImage().headerBase64 << 1;
        QTest::newRow("end") << QStringLiteral("fw end") << 5;
    }

    void failedBeginOrEndIsNotAborted() {
        QFETCH(QString, command);
        QFETCH(int, writtenCount);
        Rig rig;
        rig.replies.insert(command, QStringList{QStringLiteral("fw error: image rejected")});
        const auto image = testImage();
        Progress reported;
        auto outcome = rig.upload(image, reported);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QCOMPARE(outcome->failure, std::optional(QStringLiteral("image rejected")));
        // The list must end with the refused command, so an "fw abort" after it would fail the
        // comparison.
        QCOMPARE(rig.transport.written(), uploadCommands(image, 1024).mid(0, writtenCount));
    }

    // A reply without lines counts as success for the end of an upload, for installing and for
    // confirming. The confirm command gets its bare prompt as raw text instead of a reply built by
    // the rig.
    void emptyRepliesAreAccepted() {
        Rig rig;
        rig.replies.insert(QStringLiteral("fw end"), QStringList{});
        rig.replies.insert(QStringLiteral("fw install"), QStringList{});
        rig.transport.answerRaw(QStringLiteral("fw confirm"), QStringLiteral("> "));
        Progress reported;
        const auto upload = rig.upload(testImage(), reported);
        QTRY_VERIFY_WITH_TIMEOUT(upload->done, 10000);
        QVERIFY2(upload->succeeded(), upload->describe());
        const auto install = outcomeOf(installFirmware(rig.channel));
        QTRY_VERIFY_WITH_TIMEOUT(install->done, 10000);
        QVERIFY2(install->succeeded(), install->describe());
        const auto confirm = outcomeOf(confirmFirmware(rig.channel));
        QTRY_VERIFY_WITH_TIMEOUT(confirm->done, 10000);
        QVERIFY2(confirm->succeeded(), confirm->describe());
        // The first five commands belong to the upload, so only the last two are compared.
        QCOMPARE(rig.transport.written().mid(rig.transport.written().size() - 2),
                 (QStringList{QStringLiteral("fw install\n"), QStringLiteral("fw confirm\n")}));
    }

    // An empty failure stands for success. A line "fw error:" with nothing after it is reported
    // whole, so that the message is not empty.
    void installAndConfirmCheckTheReply_data() {
        QTest::addColumn<bool>("install");
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QString>("failure");
        QTest::newRow("install, lone fw error line")
            << true << QStringList{QStringLiteral("fw error:")} << QStringLiteral("fw error:");
        QTest::newRow("install, error line")
            << true << QStringList{QStringLiteral("fw error: nothing staged")}
            << QStringLiteral("nothing staged");
        QTest::newRow("confirm, unknown command")
            << false << QStringList{QStringLiteral("unknown command: fw confirm")}
            << QStringLiteral("unknown command: fw confirm");
        QTest::newRow("confirm, acknowledged")
            << false << QStringList{QStringLiteral("fw confirmed")} << QString();
    }

    void installAndConfirmCheckTheReply() {
        QFETCH(bool, install);
        QFETCH(QStringList, reply);
        QFETCH(QString, failure);
        Rig rig;
        const auto command = install ? QStringLiteral("fw install") : QStringLiteral("fw confirm");
        rig.replies.insert(command, reply);
        // Both functions return the same kind of task, so one test covers the two commands.
        auto outcome = outcomeOf(install ? installFirmware(rig.channel) : confirmFirmware(rig.channel));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QCOMPARE(outcome->failure.value_or(QString()), failure);
        QCOMPARE(rig.transport.written(), QStringList{command + u'\n'});
    }

    // An "fw error:" line takes precedence wherever it stands in the reply, and its prefix is cut
    // off. Without one, a reply recognised as a rejection is reported with all its lines joined by
    // spaces.
    void replyCheck_data() {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QString>("failure");
        QTest::newRow("empty") << QStringList{} << QString();
        QTest::newRow("acknowledgement") << QStringList{QStringLiteral("fw data ok 1024")} << QString();
        QTest::newRow("error line") << QStringList{QStringLiteral("fw error: chunk checksum mismatch")}
                                    << QStringLiteral("chunk checksum mismatch");
        // The usage line comes first, yet the message is taken from the error line after it.
        QTest::newRow("error line before rejection")
            << QStringList{QStringLiteral("usage: fw data <b64> <crc>"),
                           QStringLiteral("fw error: bad chunk")}
            << QStringLiteral("bad chunk");
        QTest::newRow("lone error prefix")
            << QStringList{QStringLiteral("fw error:")} << QStringLiteral("fw error:");
        // The prefix is matched by case, but rejections are recognised in any case, so this line
        // fails the command with its prefix kept.
        QTest::newRow("upper-case error line is a rejection")
            << QStringList{QStringLiteral("FW ERROR: X")} << QStringLiteral("FW ERROR: X");
        QTest::newRow("rejection joins all lines")
            << QStringList{QStringLiteral("fw end"), QStringLiteral("Unknown Command")}
            << QStringLiteral("fw end Unknown Command");
    }

    void replyCheck() {
        QFETCH(QStringList, reply);
        QFETCH(QString, failure);
        try {
            fwCheck(reply);
            // Reached only if fwCheck accepted the reply, so it fails for a row that expects a
            // message.
            QCOMPARE(QString(), failure);
        } catch (const Error& error) {
            QCOMPARE(error.message(), failure);
        }
    }

    // Only a whole status is read as one, and only a refusal says the firmware predates the update
    // system; any other reply (one cut short by a stray prompt, or another command's) fails.
    void readsTheStatus_data() {
        // Three outcomes are told apart: a status, no status with an empty failure, and a failure.
        // The second comes only from a refused command and still counts as success.
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<bool>("hasStatus");
        QTest::addColumn<QString>("failure");
        // This line and the boot line are enough for a status; the state, golden and staged lines
        // may be absent.
        const QString running = QStringLiteral("fw running: version=0.0.9 security=1 size=191932");
        const QString boot = QStringLiteral("fw boot: version=1.0 minsecurity=1 key=development "
                                            "managed=yes pending=no chunk=512");
        QTest::newRow("status") << QStringList{running, boot} << true << QString();
        QTest::newRow("status after stray text")
            << QStringList{QStringLiteral("xxxxxxxx"), running, boot} << true << QString();
        QTest::newRow("refusal gives none")
            << QStringList{QStringLiteral("unknown command: fw info")} << false << QString();
        QTest::newRow("no reply lines")
            << QStringList{} << false << QStringLiteral("incomplete firmware status reply");
        QTest::newRow("another command's reply") << QStringList{QStringLiteral("dba: 55.0 dBA")} << false
                                                 << QStringLiteral("incomplete firmware status reply");
        QTest::newRow("status without its boot line")
            << QStringList{running, QStringLiteral("fw state: confirmed trials=0/3")} << false
            << QStringLiteral("incomplete firmware status reply");
        // The line is recognised by its start but lacks its key, managed, pending and chunk
        // fields, so the whole reply is refused and not filled with defaults.
        QTest::newRow("malformed boot line")
            << QStringList{running, QStringLiteral("fw boot: version=1.0 minsecurity=1")} << false
            << QStringLiteral("incomplete firmware status reply");
        // A damaged line leaves the status unknown: skipped, it would read as an empty slot.
        QTest::newRow("running line with a NUL")
            << QStringList{QStringLiteral("fw running: version=1.0.1\u0000 security=1 size=191932"), boot}
            << false << QStringLiteral("incomplete firmware status reply");
        QTest::newRow("running line name broken")
            << QStringList{QStringLiteral("fw run\u0000ning: version=1.0.1 security=1 size=191932"), boot}
            << false << QStringLiteral("incomplete firmware status reply");
        QTest::newRow("malformed state line")
            << QStringList{running, QStringLiteral("fw state: trial trials=x/3"), boot} << false
            << QStringLiteral("incomplete firmware status reply");
        // 99999999999 is above 4294967295, the largest number that fits in 32 bits, so it must be
        // refused and not wrapped round to a smaller version.
        QTest::newRow("running slot too large a number")
            << QStringList{QStringLiteral("fw running: version=1.0.1 security=99999999999 size=1"), boot}
            << false << QStringLiteral("incomplete firmware status reply");
        QTest::newRow("whole reply") << QStringList{running, QStringLiteral("fw state: confirmed trials=0/3"),
                                                    QStringLiteral("fw golden: none"),
                                                    QStringLiteral("fw staged: none (no image)"), boot}
                                     << true << QString();
        // The error line is reported with its own text, not as an incomplete status.
        QTest::newRow("firmware error")
            << QStringList{QStringLiteral("fw error: flash busy")} << false << QStringLiteral("flash busy");
    }

    void readsTheStatus() {
        QFETCH(QStringList, reply);
        QFETCH(bool, hasStatus);
        QFETCH(QString, failure);
        Rig rig;
        rig.replies.insert(QStringLiteral("fw info"), reply);
        auto outcome = outcomeOf(firmwareStatus(rig.channel));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QCOMPARE(rig.transport.written(), QStringList{QStringLiteral("fw info\n")});
        // A failed read has no value to look at, so the checks below are for successful rows only.
        if (!failure.isEmpty()) {
            QCOMPARE(outcome->failure, std::optional(failure));
            return;
        }
        QVERIFY2(outcome->succeeded(), outcome->describe());
        // Two layers: the outer value is set because the task succeeded, and the inner one tells
        // whether the firmware has a status at all.
        QCOMPARE(outcome->value->has_value(), hasStatus);
        // The command must pass on just what the parser makes of the same lines, including no
        // status for a refusal.
        QCOMPARE(*outcome->value, parseFirmwareStatus(reply));
    }
};

QTEST_GUILESS_MAIN(FirmwareCommandsTest)
#include "FirmwareCommandsTest.moc"
