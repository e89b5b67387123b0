#include "BundledFirmware.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QResource>
#include <QThreadPool>

#include <chrono>
#include <exception>

namespace quorvane {
namespace {

// An image built into the program uncompressed is read where it lies: the payload stays in the
// program's own pages, which only an upload touches, rather than in a copy on the heap.
FirmwareImage parseInPlace(const QResource& resource) {
    const QByteArrayView file(resource.data(), resource.size());
    auto image = parseFirmwareHeader(file);
    const auto payload = file.sliced(firmwareHeader::length);
    image.payload = QByteArray::fromRawData(payload.data(), payload.size());
    return image;
}

std::optional<FirmwareImage> readImage(const QString& path) {
    try {
        if (const QResource resource(path);
            resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
            return parseInPlace(resource);
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return parseFirmwareImage(file.readAll());
    } catch (const std::exception&) {
        // A damaged image is as good as none: the update decision then says so.
        return std::nullopt;
    }
}

// Reads the image on a thread of the pool: a file on disk, or a compressed resource to inflate,
// is a few milliseconds that the window's thread, drawing its first frame meanwhile, need not
// wait for.
QFuture<std::optional<FirmwareImage>> readImageAside(const QString& path) {
    auto promise = std::make_shared<QPromise<std::optional<FirmwareImage>>>();
    auto future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        promise->addResult(readImage(path));
        promise->finish();
    });
    return future;
}

} // namespace

BundledFirmware::BundledFirmware(QString resourcePath, QObject* parent)
    : QObject(parent)
    , resourcePath_(std::move(resourcePath)) {
}

QCoro::Task<std::optional<FirmwareImage>> BundledFirmware::load() {
    if (!result_) {
        if (loading_) {
            co_await qCoro(this, &BundledFirmware::loadFinished);
        } else {
            loading_ = true;
            auto reading = readImageAside(resourcePath_);
            // The caller (the store, while it is being built) goes on first, also when the pool's
            // thread is done with the read before this looks at it.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            result_ = co_await std::move(reading);
            loading_ = false;
            Q_EMIT loadFinished();
        }
    }
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return, which would empty the
    // remembered result.
    std::optional<FirmwareImage> result = *result_;
    co_return result;
}

} // namespace quorvane
