/*
 * Turns the serial ports Qt enumerates, plus paths the user offers, into the ordered records the
 * host shows. Data flows one way: enumeration gives plain descriptions, offered paths are merged
 * into them, and each description then becomes a record before sorting. Only the enumeration step
 * touches the system; the others work on values alone and keep no state between calls.
 */
#include "PortListing.h"

#include "device/PortInfo.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace quorvane {
namespace {

// Qt gives an empty string for a USB string the device does not provide.
std::optional<QString> givenText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The name that opens the port again: COM3 on Windows, the device node elsewhere.
QString systemName(const QSerialPortInfo& info) {
#ifdef Q_OS_WIN
    return info.portName();
#else
    return info.systemLocation();
#endif
}

} // namespace

SerialPortRecord recordOf(const PortDescription& port) {
    SerialPortRecord record;
    record.path = port.name;
    record.label = port.name;
    // Tested before the USB data, so an offered port keeps its bare path as label and its USB
    // fields stay null.
    if (port.offeredByUser) {
        record.likelyQuorvane = true;
        return record;
    }
    if (!port.usb) {
        return record;
    }
    const UsbDescription& usb = *port.usb;
    // With no product but manufacturer "Acme", COM3 is labelled "COM3 — Acme"; with neither, "COM3
    // — USB serial".
    const QString description = usb.product.value_or(usb.manufacturer.value_or(QStringLiteral("USB serial")));
    record.label = port.name + QStringLiteral(" \u2014 ") + description;
    record.manufacturer = usb.manufacturer;
    record.product = usb.product;
    record.serialNumber = usb.serialNumber;
    record.vid = usb.vid;
    record.pid = usb.pid;
    // The vendor id alone decides; the product id is not looked at.
    record.likelyQuorvane = usb.vid == quorvaneVendorId;
    return record;
}

QList<SerialPortRecord> portListing(const QList<PortDescription>& ports) {
    QList<SerialPortRecord> records;
    records.reserve(ports.size());
    for (const auto& port : ports) {
        records.append(recordOf(port));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const SerialPortRecord& left, const SerialPortRecord& right) {
                         if (left.likelyQuorvane != right.likelyQuorvane) {
                             return left.likelyQuorvane;
                         }
                         // QString's own comparison goes by UTF-16 units, which orders characters
                         // beyond the basic plane differently from their UTF-8 bytes.
                         return left.path.toUtf8() < right.path.toUtf8();
                     });
    return records;
}

QList<PortDescription> systemPorts() {
    QList<PortDescription> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortDescription port;
        port.name = systemName(info);
        // Qt reports no bus kind; a port with both USB ids is a USB port.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            port.usb = UsbDescription{
                .vid = info.vendorIdentifier(),
                .pid = info.productIdentifier(),
                .manufacturer = givenText(info.manufacturer()),
                .product = givenText(info.description()),
                .serialNumber = givenText(info.serialNumber()),
            };
        }
        ports.append(std::move(port));
    }
    return ports;
}

QList<PortDescription> withOfferedPorts(QList<PortDescription> ports, const QStringList& offered) {
    for (const QString& path : offered) {
        // Matches the exact name, case included. Earlier offered entries go too, so a path offered
        // twice is listed once.
        ports.removeIf([&](const PortDescription& port) { return port.name == path; });
        ports.append(PortDescription{.name = path, .offeredByUser = true});
    }
    return ports;
}

QList<SerialPortRecord> listSerialPorts(const QStringList& offered) {
    // Merging comes before sorting, so offered ports take their place among the likely ones
    // instead of staying at the end.
    return portListing(withOfferedPorts(systemPorts(), offered));
}

} // namespace quorvane
