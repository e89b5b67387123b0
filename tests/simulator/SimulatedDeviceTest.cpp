/*
 * Checks the simulated device as a transport, from port listing through open, write and close to a
 * lost link, and the factory that chooses between it and a native transport. Text written to the
 * device is answered later through the data callback, in pieces, so a test registers the callback
 * before it opens the port and then waits until the collected text matches. Settings go to an ini
 * file in a temporary folder, except in the factory test, where an environment variable redirects
 * the usual store.
 */
#include "simulator/SimulatedDevice.h"
#include "device/Error.h"
#include "simulator/TransportFactory.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

using namespace quorvane;

namespace {

// The folder must outlive the store, because a QSettings writes what is still pending to its file
// when it is destroyed.
std::unique_ptr<QSettings> storeIn(const QTemporaryDir& dir) {
    return std::make_unique<QSettings>(dir.filePath(QStringLiteral("store.ini")), QSettings::IniFormat);
}

// Stands for the real serial transport, which lives in a higher layer.
class StandInTransport final : public Transport {
public:
    TransportKind kind() const override { return TransportKind::Native; }
    bool canEnumerate() const override { return true; }
    QCoro::Task<QList<PortInfo>> listPorts() override { co_return QList<PortInfo>{}; }
    QCoro::Task<PortInfo> open(std::optional<QString>) override { co_return PortInfo{}; }
    QCoro::Task<> close() override { co_return; }
    QCoro::Task<> write(QString) override { co_return; }
};

} // namespace

class SimulatedDeviceTest : public QObject {
    Q_OBJECT

    QTemporaryDir configHome_;

private Q_SLOTS:
    void initTestCase() {
        // Keeps the application's usual store, which the factory uses, inside the test.
        QVERIFY(configHome_.isValid());
        // This has to come before the first QSettings built from an organisation and application
        // name, because Qt works out the user's settings folder once and keeps it.
        qputenv("XDG_CONFIG_HOME", configHome_.path().toLocal8Bit());
    }

    void isASimulatedTransportThatListsTwoPorts() {
        QTemporaryDir dir;
        SimulatedDevice device(storeIn(dir));
        QCOMPARE(device.kind(), TransportKind::Simulated);
        QVERIFY(device.canEnumerate());
        const auto ports = QCoro::waitFor(device.listPorts());
        // The expected list stands in extra parentheses because the macro would otherwise take the
        // commas inside its braces as separate arguments.
        QCOMPARE(ports,
                 (QList<PortInfo>{
                     PortInfo{QStringLiteral("MOCK0"), QStringLiteral("MOCK0 \u2014 simulated Quorvane"),
                              true, std::nullopt, std::nullopt, std::nullopt},
                     PortInfo{QStringLiteral("MOCK1"), QStringLiteral("MOCK1 \u2014 some other USB serial"),
                              false, std::nullopt, std::nullopt, std::nullopt}}));
    }

    void carriesTextBothWays() {
        QTemporaryDir dir;
        SimulatedDevice device(storeIn(dir));
        QString received;
        device.onData([&](const QString& piece) { received += piece; });
        // With no path given the device picks MOCK0, the port that answers.
        const auto info = QCoro::waitFor(device.open(std::nullopt));
        QCOMPARE(info.path, QStringLiteral("MOCK0"));
        QVERIFY(info.likelyQuorvane);
        QCoro::waitFor(device.write(QStringLiteral("id\n")));
        QTRY_COMPARE_WITH_TIMEOUT(received,
                                  QStringLiteral("id\r\nQUORVANE id=E66038B713578C2A fw=0.0.9\r\n> "), 10000);
    }

