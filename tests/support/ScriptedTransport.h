#pragma once

#include "device/Error.h"
#include "device/Transport.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane::testing {

// A `Transport` whose far end is the test: it records every text written, lets the test deliver
// received text in pieces of its choosing, can answer each command by itself from a script or a
// callback, can fail or hold writes, and can signal the loss of the link.
class ScriptedTransport : public Transport {
public:
    // Gives the text to deliver for one written command (without its line feed), or none to stay silent.
    using Responder = std::function<std::optional<QString>(const QString& command)>;

    ScriptedTransport() = default;
    // Held writes fail with "transport destroyed", so that no caller waits forever.
    ~ScriptedTransport() override;

    TransportKind kind() const override { return kind_; }
    bool canEnumerate() const override { return canEnumerate_; }
    QCoro::Task<QList<PortInfo>> listPorts() override;
    QCoro::Task<PortInfo> open(std::optional<QString> path) override;
    QCoro::Task<> close() override;
    QCoro::Task<> write(QString text) override;

    void setKind(TransportKind kind) { kind_ = kind; }
    void setCanEnumerate(bool canEnumerate) { canEnumerate_ = canEnumerate; }
    void setPorts(QList<PortInfo> ports) { ports_ = std::move(ports); }
    // Makes every later `open` fail with this message and kind; none lets it succeed again.
    void setOpenFailure(std::optional<QString> message, ErrorKind kind = ErrorKind::Other) {
        openFailure_ = std::move(message);
        openFailureKind_ = kind;
    }
    std::optional<QString> openedPath() const { return openedPath_; }
    int closeCount() const { return closeCount_; }

    // Every text passed to `write`, in order, line feed included.
    const QStringList& written() const { return written_; }
    void clearWritten() { written_.clear(); }

    // Received text, delivered to the data listeners at once.
    void deliver(const QString& piece);
    // The loss of the link, with its reason.
    void signalClosed(const QString& reason);

    // The usual answer of an indicator that echoes: the command, the lines, each ended by CR LF,
    // and the prompt.
    static QString reply(const QString& command, const QStringList& lines);

    // Answers `command` with `reply(command, lines)` whenever it is written, until replaced.
    void answer(const QString& command, const QStringList& lines);
    // Answers with exactly this text.
    void answerRaw(const QString& command, const QString& text);
    // Consulted for the commands the script does not answer.
    void setResponder(Responder responder) { responder_ = std::move(responder); }

    // Every later write fails with this message (none: writes succeed again).
    void setWriteFailure(std::optional<QString> message) { writeFailure_ = std::move(message); }
    // Later writes stay pending until `completeHeldWrites`.
    void setHoldWrites(bool hold) { holdWrites_ = hold; }
    int heldWriteCount() const { return static_cast<int>(heldWrites_.size()); }
    // Completes the held writes, with this failure or successfully; a successful one is then answered.
    void completeHeldWrites(std::optional<QString> failure = std::nullopt);

private:
    struct HeldWrite {
        std::coroutine_handle<> waiter;
        std::optional<QString> failure;
        bool done = false;
    };
    class HeldWriteAwaiter;

    // Answers a written command from the event loop, as a device would.
    void respondTo(const QString& text);

    TransportKind kind_ = TransportKind::Native;
    bool canEnumerate_ = true;
    QList<PortInfo> ports_;
    std::optional<QString> openFailure_;
    ErrorKind openFailureKind_ = ErrorKind::Other;
    std::optional<QString> openedPath_;
    int closeCount_ = 0;
    QStringList written_;
    QHash<QString, QString> script_;
    Responder responder_;
    std::optional<QString> writeFailure_;
    bool holdWrites_ = false;
    std::vector<std::pair<std::shared_ptr<HeldWrite>, QString>> heldWrites_;
    // Context of queued answers: they are dropped once the transport is gone.
    QObject answers_;
};

} // namespace quorvane::testing
