/*
 * Changes the brightness of a simulated indicator over the native serial transport, saves it, and
 * checks that the new value is read back after the port was closed and opened again. One bridge
 * and one transport serve both opens, while each open gets its own channel, synced before it is
 * asked anything. The simulator process runs throughout, so the test waits for it to notice the
 * first close.
 */
#include "device/DeviceChannel.h"
#include "serial/NativeSerialTransport.h"
#include "serial/SerialBridge.h"
#include "support/SimulatorProcess.h"
#include "support/TaskOutcome.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quorvane;
using quorvane::testing::outcomeOf;
using Simulator = quorvane::testing::SimulatorProcess;

namespace {

constexpr int patience = 10000; // ms

} // namespace

class NativeTransportSimTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savedSettingComesBackAfterReopening() {
        Simulator simulator;
        simulator.start();
        QTRY_COMPARE_WITH_TIMEOUT(simulator.output, simulator.readyLine(), patience);

        SerialBridge bridge;
        NativeSerialTransport transport(bridge);
        int chosenBrightness = 0;
        {
            AWAIT(opened, transport.open(simulator.linkPath()));
            QCOMPARE(opened.path, simulator.linkPath());
            DeviceChannel channel(transport);
            COMPLETE(channel.sync());
            AWAIT(identity, channel.identify());
            QVERIFY(!identity.id.isEmpty());
            QVERIFY(!identity.fw.isEmpty());

            AWAIT(before, channel.config());
            // Picks a value that differs from the stored one (7 becomes 9, 16 becomes 7), since an
            // unchanged brightness would match at the end even if nothing had been saved.
            chosenBrightness = before.config.brightness == 7 ? 9 : 7;
            QVERIFY(chosenBrightness <= before.limits.brightnessMax);
            COMPLETE(channel.setBrightness(chosenBrightness));
            COMPLETE(channel.save());
            channel.dispose();
            COMPLETE(transport.close());
        }
        // The next open must be a start-up of its own.
        QTRY_VERIFY_WITH_TIMEOUT(simulator.notes.contains("client disconnected"), patience);

        COMPLETE(transport.open(simulator.linkPath()));
        DeviceChannel channel(transport);
        COMPLETE(channel.sync());
        AWAIT(after, channel.config());
        QCOMPARE(after.config.brightness, chosenBrightness);
        channel.dispose();
        COMPLETE(transport.close());
    }
};

QTEST_GUILESS_MAIN(NativeTransportSimTest)
#include "NativeTransportSimTest.moc"
