#pragma once

#include "Utf8StreamDecoder.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <array>
#include <functional>

namespace quorvane {

// Reads an open port on the thread that takes its text, so that a reply reaches its listener
// without passing through another thread first (each hand-over is a wake-up of both threads, and
// an upload is hundreds of short exchanges). Never waits: one read per notice of input, so other
// work on the thread gets its turn while a device floods the port, and nothing is read while the
// thread is busy, so a device that never stops talking waits in the system's buffers instead of
// filling the memory.
// The descriptor belongs to someone else; they `stop` this reader before they close it.
class PortReader final : public QObject {
public:
    // The largest chunk handed on at once.
    static constexpr qint64 chunkBytes = 2048;

    struct Listeners {
        // A chunk of text, never empty, in the order read.
        std::function<void(const QString& text)> text;
        // The read that found the port gone, with the system's reason; no read follows.
        std::function<void(const QString& reason)> failed;
    };

    PortReader(int descriptor, Listeners listeners, QObject* parent);

    // No read from now on; the descriptor may close once this returns.
    void stop();

    // A hung-up terminal stays readable with nothing to read, and fails every write with EIO.
    static bool hungUp(int descriptor);

private:
    void readAvailable();

    const int descriptor_;
    Listeners listeners_;
    QSocketNotifier input_;
    // One decoder for the whole life of the port, so a character split across two reads comes out
    // whole.
    Utf8StreamDecoder decoder_;
    std::array<char, chunkBytes> buffer_{};
};

} // namespace quorvane
