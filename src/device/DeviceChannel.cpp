#include "DeviceChannel.h"

#include "Error.h"
#include "NumberForm.h"

#include <cmath>
#include <coroutine>
#include <exception>
#include <utility>

namespace quorvane {

namespace {

constexpr QStringView prompt = u"> ";

// Resumes a waiting caller from the event loop, after whatever runs now has returned.
void resumeSoon(std::coroutine_handle<> waiter) {
    QTimer::singleShot(0, [waiter] { waiter.resume(); });
}

// A whole number as the indicator reads it: nearest integer, halves upward. Values too large to
// need rounding, and values that are not numbers, keep their plain form for the indicator to refuse.
QString wholeNumberText(double value) {
    constexpr double allIntegersFrom = 4503599627370496.0; // 2^52: every double beyond is whole
    if (!std::isfinite(value) || std::fabs(value) >= allIntegersFrom) {
        return fixedDecimal(value, 0);
    }
    return QString::number(roundHalfUp(value));
}

QStringList replyLines(const QString& text) {
    QStringList lines;
    for (const auto& piece : text.split(u'\n')) {
        const auto line = piece.trimmed();
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

} // namespace

// One command and the caller waiting for its reply. Shared between the channel and the waiting
// caller, so a caller can still collect its outcome after the channel is gone.
struct DeviceChannel::Request {
    QString command;
    std::chrono::milliseconds timeout{};
    std::optional<QStringList> lines;
    std::exception_ptr failure;
    std::coroutine_handle<> waiter;

    bool settled() const { return lines.has_value() || failure; }

    // Settles the request without waking its caller, and hands that caller over, if one waits.
    std::coroutine_handle<> settleQuietly(QStringList reply) {
        if (settled()) {
            return {};
        }
        lines = std::move(reply);
        return std::exchange(waiter, {});
    }

    void resolve(QStringList reply) {
        if (const auto caller = settleQuietly(std::move(reply))) {
            resumeSoon(caller);
        }
    }

    void reject(const QString& message) {
        if (!settled()) {
            failure = std::make_exception_ptr(Error(message));
            wake();
        }
    }

    void wait(std::coroutine_handle<> caller) {
        waiter = caller;
        if (settled()) {
            wake();
        }
    }

    void wake() {
        if (waiter) {
            resumeSoon(std::exchange(waiter, {}));
        }
    }
};

// Suspends the caller until its request is settled; never resumes it in the same call stack.
class DeviceChannel::ReplyAwaiter {
public:
    explicit ReplyAwaiter(std::shared_ptr<Request> request)
        : request_(std::move(request)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) { request_->wait(caller); }
    QStringList await_resume() {
        if (request_->failure) {
            std::rethrow_exception(request_->failure);
        }
        return std::move(*request_->lines);
    }

private:
    std::shared_ptr<Request> request_;
};

DeviceChannel::DeviceChannel(Transport& transport, DeviceChannelTiming timing, QObject* parent)
    : QObject(parent)
    , transport_(transport)
    , timing_(timing) {
    timeoutTimer_.setSingleShot(true);
    timeoutTimer_.setTimerType(Qt::PreciseTimer);
    connect(&timeoutTimer_, &QTimer::timeout, this, &DeviceChannel::timeOut);
    // The transport may deliver to a snapshot of its listeners that still holds ours after we are gone.
    unsubscribe_ = transport_.onData([channel = QPointer<DeviceChannel>(this)](const QString& text) {
        if (channel) {
            channel->receive(text);
        }
    });
}

DeviceChannel::~DeviceChannel() {
    dispose();
}

// The coroutines below touch `this` only before their first suspension, so that a caller still
// waiting when the channel is destroyed resumes safely with its failure.

QCoro::Task<QStringList> DeviceChannel::send(QString command,
                                             std::optional<std::chrono::milliseconds> timeout) {
    if (disposed_) {
        throw Error(QStringLiteral("device is disconnected"));
    }
    auto request = std::make_shared<Request>();
    request->command = command.trimmed();
    request->timeout = timeout.value_or(timing_.command);
    queue_.push_back(request);
    pump();
    co_return co_await ReplyAwaiter(std::move(request));
}

QCoro::Task<QStringList> DeviceChannel::command(QString command,
                                                std::optional<std::chrono::milliseconds> timeout) {
    const auto lines = co_await send(std::move(command), timeout);
    if (isRejection(lines)) {
        throw Error(lines.join(u' '));
    }
    co_return lines;
}

void DeviceChannel::dispose() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    if (unsubscribe_) {
        std::exchange(unsubscribe_, {})();
    }
    failAll(QStringLiteral("disconnected"));
}

QCoro::Task<> DeviceChannel::sync(std::optional<std::chrono::milliseconds> timeout) {
    try {
        co_await send(QString(), timeout.value_or(timing_.sync));
    } catch (...) {
        // Only the prompt matters: a late or missing one resynchronises all the same.
    }
}

QCoro::Task<DeviceIdentity> DeviceChannel::identify(std::optional<std::chrono::milliseconds> timeout) {
    const auto lines = co_await send(QStringLiteral("id"), timeout.value_or(timing_.identify));
    const auto identity = parseIdentity(lines);
    if (!identity) {
        throw Error(QStringLiteral("not a Quorvane device"));
    }
    co_return *identity;
}

QCoro::Task<BatteryStatus> DeviceChannel::battery() {
    co_return parseBattery(co_await send(QStringLiteral("battery"), timing_.command));
}

QCoro::Task<std::optional<double>> DeviceChannel::dba() {
    co_return parseDba(co_await send(QStringLiteral("dba"), timing_.command));
}

QCoro::Task<ConfigReadout> DeviceChannel::config() {
    co_return completeConfig(parseConfig(co_await send(QStringLiteral("get config"), timing_.command)));
}

QCoro::Task<QStringList> DeviceChannel::setThreshold(QString name, double value) {
    return command(QStringLiteral("set threshold ") + name + u' ' + fixedDecimal(value, 1), timing_.command);
}

QCoro::Task<QStringList> DeviceChannel::setColor(QString name, QString colour) {
    const auto normalized = normalizeColor(colour);
    co_return co_await command(QStringLiteral("set color ") + name + u' ' + normalized, timing_.command);
}

QCoro::Task<QStringList> DeviceChannel::setBrightness(double value) {
    return command(QStringLiteral("set brightness ") + wholeNumberText(value), timing_.command);
}

QCoro::Task<QStringList> DeviceChannel::setAveraging(double value) {
    return command(QStringLiteral("set averaging ") + wholeNumberText(value), timing_.command);
}

QCoro::Task<QStringList> DeviceChannel::setSmoothing(double value) {
    return command(QStringLiteral("set smoothing ") + fixedDecimal(value, 2), timing_.command);
}

QCoro::Task<> DeviceChannel::save() {
    const auto lines = co_await send(QStringLiteral("save"), timing_.save);
    for (const auto& line : lines) {
        if (line.toLower() == u"saved") {
            co_return;
        }
    }
    throw Error(lines.isEmpty() ? QStringLiteral("device did not confirm the save") : lines.join(u' '));
}

QCoro::Task<QStringList> DeviceChannel::ledHold(QString colour) {
    const auto normalized = normalizeColor(colour);
    co_return co_await command(QStringLiteral("led ") + normalized, timing_.command);
}

QCoro::Task<QStringList> DeviceChannel::ledAuto() {
    return command(QStringLiteral("led auto"), timing_.command);
}

void DeviceChannel::receive(const QString& text) {
    if (!active_) {
        return;
    }
    if (overflowed_) {
        // Only the prompt matters now: keep what may begin one split across two pieces.
        const QString tail = buffer_ + text.right(prompt.size());
        if (tail.endsWith(prompt)) {
            const auto message = overflowMessage();
            release()->reject(message);
            pump();
        } else {
            buffer_ = tail.right(prompt.size() - 1);
        }
        return;
    }
    buffer_ += text;
    if (buffer_.endsWith(prompt)) {
        finish();
    } else if (buffer_.size() > maxReplyChars) {
        // No reply is this long: the device is sending something else. Drop it up to the next
        // prompt, which then ends the request with an error, so that what follows that prompt
        // starts afresh.
        overflowed_ = true;
        buffer_ = buffer_.right(prompt.size() - 1);
    }
}

void DeviceChannel::finish() {
    auto lines = replyLines(buffer_.chopped(prompt.size()));
    const auto request = release();
    if (!lines.isEmpty() && lines.first() == request->command) {
        lines.removeFirst();
    }
    if (callingOut_ > 0) {
        // An answer given inside our own write, or to a caller we are running: the caller waits
        // for the event loop, so that nothing runs inside a stack it is still part of.
        request->resolve(std::move(lines));
        pump();
        return;
    }
    // A reply straight from the event loop: the caller runs here, once the next request is out,
    // rather than a turn of the event loop later; that turn cost an upload more than its writes.
    const auto waiter = request->settleQuietly(std::move(lines));
    pump();
    if (waiter) {
        resumeLast(waiter);
    }
}

void DeviceChannel::resumeLast(std::coroutine_handle<> waiter) {
    // The caller may destroy the channel; nothing of it is touched afterwards unless it is still there.
    const QPointer<DeviceChannel> self(this);
    ++callingOut_;
    waiter.resume();
    if (self) {
        --callingOut_;
    }
}

std::shared_ptr<DeviceChannel::Request> DeviceChannel::release() {
    timeoutTimer_.stop();
    buffer_.clear();
    overflowed_ = false;
    return std::exchange(active_, nullptr);
}

QString DeviceChannel::overflowMessage() const {
    return QStringLiteral("reply to \"%1\" too long (more than %2 characters without a prompt)")
        .arg(active_->command)
        .arg(maxReplyChars);
}

void DeviceChannel::pump() {
    if (active_ || queue_.empty() || disposed_) {
        return;
    }
    active_ = queue_.front();
    queue_.pop_front();
    buffer_.clear();
    overflowed_ = false;
    timeoutTimer_.start(active_->timeout);
    // Writing comes last: the transport may answer, or fail, before `write` returns, and that
    // can finish this request and pump the next one from in here; a listener of the transport
    // may even destroy the channel meanwhile.
    const auto request = active_;
    const QPointer<DeviceChannel> self(this);
    std::optional<QCoro::Task<>> writing;
    ++callingOut_;
    try {
        writing.emplace(transport_.write(request->command + u'\n'));
    } catch (...) {
        if (self) {
            --callingOut_;
            writeFailed(request, messageOf(std::current_exception()));
        }
        return;
    }
    if (self) {
        --callingOut_;
    }
    watchWrite(self, request, std::move(*writing));
}

QCoro::Task<> DeviceChannel::watchWrite(QPointer<DeviceChannel> channel, std::weak_ptr<Request> request,
                                        QCoro::Task<> write) {
    std::optional<QString> failure;
    try {
        co_await write;
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    const auto pending = request.lock();
    if (failure && channel && pending) {
        channel->writeFailed(pending, *failure);
    }
}

void DeviceChannel::timeOut() {
    if (!active_) {
        return;
    }
    // A reply that grew past its bound says more than the time-out does.
    const auto message = overflowed_ ? overflowMessage()
                                     : QStringLiteral("timed out waiting for \"%1\"").arg(active_->command);
    release()->reject(message);
    pump();
}

void DeviceChannel::writeFailed(const std::shared_ptr<Request>& request, const QString& message) {
    if (active_ != request) {
        return;
    }
    release();
    request->reject(message);
    pump();
}

void DeviceChannel::failAll(const QString& message) {
    timeoutTimer_.stop();
    std::deque<std::shared_ptr<Request>> failing = std::exchange(queue_, {});
    if (active_) {
        failing.push_front(std::exchange(active_, nullptr));
    }
    buffer_.clear();
    overflowed_ = false;
    for (const auto& request : failing) {
        request->reject(message);
    }
}

} // namespace quorvane
