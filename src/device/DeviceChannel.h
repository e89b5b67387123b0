#pragma once

#include "DeviceModel.h"
#include "EventHub.h"
#include "ReplyGrammar.h"
#include "Transport.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

namespace quorvane {

// How long the channel waits for each kind of reply. Production uses the defaults; tests shorten them.
struct DeviceChannelTiming {
    std::chrono::milliseconds command{3000}; // every command without a time-out of its own
    std::chrono::milliseconds sync{1500};
    std::chrono::milliseconds identify{1200};
    std::chrono::milliseconds save{5000};
    // The firmware commands, sent by the firmware layer over the same channel.
    std::chrono::milliseconds firmwareInfo{15000};    // "fw info"
    std::chrono::milliseconds firmwareConfirm{15000}; // "fw confirm"
    std::chrono::milliseconds firmwareBegin{20000};   // "fw begin"
    std::chrono::milliseconds firmwareEnd{20000};     // "fw end"
    std::chrono::milliseconds firmwareData{8000};     // "fw data"
    std::chrono::milliseconds firmwareAbort{8000};    // "fw abort"
    std::chrono::milliseconds firmwareInstall{8000};  // "fw install"
};

// Exchanges on the indicator's command line over a transport it does not own: one command line
// at a time, the reply gathered until the prompt "> " and cut into trimmed lines, the echo
// dropped. Callers may call from several places at once; commands go out in call order.
//
// Every request completes like a promise: by the time a caller resumes, the channel has already
// moved on (nothing in flight, the next request sent). A reply the transport delivers from the
// event loop resumes its caller at the end of the data listener, after which the channel touches
// nothing of its own, so the caller may close the transport or destroy the channel; every other
// ending (an answer inside the channel's own write or inside a caller it is running, a time-out,
// a failed write, `dispose`) resumes the caller later from the event loop. A caller never resumes
// inside `send` or `dispose`. A caller may still be waiting when the channel is destroyed:
// destruction disposes the channel and the caller fails with "disconnected".
//
// Failures are thrown as `Error`: "timed out waiting for "<command>"", "reply to "<command>" too
// long (...)", the transport's write failure, "disconnected", "device is disconnected", or the
// reply-specific messages below. Only the prompt, the time-out, a failed write and `dispose` end a
// request.
class DeviceChannel : public QObject {
    Q_OBJECT

public:
    // The most text one reply may gather, echo included; far above the longest the indicator
    // gives (a firmware chunk's echo is under 1500 characters). Beyond it the reply is dropped up
    // to the next prompt, which ends the request with "reply to "<command>" too long (...)", as
    // does its time-out when no prompt comes: a device that never stops talking cannot fill the
    // memory. Nothing at all is kept while no request is in flight.
    static constexpr qsizetype maxReplyChars = 64 * 1024;

    explicit DeviceChannel(Transport& transport, DeviceChannelTiming timing = {}, QObject* parent = nullptr);
    ~DeviceChannel() override;
    DeviceChannel(const DeviceChannel&) = delete;
    DeviceChannel& operator=(const DeviceChannel&) = delete;

    const DeviceChannelTiming& timing() const { return timing_; }
    // How much received text the channel holds now.
    qsizetype bufferedChars() const { return buffer_.size(); }

    // The trimmed command and a line feed; the reply lines without the echo. Without a time-out
    // the timing's `command` applies.
    QCoro::Task<QStringList> send(QString command,
                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // As `send`, but a reply that holds a rejection phrase fails with its lines joined by blanks.
    QCoro::Task<QStringList> command(QString command,
                                     std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // Ends the channel for good: every waiting caller fails with "disconnected", the one in flight
    // first, and every later `send` fails with "device is disconnected".
    void dispose();
    bool isDisposed() const { return disposed_; }

    // An empty line, to resynchronise; never fails.
    QCoro::Task<> sync(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // Fails with "not a Quorvane device" when the reply has no identity line.
    QCoro::Task<DeviceIdentity> identify(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    QCoro::Task<BatteryStatus> battery();
    // None while the indicator's level is not ready.
    QCoro::Task<std::optional<double>> dba();
    // Fails with "incomplete config reply (missing ...)" when a required setting is absent.
    QCoro::Task<ConfigReadout> config();

    // name: "orange", "red" or "max"; the value goes out with one decimal.
    QCoro::Task<QStringList> setThreshold(QString name, double value);
    // name: "green", "orange", "red" or "max". A colour `normalizeColor` refuses fails before
    // anything is sent.
    QCoro::Task<QStringList> setColor(QString name, QString colour);
    QCoro::Task<QStringList> setBrightness(double value);
    QCoro::Task<QStringList> setAveraging(double value);
    // The value goes out with two decimals.
    QCoro::Task<QStringList> setSmoothing(double value);
    // Fails unless a reply line reads "saved" in any case.
    QCoro::Task<> save();
    // Holds a colour on the light; a colour `normalizeColor` refuses fails before anything is sent.
    QCoro::Task<QStringList> ledHold(QString colour);
    QCoro::Task<QStringList> ledAuto();

private:
    struct Request;
    class ReplyAwaiter;

    void receive(const QString& text);
    void finish();
    // Resumes a caller as the last thing the channel does in this call.
    void resumeLast(std::coroutine_handle<> waiter);
    // Takes the request in flight off, with its timer and what it gathered.
    std::shared_ptr<Request> release();
    QString overflowMessage() const;
    void pump();
    void timeOut();
    void writeFailed(const std::shared_ptr<Request>& request, const QString& message);
    void failAll(const QString& message);
    static QCoro::Task<> watchWrite(QPointer<DeviceChannel> channel, std::weak_ptr<Request> request,
                                    QCoro::Task<> write);

    Transport& transport_;
    const DeviceChannelTiming timing_;
    QString buffer_;
    // The reply in flight passed `maxReplyChars`: `buffer_` keeps only what may begin a prompt.
    bool overflowed_ = false;
    std::deque<std::shared_ptr<Request>> queue_;
    std::shared_ptr<Request> active_;
    // Runs while a request is in flight; restarted for each one.
    QTimer timeoutTimer_;
    EventHub<QString>::Removal unsubscribe_;
    bool disposed_ = false;
    // Inside the transport's `write` or a caller resumed by `finish`: replies that settle now
    // resume their callers from the event loop.
    int callingOut_ = 0;
};

} // namespace quorvane
