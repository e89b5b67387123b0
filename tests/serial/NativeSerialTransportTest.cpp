/*
 * Checks the transport that sits between the application and a serial host, using a fake host in
 * place of real ports. A test sets the fake's fields, starts a transport call through `outcomeOf`,
 * lets `QTRY_VERIFY` turn the event loop until the outcome is done, and then compares the result
 * with what the fake recorded. Traffic in the other direction starts in the fake, whose signals
 * reach the callbacks registered on the transport. The host is declared before the transport in
 * each test, because the transport refers to it and has to be destroyed first.
 */
#include "serial/NativeSerialTransport.h"

#include "device/Error.h"
#include "support/TaskOutcome.h"

#include <QtTest>

#include <memory>

using namespace quorvane;
using quorvane::testing::outcomeOf;

namespace {

// A host that answers from fields and records what it was asked; `failure` makes every command
// fail with that text.
class FakeSerialHost final : public SerialHost {
public:
    QList<SerialPortRecord> ports;
    std::optional<QString> openedAs; // what `openPort` returns instead of the path asked for
    std::optional<QString> failure;

    // Calls are recorded before a set `failure` throws, so a refused command still shows up here.
    QList<std::pair<QString, std::optional<quint32>>> opens;
    QStringList writes;
    int closes = 0;

    QCoro::Task<QList<SerialPortRecord>> listPorts() override {
        failIfAsked();
        co_return ports;
    }
    QCoro::Task<QString> openPort(QString path, std::optional<quint32> baud) override {
        opens.append({path, baud});
        failIfAsked();
        co_return openedAs.value_or(path);
    }
    // The answer is fixed and does not follow `openPort` or `closePort`.
    QCoro::Task<std::optional<QString>> isPortOpen() override {
        failIfAsked();
        co_return std::nullopt;
    }
    QCoro::Task<> writePort(QString data) override {
        writes.append(data);
        failIfAsked();
        co_return;
    }
    QCoro::Task<> closePort() override {
        ++closes;
        failIfAsked();
        co_return;
    }

    // Listeners run before this returns, which is why the event test can compare its lists without
    // waiting.
    void receive(const QString& text) { data_.emit(text); }
    void lose(const QString& reason) { closed_.emit(reason); }
    // Counts both signals together, so zero means that neither has a listener left.
    std::size_t listeners() const { return data_.size() + closed_.size(); }

private:
    // Called inside the coroutines, so the exception is stored in the task and surfaces where the
    // task is awaited.
    void failIfAsked() const {
        if (failure) {
            throw Error(*failure);
        }
    }
};

SerialPortRecord usbRecord() {
    SerialPortRecord record;
    record.path = QStringLiteral("COM7");
    record.label = QStringLiteral("COM7 \u2014 Quorvane");
    record.manufacturer = QStringLiteral("Brindlex");
    record.product = QStringLiteral("Quorvane");
    record.serialNumber = QStringLiteral("E66118604B1F");
    record.vid = 0x2E8A;
    record.pid = 0x000A;
    record.likelyQuorvane = true;
    return record;
}

// Vendor id, product id and serial number stay unset, as for a port that is not USB.
SerialPortRecord plainRecord() {
    SerialPortRecord record;
    record.path = QStringLiteral("COM1");
    record.label = QStringLiteral("COM1");
    return record;
}

} // namespace

class NativeSerialTransportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openWithoutPathAsksForOne_data() {
        QTest::addColumn<std::optional<QString>>("path");
        // A missing path and a present but empty one are refused alike.
        QTest::newRow("none") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
    }

    void openWithoutPathAsksForOne() {
        QFETCH(std::optional<QString>, path);
        FakeSerialHost host;
        NativeSerialTransport transport(host);

        const auto opened = outcomeOf(transport.open(path));

        QTRY_VERIFY(opened->done);
        QCOMPARE(opened->failure, std::optional<QString>(QStringLiteral("a port must be selected")));
        // The refusal comes before the host's `openPort` is called.
        QVERIFY(host.opens.isEmpty());
    }

    void openUsesTheHostsPathAtIndicatorSpeed_data() {
        QTest::addColumn<std::optional<QString>>("openedAs");
        QTest::addColumn<QString>("expectedPath");
        QTest::newRow("path unchanged") << std::optional<QString>() << QStringLiteral("COM7");
        // Unescaped, the path is `\\.\COM7`, the Windows device form of the same port.
        QTest::newRow("host names it otherwise")
            << std::optional<QString>(QStringLiteral("\\\\.\\COM7")) << QStringLiteral("\\\\.\\COM7");
    }

    void openUsesTheHostsPathAtIndicatorSpeed() {
        QFETCH(std::optional<QString>, openedAs);
        QFETCH(QString, expectedPath);
        FakeSerialHost host;
        host.openedAs = openedAs;
        NativeSerialTransport transport(host);

        const auto opened = outcomeOf(transport.open(QStringLiteral("COM7")));

        QTRY_VERIFY(opened->done);
        QVERIFY2(opened->succeeded(), opened->describe());
        QCOMPARE(host.opens.size(), 1);
        QCOMPARE(host.opens.first().first, QStringLiteral("COM7"));
        QCOMPARE(host.opens.first().second, std::optional<quint32>(115200));
        // Path and label both come from the host's answer; the other fields keep their defaults,
        // since opening looks up no USB details.
        PortInfo expected;
        expected.path = expectedPath;
        expected.label = expectedPath;
        QCOMPARE(*opened->value, expected);
    }

    void listPortsKeepsWhatTheLinkNeeds() {
        FakeSerialHost host;
        host.ports = {usbRecord(), plainRecord()};
        NativeSerialTransport transport(host);

        const auto listed = outcomeOf(transport.listPorts());

        QTRY_VERIFY(listed->done);
        QVERIFY2(listed->succeeded(), listed->describe());
        // Manufacturer and product from the record have no place in the expected value; the ids,
        // serial number and likelihood flag are carried over.
        PortInfo usb;
        usb.path = QStringLiteral("COM7");
        usb.label = QStringLiteral("COM7 \u2014 Quorvane");
        usb.likelyQuorvane = true;
        usb.vid = 0x2E8A;
        usb.pid = 0x000A;
        usb.serialNumber = QStringLiteral("E66118604B1F");
        PortInfo plain;
        plain.path = QStringLiteral("COM1");
        plain.label = QStringLiteral("COM1");
        // The parentheses keep the comma inside the braces from being read as a macro argument
        // separator.
        QCOMPARE(*listed->value, (QList<PortInfo>{usb, plain}));
    }

    void writeAndCloseReachTheHost() {
        FakeSerialHost host;
        NativeSerialTransport transport(host);

        const auto written = outcomeOf(transport.write(QStringLiteral("set bright 40\n")));
        const auto closed = outcomeOf(transport.close());

        QTRY_VERIFY(written->done && closed->done);
        QVERIFY2(written->succeeded(), written->describe());
        QVERIFY2(closed->succeeded(), closed->describe());
        QCOMPARE(host.writes, QStringList{QStringLiteral("set bright 40\n")});
        QCOMPARE(host.closes, 1);
    }

    void hostFailuresKeepTheirText_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("list") << "list"
                              << "cannot list ports: no udev";
        QTest::newRow("open") << "open"
                              << "cannot open /dev/ttyACM0: Permission denied";
        QTest::newRow("write") << "write"
                               << "no port is open";
        QTest::newRow("close") << "close"
                               << "serial state poisoned";
    }

    void hostFailuresKeepTheirText() {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        FakeSerialHost host;
        host.failure = message;
        NativeSerialTransport transport(host);

        std::optional<QString> failure;
        // A failing `QTRY_VERIFY` inside the lambda returns from the lambda alone, so this flag
        // tells the test body whether the wait succeeded.
        bool done = false;
        // Generic because the outcomes carry different types: a list of ports, an opened port, or
        // nothing.
        auto follow = [&](auto outcome) {
            QTRY_VERIFY(outcome->done);
            failure = outcome->failure;
            done = true;
        };
        if (operation == QLatin1String("list")) {
            follow(outcomeOf(transport.listPorts()));
        } else if (operation == QLatin1String("open")) {
            follow(outcomeOf(transport.open(QStringLiteral("/dev/ttyACM0"))));
        } else if (operation == QLatin1String("write")) {
            follow(outcomeOf(transport.write(QStringLiteral("id\n"))));
        } else {
            follow(outcomeOf(transport.close()));
        }

        QVERIFY(done);
        // The host's text has to arrive with no prefix or rewording.
        QCOMPARE(failure, std::optional<QString>(message));
    }

    void hostEventsReachTheListenersWhileTheTransportLives() {
        FakeSerialHost host;
        // Declared outside the block so that they outlive the transport whose callbacks append to
        // them.
        QStringList received;
        QStringList reasons;
        {
            NativeSerialTransport transport(host);
            QCOMPARE(transport.kind(), TransportKind::Native);
            QVERIFY(transport.canEnumerate());
            transport.onData([&](const QString& text) { received.append(text); });
            transport.onClosed([&](const QString& reason) { reasons.append(reason); });

            // The chunks break in the middle of a line, and each is passed on as it came rather
            // than joined into lines.
            host.receive(QStringLiteral("id\r\nQuorvane"));
            host.receive(QStringLiteral(" QV-1\r\n> "));
            host.lose(QStringLiteral("COM7 disconnected: device removed"));

            QCOMPARE(received,
                     (QStringList{QStringLiteral("id\r\nQuorvane"), QStringLiteral(" QV-1\r\n> ")}));
            QCOMPARE(reasons, QStringList{QStringLiteral("COM7 disconnected: device removed")});
        }
        // A transport that is gone leaves nothing behind on the host.
        QCOMPARE(host.listeners(), std::size_t{0});
        // A callback still attached here would add a third entry, or reach into the destroyed
        // transport.
        host.receive(QStringLiteral("late"));
        QCOMPARE(received.size(), 2);
    }
};

QTEST_GUILESS_MAIN(NativeSerialTransportTest)
#include "NativeSerialTransportTest.moc"
