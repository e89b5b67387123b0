/*
 * Checks how system port descriptions become the records shown to a user: `recordOf` builds the
 * label and USB fields of one port, `portListing` converts and sorts a whole list, and
 * `withOfferedPorts` adds extra paths before that. Inputs are built by the small helpers below and
 * compared with records or paths written out by hand. Sorting puts likely indicators first and
 * orders each group by the UTF-8 bytes of the path.
 */
#include "serial/PortListing.h"

#include <QtTest>

using namespace quorvane;

Q_DECLARE_METATYPE(quorvane::PortDescription)
Q_DECLARE_METATYPE(quorvane::SerialPortRecord)

namespace {

// `usb` stays empty, which is what marks a port as not USB.
PortDescription plainPort(const QString& name) {
    PortDescription port;
    port.name = name;
    return port;
}

// The product id is fixed at 5 and the serial number follows the name, so COM7 gets `SN-COM7`.
PortDescription usbPort(const QString& name, quint16 vid, std::optional<QString> product = std::nullopt,
                        std::optional<QString> manufacturer = std::nullopt) {
    PortDescription port;
    port.name = name;
    port.usb = UsbDescription{
        .vid = vid,
        .pid = 0x0005,
        .manufacturer = std::move(manufacturer),
        .product = std::move(product),
        .serialNumber = QStringLiteral("SN-") + name,
    };
    return port;
}

QStringList pathsOf(const QList<SerialPortRecord>& records) {
    QStringList paths;
    for (const auto& record : records) {
        paths.append(record.path);
    }
    return paths;
}

} // namespace

class PortListingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelNamesTheDevice_data() {
        QTest::addColumn<PortDescription>("port");
        QTest::addColumn<QString>("label");
        const QString none;
        QTest::newRow("product") << usbPort("COM3", 0x2E8A, "Quorvane", "Brindlex") << "COM3 \u2014 Quorvane";
        QTest::newRow("manufacturer only")
            << usbPort("COM3", 0x2E8A, std::nullopt, "Brindlex") << "COM3 \u2014 Brindlex";
        QTest::newRow("neither") << usbPort("COM3", 0x2E8A) << "COM3 \u2014 USB serial";
        // The fallback goes by whether a text is present, not whether it is empty: the empty
        // product is used and `Brindlex` is passed over.
        QTest::newRow("empty product still counts")
            << usbPort("COM3", 0x2E8A, "", "Brindlex") << "COM3 \u2014 ";
        QTest::newRow("empty manufacturer still counts")
            << usbPort("COM3", 0x2E8A, std::nullopt, "") << "COM3 \u2014 ";
        QTest::newRow("not usb") << plainPort("/dev/ttyS0") << "/dev/ttyS0";
    }

    void labelNamesTheDevice() {
        QFETCH(PortDescription, port);
        QFETCH(QString, label);
        QCOMPARE(recordOf(port).label, label);
        QCOMPARE(recordOf(port).path, port.name);
    }

    void usbFieldsComeFromTheDescription_data() {
        QTest::addColumn<PortDescription>("port");
        QTest::addColumn<SerialPortRecord>("record");

        SerialPortRecord indicator;
        indicator.path = "COM7";
        indicator.label = "COM7 \u2014 Quorvane";
        indicator.manufacturer = "Brindlex";
        indicator.product = "Quorvane";
        indicator.serialNumber = "SN-COM7";
        indicator.vid = 0x2E8A;
        indicator.pid = 0x0005;
        indicator.likelyQuorvane = true;
        QTest::newRow("indicator vendor") << usbPort("COM7", 0x2E8A, "Quorvane", "Brindlex") << indicator;

        // Differs from the indicator in vendor id by one while keeping the product name, so the
        // flag has to come from the vendor id.
        SerialPortRecord other = indicator;
        other.path = "COM8";
        other.serialNumber = "SN-COM8";
        other.label = "COM8 \u2014 Quorvane";
        other.vid = 0x2E8B;
        other.likelyQuorvane = false;
        QTest::newRow("other vendor, same product")
            << usbPort("COM8", 0x2E8B, "Quorvane", "Brindlex") << other;

        SerialPortRecord plain;
        plain.path = "COM1";
        plain.label = "COM1";
        QTest::newRow("not usb: all usb fields empty") << plainPort("COM1") << plain;
    }

    void usbFieldsComeFromTheDescription() {
        QFETCH(PortDescription, port);
        QFETCH(SerialPortRecord, record);
        QCOMPARE(recordOf(port), record);
    }

    void listingOrder_data() {
        QTest::addColumn<QList<PortDescription>>("ports");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("no ports") << QList<PortDescription>{} << QStringList{};
        // Compared as text, `COM12` sorts before `COM7` because `1` is less than `7`; the plain
        // `COM1` follows as it is no likely indicator.
        QTest::newRow("indicators first, bytes not numbers")
            << QList<PortDescription>{usbPort("COM7", 0x2E8A), plainPort("COM1"), usbPort("COM12", 0x2E8A)}
            << QStringList{"COM12", "COM7", "COM1"};
        // A USB port with another vendor id gets no preference: COM9 is sorted among the plain
        // ports, after COM10 and COM3.
        QTest::newRow("each group in byte order")
            << QList<PortDescription>{plainPort("COM3"), usbPort("COM9", 0x0403), plainPort("COM10"),
                                      usbPort("COM2", 0x2E8A)}
            << QStringList{"COM2", "COM10", "COM3", "COM9"};
        // The first bytes decide: `/` is 0x2F, `C` is 0x43 and `c` is 0x63.
        QTest::newRow("upper case before lower case")
            << QList<PortDescription>{plainPort("com1"), plainPort("COM2"), plainPort("/dev/ttyS0")}
            << QStringList{"/dev/ttyS0", "COM2", "com1"};
        // UTF-16 puts the surrogate pair of U+1F3B5 before U+FF01; its UTF-8 bytes come after.
        QTest::newRow("utf-8 bytes, not utf-16 units")
            << QList<PortDescription>{plainPort("tty\U0001F3B5"), plainPort("tty\uFF01")}
            << QStringList{"tty\uFF01", "tty\U0001F3B5"};
    }

    void listingOrder() {
        QFETCH(QList<PortDescription>, ports);
        QFETCH(QStringList, paths);
        QCOMPARE(pathsOf(portListing(ports)), paths);
    }

    void offeredPortsAreLikelyIndicatorsUnderTheirPath() {
        // Three ports end up marked likely: the listed indicator and the two offered paths. They
        // come first in byte order, leaving /dev/ttyS0 last.
        const auto listing =
            portListing(withOfferedPorts({usbPort("/dev/ttyACM0", 0x2E8A, "Quorvane"),
                                          plainPort("/dev/ttyS0"), usbPort("/dev/ttyUSB0", 0x0403)},
                                         {"/tmp/some-path", "/dev/ttyUSB0"}));

        QCOMPARE(pathsOf(listing),
                 (QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/tmp/some-path", "/dev/ttyS0"}));
        SerialPortRecord offered;
        offered.path = "/tmp/some-path";
        offered.label = "/tmp/some-path";
        offered.likelyQuorvane = true;
        QCOMPARE(listing[2], offered);
        // Offering a port the system lists already replaces its description rather than listing it twice.
        QCOMPARE(listing[1].label, QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(listing[1].likelyQuorvane);
        // The vendor id 0x0403 of the replaced description is gone as well.
        QVERIFY(!listing[1].vid);
    }

    void equalPathsKeepTheSystemsOrder() {
        QList<PortDescription> ports;
        // Forty equal keys, because common sort implementations handle short ranges with an
        // insertion sort that keeps the order even where stability is not promised.
        for (int index = 0; index < 40; ++index) {
            ports.append(usbPort("COM4", 0x2E8A, QStringLiteral("unit %1").arg(index)));
        }
        const auto listing = portListing(ports);
        // Ports sharing a path are kept as separate entries.
        QCOMPARE(listing.size(), ports.size());
        for (int index = 0; index < listing.size(); ++index) {
            QCOMPARE(listing[index].product, ports[index].usb->product);
        }
    }
};

QTEST_GUILESS_MAIN(PortListingTest)
#include "PortListingTest.moc"
