#include "SerialBridge.h"

#include "Error.h"
#include "SerialPortWorker.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <type_traits>

namespace quorvane {
namespace {

// Queues `command` behind the commands already handed to the worker's thread; the future
// completes with its result, or with its failure as an `Error`.
template <typename Result, typename Command>
QFuture<Result> submit(SerialPortWorker& worker, Command command) {
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> future = promise->future();
    QMetaObject::invokeMethod(
        &worker,
        [promise, command = std::move(command)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    command();
                } else {
                    promise->addResult(command());
                }
            } catch (const Error&) {
                promise->setException(std::current_exception());
            } catch (...) {
                promise->setException(std::make_exception_ptr(Error(messageOf(std::current_exception()))));
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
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
    connect(
        worker_.get(), &SerialPortWorker::dataReceived, this,
        [this](const QString& text) { deliver(data_, text); }, Qt::QueuedConnection);
    connect(
        worker_.get(), &SerialPortWorker::portLost, this,
        [this](const QString& reason) { deliver(closed_, reason); }, Qt::QueuedConnection);
    thread_.start();
}

SerialBridge::~SerialBridge() {
    // Runs behind every command already queued, so each of them completes.
    QMetaObject::invokeMethod(
        worker_.get(), [worker = worker_.get()] { worker->shutDown(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

// Each command's future is named before it is awaited: GCC 12 destroys a lambda built inside a
// co_await expression twice.
QCoro::Task<QList<SerialPortRecord>> SerialBridge::listPorts() {
    auto listing =
        submit<QList<SerialPortRecord>>(*worker_, [worker = worker_.get()] { return worker->listPorts(); });
    co_return co_await listing;
}

QCoro::Task<QString> SerialBridge::openPort(QString path, std::optional<quint32> baud) {
    auto opening = submit<QString>(*worker_, [worker = worker_.get(), path, baud] {
        return worker->open(path, baud.value_or(indicatorBaudRate));
    });
    co_return co_await opening;
}

QCoro::Task<std::optional<QString>> SerialBridge::isPortOpen() {
    auto asking =
        submit<std::optional<QString>>(*worker_, [worker = worker_.get()] { return worker->openPath(); });
    co_return co_await asking;
}

QCoro::Task<> SerialBridge::writePort(QString data) {
    auto writing = submit<void>(*worker_, [worker = worker_.get(), data] { worker->write(data); });
    co_await writing;
}

QCoro::Task<> SerialBridge::closePort() {
    auto closing = submit<void>(*worker_, [worker = worker_.get()] { worker->close(); });
    co_await closing;
}

} // namespace quorvane
