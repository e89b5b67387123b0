#pragma once

#include "device/LinkEvents.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace quorvane {

// One serial port as the host lists it: what the link's PortInfo carries, plus the USB strings.
// The USB fields are empty for a port that is not on USB.
struct SerialPortRecord {
    QString path; // the system's name for the port; what `openPort` takes
    QString label;
    std::optional<QString> manufacturer;
    std::optional<QString> product;
    std::optional<QString> serialNumber;
    std::optional<quint16> vid;
    std::optional<quint16> pid;
    bool likelyQuorvane = false;

    friend bool operator==(const SerialPortRecord&, const SerialPortRecord&) = default;
};

// The speed of an indicator's line, and what `openPort` uses when given none.
inline constexpr quint32 indicatorBaudRate = 115200;

// The host's serial bridge as the link sees it: at most one open port, text out as given, text
// back in chunks as read. Every command fails with the host's own text ("no port is open",
// "cannot open {path}: {error}", ...), which the user interface shows unchanged.
// Its link events: each chunk of received text, never empty, in the order read; and
// "{path} disconnected: {error}", once, when the open port fails while reading.
class SerialHost : public LinkEvents {
public:
    SerialHost() = default;
    SerialHost(const SerialHost&) = delete;
    SerialHost& operator=(const SerialHost&) = delete;
    virtual ~SerialHost() = default;

    virtual QCoro::Task<QList<SerialPortRecord>> listPorts() = 0;
    // Closes whatever was open (without a closed event), then opens `path`; returns the path as
    // opened. A failed open leaves nothing open.
    virtual QCoro::Task<QString> openPort(QString path, std::optional<quint32> baud) = 0;
    // The path of the open port, also after it was lost, until it is closed.
    virtual QCoro::Task<std::optional<QString>> isPortOpen() = 0;
    // Done when the text has been handed to the system.
    virtual QCoro::Task<> writePort(QString data) = 0;
    // Closing with nothing open is not an error.
    virtual QCoro::Task<> closePort() = 0;
};

} // namespace quorvane
