#pragma once

#include "SerialHost.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace quorvane {

// What a USB serial device tells about itself.
struct UsbDescription {
    quint16 vid = 0;
    quint16 pid = 0;
    std::optional<QString> manufacturer;
    std::optional<QString> product;
    std::optional<QString> serialNumber;
};

// One serial port as the system describes it; `usb` is empty for ports of any other kind.
// `offeredByUser`: named on the command line as an indicator port (a virtual terminal, an adapter
// that does not enumerate as one); listed under its path as a likely indicator.
struct PortDescription {
    QString name;
    std::optional<UsbDescription> usb;
    bool offeredByUser = false;
};

// The host's record of one port: "{name} — {product, else manufacturer, else "USB serial"}" for
// USB ports (an empty string still counts as given), the bare name otherwise.
SerialPortRecord recordOf(const PortDescription& port);

// Every port as a record, likely indicators first, then by path compared byte for byte (so COM12
// comes before COM7); ports that compare equal keep the system's order.
QList<SerialPortRecord> portListing(const QList<PortDescription>& ports);

// Every serial port the system knows now, of every kind.
QList<PortDescription> systemPorts();

// The system's ports with the user's offered paths added; an offered path replaces the system's
// description of the same port.
QList<PortDescription> withOfferedPorts(QList<PortDescription> ports, const QStringList& offered);

// What `list_ports` answers: the system's ports and the offered ones, as ordered records.
QList<SerialPortRecord> listSerialPorts(const QStringList& offered);

} // namespace quorvane
