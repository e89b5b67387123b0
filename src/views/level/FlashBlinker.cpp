#include "FlashBlinker.h"

#include "FlashClock.h"

namespace quorvane {

FlashBlinker::FlashBlinker(std::chrono::milliseconds phase, QWidget& host, Start start)
    : phase_(phase)
    , host_(host)
    , start_(start) {
}

FlashBlinker::~FlashBlinker() {
    // Quietly: the host that would redraw is being destroyed.
    disconnect(beat_);
    if (blinking_ && clock_) {
        clock_->leave();
    }
}

double FlashBlinker::opacity() const {
    return blinking_ && clock_ && clock_->isDimmed() ? dimmedOpacity : 1.0;
}

void FlashBlinker::setBlinking(bool blinking) {
    if (blinking == blinking_) {
        return;
    }
    const double before = opacity();
    blinking_ = blinking;
    if (blinking) {
        // The host may have moved to another window since it last blinked.
        clock_ = &FlashClock::of(host_, phase_);
        beat_ = connect(clock_, &FlashClock::ticked, this, &FlashBlinker::opacityChanged);
        clock_->join(start_ == Start::Leads);
    } else {
        disconnect(beat_);
        if (clock_) {
            clock_->leave();
        }
        clock_.clear();
    }
    if (opacity() != before) {
        Q_EMIT opacityChanged();
    }
}

} // namespace quorvane
