/*
 * Shares one timer per window and phase length: of() finds or makes the clock, join() and leave()
 * count its users, and each timeout flips dimmed_ before ticked() tells them. Each join() needs
 * one leave(), or the timer keeps running.
 */
#include "FlashClock.h"

#include <QWidget>

namespace quorvane {

FlashClock& FlashClock::of(QWidget& widget, std::chrono::milliseconds phase) {
    QWidget* const window = widget.window();
    const auto name = QStringLiteral("flashClock%1").arg(phase.count());
    if (auto* clock = window->findChild<FlashClock*>(name, Qt::FindDirectChildrenOnly)) {
        return *clock;
    }
    auto* clock = new FlashClock(phase, window);
    clock->setObjectName(name);
    return *clock;
}

FlashClock::FlashClock(std::chrono::milliseconds phase, QObject* parent)
    : QObject(parent) {
    timer_.setInterval(phase);
    // A coarse timer would stretch some phases; the flash should keep an even beat.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        dimmed_ = !dimmed_;
        Q_EMIT ticked();
    });
}

void FlashClock::join(bool fromFullPhase) {
    ++members_;
    if (fromFullPhase || !timer_.isActive()) {
        // Starting a running timer restarts its interval, so the full phase that begins here is
        // not cut short.
        timer_.start();
        if (dimmed_) {
            dimmed_ = false;
            Q_EMIT ticked();
        }
    }
}

void FlashClock::leave() {
    if (members_ > 0 && --members_ == 0) {
        timer_.stop();
        dimmed_ = false;
    }
}

} // namespace quorvane
