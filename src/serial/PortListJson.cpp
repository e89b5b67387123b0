/*
 * Writes the port list as compact JSON text, assembling the brackets and commas by hand and
 * leaving the escaping of keys and values to Qt.
 */
#include "PortListJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace quorvane {
namespace {

// One JSON value in its compact text form, escaped by Qt's own writer.
QByteArray jsonText(const QJsonValue& value) {
    // A QJsonDocument holds only an array or an object at its top, so the value is wrapped in an
    // array and the outer brackets are cut off again: [null] becomes null.
    const auto wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

template <typename T>
QJsonValue optionalValue(const std::optional<T>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QByteArray portListJson(const QList<SerialPortRecord>& ports, const QMap<QString, QJsonObject>& probes) {
    QByteArray json = "[";
    for (qsizetype index = 0; index < ports.size(); ++index) {
        const auto& port = ports[index];
        // The fields are written in this order, which a QJsonObject would not keep. Absent
        // optional values appear as null, so these keys are present for each port.
        const std::pair<const char*, QJsonValue> fields[] = {
            {"path", port.path},
            {"label", port.label},
            {"manufacturer", optionalValue(port.manufacturer)},
            {"product", optionalValue(port.product)},
            {"serialNumber", optionalValue(port.serialNumber)},
            {"vid", port.vid ? QJsonValue(int{*port.vid}) : QJsonValue(QJsonValue::Null)},
            {"pid", port.pid ? QJsonValue(int{*port.pid}) : QJsonValue(QJsonValue::Null)},
            {"likelyQuorvane", port.likelyQuorvane},
        };
        json += index == 0 ? "{" : ",{";
        bool first = true;
        for (const auto& [key, value] : fields) {
            json += first ? "" : ",";
            json += jsonText(QString::fromLatin1(key)) + ":" + jsonText(value);
            first = false;
        }
        // Probes are looked up by port path. Without an entry the "probe" key is left out, not
        // written as null.
        if (const auto probe = probes.constFind(port.path); probe != probes.constEnd()) {
            json += "," + jsonText(QStringLiteral("probe")) + ":" + jsonText(*probe);
        }
        json += "}";
    }
    json += "]";
    return json;
}

} // namespace quorvane
