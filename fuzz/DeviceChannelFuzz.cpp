// The command channel driven through its queue and time-outs by a transport that answers with the
// fuzzer's bytes: split anywhere, with echoes, prompts, floods, noise and silence. A request may
// end only by its prompt, its time-out, a failed write or the loss of the link; the channel never
// holds more than one reply's worth of text.
#include "FuzzCheck.h"

#include "device/DeviceChannel.h"
#include "device/Error.h"
#include "device/Transport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

using namespace quorvane;
using fuzz::check;

namespace {

constexpr std::chrono::milliseconds shortTimeout{0}; // expires at the next turn of the event loop
constexpr std::chrono::milliseconds longTimeout{std::chrono::hours(24)};

// What the far end saw of one request, and how the caller came out of it.
struct Request {
    QString command;
    bool shortTimeout = false;
    bool queued = false;          // went into the channel's queue (sent before the link was lost)
    bool active = false;          // written, and the channel waits for its reply
    bool writeFailed = false;     // its write failed
    bool idleWhileActive = false; // the event loop turned while it was in flight
    bool disposedWhilePending = false;
    qsizetype received = 0;   // characters that arrived while it was in flight
    QString text;             // those characters, while few
    QString tail;             // the last two of them
    bool promptEnded = false; // what arrived while it was in flight ended with the prompt
    bool overflowed = false;  // more than a reply's worth arrived without a prompt at its end
    bool wasWritten = false;
    bool neverFails = false; // a resynchronisation, which swallows its failure
    // The outcome.
    bool done = false;
    std::optional<QStringList> lines;
    std::optional<QString> error;
};

class FuzzTransport : public Transport {
public:
    std::function<void(const QString&)> onWrite;
    std::optional<QString> writeFailure;

    TransportKind kind() const override { return TransportKind::Native; }
    bool canEnumerate() const override { return false; }
    QCoro::Task<QList<PortInfo>> listPorts() override { co_return QList<PortInfo>{}; }
    QCoro::Task<PortInfo> open(std::optional<QString>) override { co_return PortInfo{}; }
    QCoro::Task<> close() override { co_return; }
    QCoro::Task<> write(QString text) override {
        const auto failure = writeFailure;
        onWrite(text);
        if (failure) {
            throw Error(*failure);
        }
        co_return;
    }
    void deliver(const QString& text) { data_.emit(text); }
};

template <typename T>
QCoro::Task<> record(QCoro::Task<T> call, std::shared_ptr<Request> request) {
    try {
        if constexpr (std::is_same_v<T, QStringList>) {
            request->lines = co_await std::move(call);
        } else if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            request->lines = QStringList{};
        } else {
            co_await std::move(call);
            request->lines = QStringList{};
        }
    } catch (const Error& error) {
        request->error = error.message();
    }
    request->done = true;
}

class Rig {
public:
    Rig()
        : channel_(transport_, DeviceChannelTiming{.command = longTimeout, .sync = longTimeout}) {
        transport_.onWrite = [this](const QString& text) { written(text); };
    }

    void send(FuzzedDataProvider& input) {
        static const QStringList commands{QStringLiteral("id"),       QStringLiteral("battery"),
                                          QStringLiteral("dba"),      QStringLiteral("get config"),
                                          QStringLiteral("save"),     QStringLiteral("fw info"),
                                          QStringLiteral("led auto"), QString()};
        auto request = std::make_shared<Request>();
        request->shortTimeout = input.ConsumeBool();
        const auto timeout = request->shortTimeout ? shortTimeout : longTimeout;
        request->queued = !channel_.isDisposed();
        const int kind = input.ConsumeIntegralInRange(0, 7);
        request->command = kind == 0
                               ? QString::fromStdString(input.ConsumeRandomLengthString(12)).trimmed()
                               : commands[input.ConsumeIntegralInRange<qsizetype>(0, commands.size() - 1)];
        requests_.push_back(request);
        switch (kind) {
        case 1:
            request->command = QStringLiteral("id");
            tasks_.push_back(record(channel_.identify(timeout), request));
            break;
        case 2:
            request->command = QStringLiteral("get config");
            request->shortTimeout = false; // the channel's own time-out for it
            tasks_.push_back(record(channel_.config(), request));
            break;
        case 3:
            request->command = QString();
            request->neverFails = true;
            tasks_.push_back(record(channel_.sync(timeout), request));
            break;
        case 4:
            tasks_.push_back(record(channel_.command(request->command, timeout), request));
            break;
        default:
            tasks_.push_back(record(channel_.send(request->command, timeout), request));
            break;
        }
    }

    void deliver(const QString& text) {
        const auto receiving = active();
        if (receiving) {
            receiving->received += text.size();
            if (receiving->text.size() < 4 * DeviceChannel::maxReplyChars) {
                receiving->text += text;
            }
            receiving->tail = (receiving->tail + text).right(2);
            if (receiving->tail == QStringLiteral("> ")) {
                receiving->promptEnded = true;
                receiving->active = false; // the prompt ends it, now
            } else if (receiving->received > DeviceChannel::maxReplyChars) {
                receiving->overflowed = true;
            }
        }
        transport_.deliver(text);
        checkBounded();
    }

