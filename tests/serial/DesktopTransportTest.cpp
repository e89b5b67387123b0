/*
 * Checks which transport the desktop options lead to: the simulated device when asked for,
 * otherwise the native serial one, with the extra paths listed ahead of the ports found.
 */
#include "serial/DesktopTransport.h"
#include "simulator/SimulatedDevice.h"
#include "support/TaskOutcome.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quorvane;
using testing::outcomeOf;

class DesktopTransportTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object and is removed with it.
    QTemporaryDir configHome_;

private Q_SLOTS:
    // Qt Test runs this before the other slots, so the variable is set before a transport exists.
    void initTestCase() {
        // The simulated indicator keeps its state in the user's settings; keep it out of the real ones.
        qputenv("XDG_CONFIG_HOME", configHome_.path().toLocal8Bit());
    }

    void mockGivesTheSimulatedIndicator() {
        const auto transport = createDesktopTransport({.simulated = true});
        QVERIFY(dynamic_cast<SimulatedDevice*>(transport.get()));
        const auto ports = outcomeOf(transport->listPorts());
        QTRY_VERIFY(ports->done);
        QCOMPARE(ports->value->first().path, QStringLiteral("MOCK0"));
    }

    void otherwiseTheSerialPortsWithTheOfferedPathsFirst() {
        const auto transport = createDesktopTransport({.extraPorts = {QStringLiteral("/tmp/some-path")}});
        QVERIFY(!dynamic_cast<SimulatedDevice*>(transport.get()));
        QCOMPARE(transport->kind(), TransportKind::Native);
        const auto ports = outcomeOf(transport->listPorts());
        // Lists the real ports of the machine, so it gets more than the default five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(ports->done, 10000);
        QVERIFY2(ports->succeeded(), ports->describe().constData());
        const auto& offered = ports->value->first();
        QCOMPARE(offered.path, QStringLiteral("/tmp/some-path"));
        QCOMPARE(offered.label, QStringLiteral("/tmp/some-path"));
        QVERIFY(offered.likelyQuorvane);
        // A path given by hand has no USB details, so these stay empty.
        QVERIFY(!offered.vid && !offered.pid && !offered.serialNumber);
    }
};

QTEST_GUILESS_MAIN(DesktopTransportTest)
#include "DesktopTransportTest.moc"
