// A device that never stops talking, on a real pseudo-terminal through the bridge, the native
// transport and the command channel.
#include "DeviceChannel.h"
#include "FirmwareCommands.h"
#include "NativeSerialTransport.h"
#include "PseudoTerminal.h"
#include "SerialBridge.h"
#include "TaskOutcome.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::outcomeOf;
using quorvane::testing::PseudoTerminal;

namespace {

constexpr int patience = 60000; // ms; generous, since nothing here waits on purpose

QByteArray readExactly(PseudoTerminal& terminal, qsizetype count) {
    QByteArray received;
    QDeadlineTimer deadline(patience);
    while (received.size() < count && !deadline.hasExpired()) {
        received += terminal.read(std::chrono::milliseconds(deadline.remainingTime()));
    }
    return received;
}

} // namespace

class TalkativeDeviceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Text without a line end or a prompt, far beyond any reply, while "fw info" waits: the
    // channel keeps a bounded amount, the firmware status is an error rather than "no status",
    // and once the device gives a prompt the next exchange is read as usual.
    void channelStaysBoundedAndTheStatusIsNotMistaken() {
        PseudoTerminal terminal;
        SerialBridge bridge;
        NativeSerialTransport transport(bridge);
        const auto opened = outcomeOf(transport.open(terminal.devicePath()));
        QTRY_VERIFY_WITH_TIMEOUT(opened->done, patience);
        QVERIFY2(opened->succeeded(), opened->describe());

        DeviceChannelTiming timing;
        timing.firmwareInfo = 10min; // only the prompt ends the request here
        const auto channel = std::make_shared<DeviceChannel>(transport, timing);
        qsizetype received = 0;
        qsizetype mostBuffered = 0;
        // Registered after the channel's own listener, so it sees what the channel kept.
        const auto watching = qScopeGuard(transport.onData([&](const QString& text) {
            received += text.size();
            mostBuffered = std::max(mostBuffered, channel->bufferedChars());
        }));

        const auto flooded = outcomeOf(firmwareStatus(channel));
        QCOMPARE(readExactly(terminal, 8), QByteArray("fw info\n"));

        const QByteArray block(4096, 'x');
        constexpr int blocks = 64 * DeviceChannel::maxReplyChars / 4096;
        std::atomic<bool> sent = false;
        std::thread sender([&] {
            for (int index = 0; index < blocks; ++index) {
                terminal.write(block);
            }
            sent = true;
        });
        const auto joinSender = qScopeGuard([&] { sender.join(); });
        QTRY_VERIFY_WITH_TIMEOUT(sent, patience);
        terminal.write("\r\n> ");

        QTRY_VERIFY_WITH_TIMEOUT(flooded->done, patience);
        QCOMPARE(flooded->failure, std::optional(QStringLiteral("reply to \"fw info\" too long (more than "
                                                                "65536 characters without a prompt)")));
        QCOMPARE(received, qsizetype(blocks) * block.size() + 4);
        QVERIFY2(mostBuffered <= DeviceChannel::maxReplyChars + 2048,
                 qPrintable(QString::number(mostBuffered)));

        const auto status = outcomeOf(firmwareStatus(channel));
        QCOMPARE(readExactly(terminal, 8), QByteArray("fw info\n"));
        terminal.write("fw info\r\nfw running: version=1.0.1 security=1 size=193060\r\nfw state: confirmed "
                       "trials=0/3\r\nfw golden: none\r\nfw staged: none\r\nfw boot: version=1.0 "
                       "minsecurity=1 key=development managed=yes pending=no chunk=1024\r\n> ");
        QTRY_VERIFY_WITH_TIMEOUT(status->done, patience);
        QVERIFY2(status->succeeded(), status->describe());
        QVERIFY(status->value->has_value());
        QCOMPARE((*status->value)->running.version, QStringLiteral("1.0.1"));
        QVERIFY((*status->value)->managed);
    }
};

QTEST_GUILESS_MAIN(TalkativeDeviceTest)
#include "TalkativeDeviceTest.moc"
