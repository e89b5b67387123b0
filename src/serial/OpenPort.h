#pragma once

#include <QSerialPort>
#include <QString>

#include <memory>
#include <optional>

namespace quorvane {

// The one port the bridge holds open. Releasing the record closes the port.
struct OpenPort {
    QString path; // exactly as it was asked for
    std::unique_ptr<QSerialPort> port;
    // Tells this opening from any other, also of the same path.
    quint64 serial = 0;
    // Why the port failed, once that has been reported: it is reported only once, and later
    // writes fail with it.
    std::optional<QString> loss;
};

} // namespace quorvane
