#include "BundledFirmware.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFile>

#include <chrono>
#include <exception>

namespace quorvane {
namespace {

std::optional<FirmwareImage> readImage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    try {
        return parseFirmwareImage(file.readAll());
    } catch (const std::exception&) {
        // A damaged image is as good as none: the update decision then says so.
        return std::nullopt;
    }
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
            // The caller (the store, while it is being built) goes on first; the read follows
            // on the next turn of the event loop.
            co_await QCoro::sleepFor(std::chrono::milliseconds{0});
            result_ = readImage(resourcePath_);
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
