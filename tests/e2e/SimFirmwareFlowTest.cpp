/*
 * Uploads the built-in firmware image to the simulator through a plain terminal client and follows
 * it through installation, trial, confirmation or fall-back, and a failed write. The image is
 * loaded once and shared, while each test gets a simulator of its own. What the tests count are
 * start-ups, and every open of the terminal is one. A client must therefore be closed, and the
 * close seen by the simulator, before the next is opened, or the trial counts would no longer
 * match.
 */
#include "firmware/BundledFirmware.h"
#include "firmware/FirmwareImage.h"
#include "support/SimulatorProcess.h"
#include "support/TaskOutcome.h"
#include "support/TerminalClient.h"

#include <QTest>

#include <memory>

using namespace quorvane;
using testing::framed;
using testing::SimulatorProcess;
using testing::TerminalClient;

namespace {

constexpr int patience = SimulatorProcess::patience;

// A reply to a command sent during a transfer, which the indicator does not echo.
QByteArray unechoed(const QByteArray& reply) {
    // For example, "fw ok: 1024/193060" arrives with a line break before it and a line break and
    // the prompt after it, but without the command.
    return "\r\n" + reply + "\r\n> ";
}

} // namespace

// The built-in image through quorvane-sim, driven as any serial program would drive it.
class SimFirmwareFlowTest : public QObject {
    Q_OBJECT

private:
    std::optional<FirmwareImage> image_;
    std::unique_ptr<SimulatorProcess> simulator_;

    // Gives null when the terminal cannot be opened, so callers check the pointer before they use
    // it. Each successful call is a start-up and may use up a trial.
    std::unique_ptr<TerminalClient> connectClient() {
        auto client = std::make_unique<TerminalClient>(simulator_->linkPath());
        return client->isOpen() ? std::move(client) : nullptr;
    }

    // Closes the client and waits until the simulator has seen it go, so the next open is a
    // start-up of its own.
    void disconnectClient(std::unique_ptr<TerminalClient>& client) {
        // The notes pile up over the whole run, so an earlier disconnect would satisfy a plain
        // search at once. With 2 seen before the reset, the wait ends at 3.
        const auto seen = simulator_->notes.count("client disconnected");
        client.reset();
        QTRY_VERIFY_WITH_TIMEOUT(simulator_->notes.count("client disconnected") > seen, patience);
    }

    QByteArray beginCommand() const { return "fw begin " + image_->headerBase64.toLatin1(); }

    // Uploads and installs the built-in image; the terminal then drops and serves again.
    void installBuiltInImage() {
        // Needs a simulator that already serves. A failed check returns from here only, which is
        // why both callers look at currentTestFailed() afterwards.
        auto client = connectClient();
        QVERIFY(client);
        QCOMPARE(client->exchange(beginCommand()),
                 framed(beginCommand(), "fw ready: size=193060 chunk=1024"));
        const auto chunks = chunkFirmware(image_->payload, 1024);
        // 188 full chunks carry 192512 bytes, and the last one the remaining 548.
        QCOMPARE(chunks.size(), 189);
        for (const auto& chunk : chunks) {
            const QByteArray command = "fw data " + chunk.base64.toLatin1() + ' ' + chunk.crcHex.toLatin1();
            // The indicator answers with the total accepted so far: 1024 after the first chunk,
            // 193060 after the last.
            const QByteArray expected = "fw ok: " + QByteArray::number(chunk.offsetAfter) + "/193060";
            QCOMPARE(client->exchange(command), unechoed(expected));
        }
        QCOMPARE(client->exchange("fw end"),
                 unechoed("fw staged: version=1.0.1 security=1 size=193060 pending=yes"));
        // Counted before the install command is sent, so that a quick restart cannot be missed.
        const auto served = simulator_->notes.count("serving again");
        QCOMPARE(client->exchange("fw install"), framed("fw install", "fw installing"));
        // The indicator restarts: the terminal vanishes under the client as when it is unplugged.
        QVERIFY(client->nextReadResult() <= 0);
        client.reset();
        QTRY_VERIFY_WITH_TIMEOUT(simulator_->notes.count("serving again") > served, patience);
    }

    QByteArray firmwareInfo() {
        auto client = connectClient();
        if (!client) {
            // A text that no check looks for: the caller's comparison fails and prints it as the
            // reason.
            return "<cannot open>";
        }
        const auto reply = client->exchange("fw info");
        // Without this wait the next call could open the terminal before its close was noticed,
        // and no new start-up would be counted.
        disconnectClient(client);
        return reply;
    }

private Q_SLOTS:
    void initTestCase() {
        BundledFirmware bundled;
        AWAIT(loaded, bundled.load());
        // When this fails Qt Test skips the test functions, so they can use image_ without a
        // check.
        QVERIFY(loaded.has_value());
        image_ = loaded;
    }

    // Creates the simulator without starting it, which leaves a test room to preset its settings
    // first.
    void init() { simulator_ = std::make_unique<SimulatorProcess>(); }

    void cleanup() { simulator_.reset(); }

