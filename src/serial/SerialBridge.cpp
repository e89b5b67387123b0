#include "SerialBridge.h"

#include "PortReader.h"
#include "SerialPortWorker.h"
#include "ThreadJob.h"
#include "device/Error.h"

#include <QCoreApplication>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvane {
namespace {

// One command's outcome on its way from the worker's thread back to the caller. The worker fills
// it in and then posts the hand-over; only the caller's thread touches `finished` and `waiter`.
template <typename Result>
struct CommandOutcome {
    std::conditional_t<std::is_void_v<Result>, std::monostate, std::optional<Result>> value;
    std::exception_ptr failure;
    bool finished = false;
    std::coroutine_handle<> waiter;

    void handOver() {
        finished = true;
        if (waiter) {
            std::exchange(waiter, {}).resume();
        }
    }
};

template <typename Result>
class CommandAwaiter {
public:
    explicit CommandAwaiter(std::shared_ptr<CommandOutcome<Result>> outcome)
        : outcome_(std::move(outcome)) {}

    bool await_ready() const noexcept { return outcome_->finished; }
    void await_suspend(std::coroutine_handle<> caller) { outcome_->waiter = caller; }
    Result await_resume() {
        if (outcome_->failure) {
            std::rethrow_exception(outcome_->failure);
        }
        if constexpr (!std::is_void_v<Result>) {
            return std::move(*outcome_->value);
        }
    }

private:
    std::shared_ptr<CommandOutcome<Result>> outcome_;
};

// Queues `command` behind the commands already handed to the worker's thread. The caller resumes
// on `home`'s thread with the command's result, or its failure as an `Error`. A plain posted
// hand-over rather than a QFuture: a firmware upload makes hundreds of these in a row, and a
// future watcher per write cost more than the write itself.
template <typename Result, typename Command>
CommandAwaiter<Result> submit(SerialPortWorker& worker, QObject& home, Command command) {
    auto outcome = std::make_shared<CommandOutcome<Result>>();
    worker.commandQueued();
    ThreadJob::post(worker, [outcome, &worker, command = std::move(command), home = &home]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                command();
            } else {
                outcome->value = command();
            }
        } catch (const Error&) {
            outcome->failure = std::current_exception();
        } catch (...) {
            outcome->failure = std::make_exception_ptr(Error(messageOf(std::current_exception())));
        }
        worker.commandDone();
        ThreadJob::post(*home, [outcome] { outcome->handOver(); });
    });
    return CommandAwaiter<Result>(std::move(outcome));
}

// A listener's failure must not unwind through the event loop; the event is simply lost.
void deliver(const EventHub<QString>& hub, const QString& text) {
    try {
        hub.emit(text);
    } catch (...) {
    }
}

} // namespace

SerialBridge::SerialBridge(QObject* parent)
    : SerialBridge(QStringList(), parent) {
}

SerialBridge::SerialBridge(QStringList offeredPorts, QObject* parent)
    : QObject(parent)
    , worker_(std::make_unique<SerialPortWorker>(std::move(offeredPorts))) {
    thread_.setObjectName(QStringLiteral("quorvane-serial"));
    worker_->moveToThread(&thread_);
    // Runs on the worker's thread and passes the loss on to this object's.
    connect(
        worker_.get(), &SerialPortWorker::portLost, worker_.get(),
        [this](const QString& reason, quint64 serial) {
            ThreadJob::post(*this, [this, reason, serial] { portLost(reason, serial); });
        },
        Qt::DirectConnection);
    thread_.start();
}

SerialBridge::~SerialBridge() {
    ++portRequests_;
    stopReading();
    // Runs behind every command already queued, so each of them completes.
    ThreadJob::post(*worker_, [this] {
        worker_->shutDown();
        markHandOver(worker_.get());
        thread_.quit();
    });
    thread_.wait();
    markTakeOver(worker_.get());
    // Every command has handed its outcome over by now; deliver those still queued here, so no
    // caller is left waiting for an object that is gone.
    QCoreApplication::sendPostedEvents(this, ThreadJob::eventType());
}

bool SerialBridge::event(QEvent* event) {
    return ThreadJob::run(event) || QObject::event(event);
}

void SerialBridge::stopReading() {
    if (reader_) {
        reader_->stop();
        reader_->deleteLater();
        reader_.clear();
    }
}

void SerialBridge::startReading(const OpenedPort& opened) {
    const quint64 serial = opened.serial;
    PortReader::Listeners listeners{
        [this](const QString& text) { deliver(data_, text); },
        [this, serial](const QString& reason) {
            ThreadJob::post(*worker_,
                            [worker = worker_.get(), serial, reason] { worker->noticeLoss(serial, reason); });
        },
    };
    reader_ = new PortReader(opened.descriptor, std::move(listeners), this);
    readerSerial_ = serial;
}

void SerialBridge::portLost(const QString& reason, quint64 serial) {
    if (reader_ && readerSerial_ == serial) {
        stopReading();
    }
    // Nothing reads the lost port any more: the reader of any other port was stopped before.
    ThreadJob::post(*worker_, [worker = worker_.get(), serial] { worker->releaseLost(serial); });
    deliver(closed_, reason);
}

// Each command's awaiter is named before it is awaited: GCC 12 destroys a lambda built inside a
// co_await expression twice.
QCoro::Task<QList<SerialPortRecord>> SerialBridge::listPorts() {
    auto listing = submit<QList<SerialPortRecord>>(*worker_, *this,
                                                   [worker = worker_.get()] { return worker->listPorts(); });
    co_return co_await listing;
}

QCoro::Task<QString> SerialBridge::openPort(QString path, std::optional<quint32> baud) {
    const quint64 request = ++portRequests_;
    stopReading();
    auto opening = submit<OpenedPort>(*worker_, *this, [worker = worker_.get(), path, baud] {
        return worker->open(path, baud.value_or(indicatorBaudRate));
    });
    const OpenedPort opened = co_await opening;
    if (request == portRequests_) {
        startReading(opened);
    }
    co_return opened.path;
}

QCoro::Task<std::optional<QString>> SerialBridge::isPortOpen() {
    auto asking = submit<std::optional<QString>>(*worker_, *this,
                                                 [worker = worker_.get()] { return worker->openPath(); });
    co_return co_await asking;
}

// A write that finds the bridge idle goes out at once from here: the port's thread would only
// pass it on, and waking it and then this thread again cost an upload more than the writes did.
// Whatever cannot go out at once, or fails, takes the command's way, in order.
QCoro::Task<> SerialBridge::writePort(QString data) {
    const QByteArray bytes = data.toUtf8();
    QByteArrayView rest(bytes);
    if (worker_->writeAtOnce(rest)) {
        co_return;
    }
    auto writing =
        submit<void>(*worker_, *this, [worker = worker_.get(), bytes, sent = bytes.size() - rest.size()] {
            worker->write(QByteArrayView(bytes).sliced(sent));
        });
    co_await writing;
}

QCoro::Task<> SerialBridge::closePort() {
    ++portRequests_;
    stopReading();
    auto closing = submit<void>(*worker_, *this, [worker = worker_.get()] { worker->close(); });
    co_await closing;
}

} // namespace quorvane
