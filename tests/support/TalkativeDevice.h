#pragma once

#include "PseudoTerminal.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvane::testing {

// A device on a pseudo-terminal, played on a thread of its own, that talks over its line when
// asked: it floods its client with a pattern, for a given number of bytes or until told to stop.
// Otherwise it passes each line its client sends to another device (quorvane-sim's link, say) and
// that device's answers back; with none behind it, nothing answers. A flooding device does not
// listen: the lines its client sends meanwhile, and what the device behind says, are lost.
class TalkativeDevice {
public:
    struct Flood {
        QByteArray pattern;          // sent over and over, ...
        std::optional<qint64> bytes; // ... this many bytes in all, or until `stop`
        QByteArray ending;           // sent once the flood is over
    };

    // `behind`: the terminal device to pass lines to, opened raw.
    explicit TalkativeDevice(std::optional<QString> behind = std::nullopt);
    ~TalkativeDevice();
    TalkativeDevice(const TalkativeDevice&) = delete;
    TalkativeDevice& operator=(const TalkativeDevice&) = delete;

    // What the client opens.
    QString devicePath() const { return terminal_.devicePath(); }
    // Whether the device behind could be opened (true without one).
    bool reachesBehind() const { return behind_ >= 0 || !hasBehind_; }

    // Floods from now on.
    void flood(Flood flood);
    // Floods in answer to the client's next line that starts with `command`; that line goes no
    // further.
    void floodOn(QByteArray command, Flood flood);
    // Ends the flood under way; its ending follows.
    void stop();
    // Writes `bytes` to the client, after anything it was sent before.
    void say(QByteArray bytes);

    // Bytes of every flood so far, as the client's terminal took them.
    qint64 flooded() const { return flooded_; }
    bool isFlooding() const { return flooding_; }
    // The client's whole lines so far, without their line feeds.
    QList<QByteArray> heard() const;

private:
    struct Requests {
        std::optional<Flood> flood;
        std::optional<std::pair<QByteArray, Flood>> trigger;
        bool stop = false;
        QByteArray say;
        bool quit = false;
    };

    void wake();
    void run();
    void takeFromClient(const QByteArray& bytes);
    void startFlood(Flood flood);
    void endFlood();
    // Writes what the client's terminal takes now.
    void writeToClient();

    PseudoTerminal terminal_;
    const bool hasBehind_;
    int behind_ = -1;
    int wakeUp_ = -1;

    mutable std::mutex mutex_;
    Requests requests_; // from the test's thread
    QList<QByteArray> heard_;

    // The device's own thread only.
    std::optional<std::pair<QByteArray, Flood>> trigger_;
    std::optional<Flood> flood_;
    QByteArray floodBlock_;
    qsizetype floodOffset_ = 0;
    qint64 floodSent_ = 0;
    QByteArray outbox_;
    QByteArray clientLine_;

    std::atomic<qint64> flooded_ = 0;
    std::atomic<bool> flooding_ = false;
    std::thread thread_;
};

} // namespace quorvane::testing
