#include "FlashBlinker.h"

namespace quorvane {

FlashBlinker::FlashBlinker(std::chrono::milliseconds phase, QObject* parent)
    : QObject(parent) {
    timer_.setInterval(phase);
    // A coarse timer would stretch some phases; the flash should keep an even beat.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        dimmed_ = !dimmed_;
        Q_EMIT opacityChanged();
    });
}

void FlashBlinker::setBlinking(bool blinking) {
    if (blinking == isBlinking()) {
        return;
    }
    if (blinking) {
        timer_.start();
    } else {
        timer_.stop();
    }
    if (dimmed_) {
        dimmed_ = false;
        Q_EMIT opacityChanged();
    }
}

} // namespace quorvane