    void aClosedLinkSwallowsWrites() {
        QTemporaryDir dir;
        SimulatedDevice device(storeIn(dir));
        QString received;
        device.onData([&](const QString& piece) { received += piece; });
        QCoro::waitFor(device.open(QStringLiteral("MOCK0")));
        QCoro::waitFor(device.close());
        QCoro::waitFor(device.write(QStringLiteral("id\n")));
        QCoro::waitFor(device.open(QStringLiteral("MOCK0")));
        // The second command is a marker: had the write on the closed link been answered late or
        // kept for the next open, its id echo would stand before this reply.
        QCoro::waitFor(device.write(QStringLiteral("version\n")));
        QTRY_COMPARE_WITH_TIMEOUT(received, QStringLiteral("version\r\nQuorvane v0.0.9\r\n> "), 10000);
    }

    void installRebootIsReportedAsALostLink() {
        QTemporaryDir dir;
        auto store = storeIn(dir);
        // A pending install in the stored record lets fw install succeed without an upload. It has
        // to be written before the store moves into the device.
        store->setValue(QStringLiteral("quorvane.simulated.firmware"), QStringLiteral("{\"pending\":true}"));
        SimulatedDevice device(std::move(store),
                               SimulatedTiming{std::chrono::milliseconds(0), std::chrono::milliseconds(50)});
        QString received;
        QStringList reasons;
        device.onData([&](const QString& piece) { received += piece; });
        device.onClosed([&](const QString& reason) { reasons << reason; });
        QCoro::waitFor(device.open(std::nullopt));
        QCoro::waitFor(device.write(QStringLiteral("fw install\n")));
        QTRY_COMPARE_WITH_TIMEOUT(
            reasons, QStringList{QStringLiteral("device is rebooting to install firmware")}, 10000);
        // The reply and its prompt get through before the link is lost.
        QCOMPARE(received, QStringLiteral("fw install\r\nfw installing\r\n> "));
    }

    void createTransportPicksTheSimulatedIndicatorOnRequest() {
        const auto transport = createTransport(TransportOptions{true, {}});
        auto* device = dynamic_cast<SimulatedDevice*>(transport.get());
        QVERIFY(device);
        QString received;
        device->onData([&](const QString& piece) { received += piece; });
        QCoro::waitFor(device->open(std::nullopt));
        // The two commands in one write are answered in turn, so once the text ends with the reply
        // to save, the new brightness is in the store.
        QCoro::waitFor(device->write(QStringLiteral("set brightness 21\nsave\n")));
        QTRY_VERIFY_WITH_TIMEOUT(received.endsWith(QStringLiteral("saved\r\n> ")), 10000);
        // QSettings objects for the same file share their data within a process, so this one sees
        // the saved value without a sync.
        const QSettings usual(QStringLiteral("Brindlex"), QStringLiteral("Quorvane Configurator"));
        QVERIFY2(usual.fileName().startsWith(configHome_.path()), qPrintable(usual.fileName()));
        QVERIFY(usual.value(QStringLiteral("quorvane.simulated.config"))
                    .toString()
                    .contains(QStringLiteral("\"brightness\":21")));
    }

    void createTransportBuildsTheNativeTransportOtherwise() {
        // Ownership leaves with the returned pointer, so the raw address is kept to show that the
        // caller gets this very object and not a wrapper around it.
        Transport* built = nullptr;
        const auto transport = createTransport(TransportOptions{false, [&] {
                                                                    auto standIn =
                                                                        std::make_unique<StandInTransport>();
                                                                    built = standIn.get();
                                                                    return standIn;
                                                                }});
        QVERIFY(built);
        QCOMPARE(transport.get(), built);
    }

    void createTransportFailsWithoutANativeTransport() {
        try {
            createTransport(TransportOptions{});
            // Reached when nothing was thrown. The failure is not an Error, so the catch below
            // cannot hide it.
            QFAIL("a transport was built");
        } catch (const Error& error) {
            QCOMPARE(error.message(), QStringLiteral("no serial transport is available"));
        }
    }
};

QTEST_GUILESS_MAIN(SimulatedDeviceTest)
#include "SimulatedDeviceTest.moc"
