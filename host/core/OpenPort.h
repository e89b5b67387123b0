#pragma once

#include "Utf8StreamDecoder.h"

#include <QSerialPort>
#include <QSocketNotifier>
#include <QString>

#include <memory>
#include <optional>

namespace quorvane {

// The one port the bridge holds open. Releasing the record closes the port.
struct OpenPort {
    QString path; // exactly as it was asked for
    std::unique_ptr<QSerialPort> port;
    // Watches the port's descriptor for input; the bridge reads it itself, so that it sees the
    // outcome of each read. Declared after `port`, so it goes before the descriptor closes.
    std::unique_ptr<QSocketNotifier> input;
    // One decoder for the whole life of the port, so a character split across two reads comes out
    // whole.
    Utf8StreamDecoder decoder;
    // Why the port failed, once that has been reported: it is reported only once, and later
    // writes fail with it.
    std::optional<QString> loss;
};

} // namespace quorvane