    void installedImageRunsOnTrialThenFallsBackWithoutConfirmation() {
        simulator_->start();
        QTRY_VERIFY_WITH_TIMEOUT(simulator_->isServing(), patience);
        installBuiltInImage();
        if (QTest::currentTestFailed()) {
            return;
        }

        // The open after the restart is the installing start-up: the new image on trial.
        auto client = connectClient();
        QVERIFY(client);
        QCOMPARE(client->exchange("id"), framed("id", "QUORVANE id=E66038B713578C2A fw=1.0.1"));
        const QByteArray installing = client->exchange("fw info");
        QVERIFY2(installing.contains("\r\nfw running: version=1.0.1 security=1 size=193060\r\n"), installing);
        QVERIFY2(installing.contains("\r\nfw state: trial trials=0/3\r\n"), installing);
        // The image that ran before the install is kept as golden, and it is the one the fall-back
        // below returns to.
        QVERIFY2(installing.contains("\r\nfw golden: version=0.0.9 security=1 size=191932\r\n"), installing);
        QVERIFY2(installing.contains("\r\nfw staged: none\r\n"), installing);
        disconnectClient(client);

        // Each pass is one more open. Together with the open above, which read 0/3, these are
        // start-ups two to four.
        for (const char* trials : {"trials=1/3", "trials=2/3", "trials=3/3"}) {
            const auto info = firmwareInfo();
            QVERIFY2(info.contains("\r\nfw state: trial " + QByteArray(trials) + "\r\n"), info);
        }
        // The fifth start-up without a confirmation brings the previous image back.
        const auto fallenBack = firmwareInfo();
        QVERIFY2(fallenBack.contains("\r\nfw running: version=0.0.9 security=1 size=191932\r\n"), fallenBack);
        QVERIFY2(fallenBack.contains("\r\nfw state: confirmed trials=0/3\r\n"), fallenBack);
    }

    void confirmationEndsTheTrialForGood() {
        simulator_->start();
        QTRY_VERIFY_WITH_TIMEOUT(simulator_->isServing(), patience);
        installBuiltInImage();
        if (QTest::currentTestFailed()) {
            return;
        }
        auto client = connectClient();
        QVERIFY(client);
        QCOMPARE(client->exchange("fw confirm"), framed("fw confirm", "fw confirmed"));
        disconnectClient(client);

        // Five start-ups without a further confirmation: the trial above ended at its fifth, so an
        // image still on trial would not outlast this loop.
        for (int start = 0; start < 5; ++start) {
            const auto info = firmwareInfo();
            QVERIFY2(info.contains("\r\nfw running: version=1.0.1 security=1 size=193060\r\n"), info);
            QVERIFY2(info.contains("\r\nfw state: confirmed trials=0/3\r\n"), info);
            QVERIFY2(info.contains("\r\nfw golden: version=0.0.9 security=1 size=191932\r\n"), info);
            QVERIFY2(info.contains("minsecurity=1 key=development managed=yes pending=no chunk=1024\r\n"),
                     info);
        }
    }

    void failingUploadSwitchStopsPastAThird() {
        // Set before the start, so that the simulator finds it when it comes up.
        simulator_->presetSetting(QStringLiteral("quorvane.simulated.failUpload"), QStringLiteral("1"));
        simulator_->start();
        QTRY_VERIFY_WITH_TIMEOUT(simulator_->isServing(), patience);
        auto client = connectClient();
        QVERIFY(client);
        QCOMPARE(client->exchange(beginCommand()),
                 framed(beginCommand(), "fw ready: size=193060 chunk=1024"));

        const auto chunks = chunkFirmware(image_->payload, 1024);
        // The first chunk sent after more than a third of 193060 bytes was accepted fails.
        constexpr int failingChunk = 63; // 63 x 1024 = 64512 > 193060 / 3
        // Chunks 0 to 62 go through. A third of the image is about 64353 bytes: 62 chunks make
        // 63488, still below it, and the 63rd brings 64512, so the chunk with index 63 is the
        // first to fail.
        for (int index = 0; index < failingChunk; ++index) {
            const auto& chunk = chunks[index];
            const QByteArray command = "fw data " + chunk.base64.toLatin1() + ' ' + chunk.crcHex.toLatin1();
            QCOMPARE(client->exchange(command),
                     unechoed("fw ok: " + QByteArray::number(chunk.offsetAfter) + "/193060"));
        }
        const auto& failing = chunks[failingChunk];
        // The transfer is still open when this chunk arrives, so the error comes without an echo,
        // like the replies before it.
        QCOMPARE(client->exchange("fw data " + failing.base64.toLatin1() + ' ' + failing.crcHex.toLatin1()),
                 unechoed("fw error: flash write failed"));
        // The transfer ended with the failure: commands are echoed again and nothing is staged.
        QCOMPARE(client->exchange("fw end"), framed("fw end", "fw error: no transfer in progress"));
        QVERIFY(client->exchange("fw info").contains("\r\nfw staged: none\r\n"));
    }
};

QTEST_GUILESS_MAIN(SimFirmwareFlowTest)
#include "SimFirmwareFlowTest.moc"
