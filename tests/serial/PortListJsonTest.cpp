/*
 * Checks the JSON text made from a list of port records. The text is parsed back to compare
 * values, then scanned as plain text for the order of its keys, because a `QJsonObject` does not
 * keep the order in which they were written.
 */
#include "serial/PortListJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace quorvane;

class PortListJsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesEveryKeyInOrderWithNullsForWhatIsAbsent() {
        const QList<SerialPortRecord> ports{
            {.path = QStringLiteral("/dev/ttyACM0"),
             .label = QStringLiteral("/dev/ttyACM0 \u2014 Quorvane \"QV-1\""),
             .manufacturer = QStringLiteral("Brindlex"),
             .product = QStringLiteral("Quorvane \"QV-1\""),
             .serialNumber = QStringLiteral("E660"),
             .vid = quint16{0x2E8A},
             .pid = quint16{5},
             .likelyQuorvane = true},
            {.path = QStringLiteral("/dev/ttyS0"), .label = QStringLiteral("/dev/ttyS0")},
        };
        const auto json = portListJson(ports);

        QJsonParseError error{};
        const auto document = QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const auto array = document.array();
        QCOMPARE(array.size(), 2);

        const auto usb = array[0].toObject();
        QCOMPARE(usb[QStringLiteral("label")].toString(), ports[0].label);
        // JSON numbers are decimal: 0x2E8A is 11914.
        QCOMPARE(usb[QStringLiteral("vid")].toInt(), 11914);
        QCOMPARE(usb[QStringLiteral("pid")].toInt(), 5);
        QCOMPARE(usb[QStringLiteral("likelyQuorvane")].toBool(), true);

        const auto plain = array[1].toObject();
        // A key left out would read back as undefined, for which `isNull` is false, so this also
        // proves that the keys are written.
        for (const auto* key : {"manufacturer", "product", "serialNumber", "vid", "pid"}) {
            QVERIFY2(plain[QString::fromLatin1(key)].isNull(), key);
        }
        QCOMPARE(plain[QStringLiteral("likelyQuorvane")].toBool(), false);

        // The quoted `QV-1` inside the values cannot match, since its hyphen is no word character
        // and no colon follows it.
        const QRegularExpression keys(QStringLiteral("\"(\\w+)\":"));
        QStringList order;
        for (auto match = keys.globalMatch(QString::fromUtf8(json)); match.hasNext();) {
            order << match.next().captured(1);
        }
        const QStringList oneObject{"path",         "label", "manufacturer", "product",
                                    "serialNumber", "vid",   "pid",          "likelyQuorvane"};
        // The bare port has to list the same eight keys as the full one.
        QCOMPARE(order, oneObject + oneObject);
    }

    void noPortsIsAnEmptyArray() { QCOMPARE(portListJson({}), QByteArray("[]")); }
};

QTEST_GUILESS_MAIN(PortListJsonTest)
#include "PortListJsonTest.moc"