    // The echo of the request in flight, a line of it, then maybe the prompt.
    void answer(FuzzedDataProvider& input) {
        const auto receiving = active();
        const auto line = QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(40)));
        deliver((receiving ? receiving->command : QString()) + QStringLiteral("\r\n") + line +
                QStringLiteral("\r\n"));
        if (input.ConsumeBool()) {
            deliver(QStringLiteral(">"));
            deliver(QStringLiteral(" "));
        }
    }

    // The event loop turns until a turn writes nothing: by then every short time-out of a request
    // written on the way has passed.
    void idle() {
        idling_ = true;
        if (const auto waiting = active()) {
            waiting->idleWhileActive = true;
        }
        qsizetype writes = -1;
        while (writes != writes_) {
            writes = writes_;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        idling_ = false;
        if (const auto waiting = active(); waiting && waiting->shortTimeout) {
            waiting->active = false;
        }
        checkBounded();
    }

    void failWrites(bool fail) {
        transport_.writeFailure =
            fail ? std::optional(QStringLiteral("write failed: cable pulled")) : std::nullopt;
    }

    void loseLink() {
        for (const auto& request : requests_) {
            if (request->queued && !request->done && !request->promptEnded) {
                request->disposedWhilePending = true;
            }
        }
        channel_.dispose();
        check(channel_.bufferedChars() == 0, "nothing is held once the link is lost");
    }

    // Ends the run: the link is lost, every caller must come out, each for a reason it had.
    void finish() {
        loseLink();
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        for (const auto& request : requests_) {
            judge(*request);
        }
    }

private:
    std::shared_ptr<Request> active() const {
        for (const auto& request : requests_) {
            if (request->active) {
                return request;
            }
        }
        return nullptr;
    }

    // The channel writes one request at a time, in the order they were sent.
    void written(const QString& text) {
        for (const auto& request : requests_) {
            request->active = false;
        }
        std::shared_ptr<Request> next;
        for (const auto& request : requests_) {
            if (request->queued && !request->wasWritten) {
                next = request;
                break;
            }
        }
        check(next != nullptr, "a write belongs to a queued request", text);
        check(text == next->command + u'\n', "commands go out in call order, one line each",
              text + QStringLiteral(" / ") + next->command);
        ++writes_;
        next->wasWritten = true;
        next->idleWhileActive = idling_;
        next->active = !transport_.writeFailure;
        next->writeFailed = transport_.writeFailure.has_value();
    }

    void checkBounded() const {
        check(channel_.bufferedChars() <= DeviceChannel::maxReplyChars, "the channel's buffer stays bounded",
              QString::number(channel_.bufferedChars()));
        if (!active()) {
            check(channel_.bufferedChars() == 0, "nothing is held while no request is in flight",
                  QString::number(channel_.bufferedChars()));
        }
    }

    static void judge(const Request& request) {
        const auto detail = request.command + QStringLiteral(": ") +
                            (request.error   ? *request.error
                             : request.lines ? request.lines->join(u'|')
                                             : QStringLiteral("(still waiting)"));
        check(request.done, "every caller comes out once the link is lost", request.command);
        if (request.neverFails) {
            return;
        }
        if (!request.queued) {
            check(request.error == QStringLiteral("device is disconnected"),
                  "a request after the loss fails at once", detail);
            return;
        }
        const bool tooLong = request.overflowed;
        const QString message = request.error.value_or(QString());
        if (request.lines || (!message.isEmpty() && !isChannelFailure(message))) {
            // A reply, or what the caller made of one: only the prompt delivers one.
            check(request.promptEnded && !tooLong, "a reply ends with its prompt", detail);
            if (request.lines) {
                for (const auto& line : *request.lines) {
                    check(request.text.contains(line), "reply lines come from what arrived", detail);
                }
            }
        } else if (message.startsWith(QStringLiteral("timed out waiting for"))) {
            check(request.shortTimeout && request.idleWhileActive && !request.promptEnded && !tooLong,
                  "only a time-out that passed ends a request so", detail);
        } else if (message.startsWith(QStringLiteral("reply to "))) {
            check(tooLong, "only a reply past the bound is too long", detail);
            check(request.promptEnded || (request.shortTimeout && request.idleWhileActive),
                  "a too long reply ends at its prompt or time-out", detail);
        } else if (message == QStringLiteral("disconnected")) {
            check(request.disposedWhilePending, "only the loss of the link disconnects", detail);
        } else {
            check(request.writeFailed, "only a failed write ends a request with its failure", detail);
        }
    }

    static bool isChannelFailure(const QString& message) {
        return message.startsWith(QStringLiteral("timed out waiting for")) ||
               message.startsWith(QStringLiteral("reply to ")) || message == QStringLiteral("disconnected") ||
               message == QStringLiteral("device is disconnected") ||
               message == QStringLiteral("write failed: cable pulled");
    }

    FuzzTransport transport_;
    DeviceChannel channel_;
    std::vector<std::shared_ptr<Request>> requests_;
    std::vector<QCoro::Task<>> tasks_;
    qsizetype writes_ = 0;
    bool idling_ = false;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    Rig rig;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 8)) {
        case 0:
        case 1:
            rig.send(input);
            break;
        case 2: // noise, split anywhere
            rig.deliver(QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(64))));
            break;
        case 3:
            rig.answer(input);
            break;
        case 4: // the prompt, whole or in two pieces
            if (input.ConsumeBool()) {
                rig.deliver(QStringLiteral("> "));
            } else {
                rig.deliver(QStringLiteral(">"));
                rig.deliver(QStringLiteral(" "));
            }
            break;
        case 5: // a device that does not stop talking
            rig.deliver(QString(input.ConsumeIntegralInRange(1, 40) * 4096, u'x'));
            break;
        case 6: // silence: the event loop turns
            rig.idle();
            break;
        case 7:
            rig.failWrites(input.ConsumeBool());
            break;
        default:
            if (input.ConsumeIntegralInRange(0, 3) == 0) {
                rig.loseLink();
            }
            break;
        }
    }
    rig.finish();
    return 0;
}
