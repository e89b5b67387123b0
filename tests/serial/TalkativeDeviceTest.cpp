// A device that never stops talking, on a real pseudo-terminal through the bridge, the native
// transport and the command channel.
#include "support/TalkativeDevice.h"
#include "device/DeviceChannel.h"
#include "firmware/FirmwareCommands.h"
#include "serial/NativeSerialTransport.h"
#include "serial/PortReader.h"
#include "serial/SerialBridge.h"
#include "support/TaskOutcome.h"

#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::outcomeOf;
using quorvane::testing::TalkativeDevice;

namespace {

constexpr int patience = 60000; // ms; generous, since nothing here waits on purpose

// The bytes of one "fw info" exchange, from the echo to the prompt.
const QByteArray firmwareInfoReply =
    "fw info\r\nfw running: version=1.0.1 security=1 size=193060\r\nfw state: confirmed trials=0/3\r\nfw "
    "golden: none\r\nfw staged: none\r\nfw boot: version=1.0 minsecurity=1 key=development managed=yes "
    "pending=no chunk=1024\r\n> ";

} // namespace

class TalkativeDeviceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Text without a line end or a prompt, far beyond any reply, while "fw info" waits: the
    // channel keeps a bounded amount, the firmware status is an error rather than "no status",
    // and once the device gives a prompt the next exchange is read as usual.
    void channelStaysBoundedAndTheStatusIsNotMistaken() {
        constexpr qint64 floodBytes = 64 * DeviceChannel::maxReplyChars;
        TalkativeDevice device;
        device.floodOn("fw info", {QByteArray(4096, 'x'), floodBytes, "\r\n> "});
        SerialBridge bridge;
        NativeSerialTransport transport(bridge);
        const auto opened = outcomeOf(transport.open(device.devicePath()));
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
        QTRY_VERIFY_WITH_TIMEOUT(flooded->done, patience);
        QCOMPARE(device.heard(), QList<QByteArray>{"fw info"});
        QCOMPARE(flooded->failure, std::optional(QStringLiteral("reply to \"fw info\" too long (more than "
                                                                "65536 characters without a prompt)")));
        QCOMPARE(received, floodBytes + 4);
        QVERIFY2(mostBuffered <= DeviceChannel::maxReplyChars + 2048,
                 qPrintable(QString::number(mostBuffered)));

        const auto status = outcomeOf(firmwareStatus(channel));
        QTRY_COMPARE_WITH_TIMEOUT(device.heard().size(), 2, patience);
        QCOMPARE(device.heard().last(), QByteArray("fw info"));
        device.say(firmwareInfoReply);
        QTRY_VERIFY_WITH_TIMEOUT(status->done, patience);
        QVERIFY2(status->succeeded(), status->describe());
        QVERIFY(status->value->has_value());
        QCOMPARE((*status->value)->running.version, QStringLiteral("1.0.1"));
        QVERIFY((*status->value)->managed);
    }

    // While the thread that takes the received text is busy (no event loop runs on it, as in a
    // window drawing for a long moment), the bridge reads only a bounded amount ahead of it, so a
    // device that never stops talking cannot fill the memory with text nobody took yet. Nothing
    // is lost by holding the device back: once the thread takes text again, every byte arrives,
    // in order, and the port still carries commands.
    void busyListenerHoldsTheDeviceBack() {
        TalkativeDevice device;
        SerialBridge bridge;
        const QByteArray pattern = "0123456789 abcdefghijklmnopqrstuvwxyz\r\n";
        qint64 received = 0;
        bool inOrder = true;
        const auto watching = qScopeGuard(bridge.onData([&](const QString& text) {
            for (const QChar character : text) {
                inOrder = inOrder && character == QLatin1Char(pattern.at(received % pattern.size()));
                ++received;
            }
        }));
        const auto opened = outcomeOf(bridge.openPort(device.devicePath(), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(opened->done, patience);
        QVERIFY2(opened->succeeded(), opened->describe());

        device.flood({pattern, std::nullopt, {}});
        // Far more than the bridge may read ahead; unbounded, it takes this much in a second or two.
        constexpr qint64 beyondAnyBound = 64 * 1024 * 1024;
        qint64 sent = 0;
        auto lastProgress = std::chrono::steady_clock::now();
        while (device.flooded() < beyondAnyBound && std::chrono::steady_clock::now() - lastProgress < 1s) {
            std::this_thread::sleep_for(10ms);
            if (device.flooded() != sent) {
                sent = device.flooded();
                lastProgress = std::chrono::steady_clock::now();
            }
        }
        const qint64 sentWhileBusy = device.flooded();
        // One read, and the terminal's own buffers.
        constexpr qint64 bound = PortReader::chunkBytes + 1024 * 1024;
        QVERIFY2(sentWhileBusy <= bound, qPrintable(QString::number(sentWhileBusy)));

        // Taking text again lets the device go on.
        QTRY_VERIFY_WITH_TIMEOUT(device.flooded() > sentWhileBusy + bound, patience);
        device.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!device.isFlooding(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(received, device.flooded(), patience);
        QVERIFY(inOrder);

        const auto written = outcomeOf(bridge.writePort(QStringLiteral("id\n")));
        QTRY_VERIFY_WITH_TIMEOUT(written->done, patience);
        QVERIFY2(written->succeeded(), written->describe());
        QTRY_COMPARE_WITH_TIMEOUT(device.heard(), QList<QByteArray>{"id"}, patience);
    }
};

QTEST_GUILESS_MAIN(TalkativeDeviceTest)
#include "TalkativeDeviceTest.moc"
