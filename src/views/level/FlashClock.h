#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QWidget;

namespace quorvane {

// The beat of everything that flashes in one window, on one timer: a flashing dome and the well
// that previews the flashing colour wake the window together, once a phase, rather than each on
// a beat of its own. The window owns it; it runs only while something flashes.
class FlashClock : public QObject {
    Q_OBJECT

public:
    // The clock of `widget`'s window for phases of `phase`, made on first use.
    static FlashClock& of(QWidget& widget, std::chrono::milliseconds phase);

    FlashClock(std::chrono::milliseconds phase, QObject* parent);

    bool isRunning() const { return timer_.isActive(); }
    bool isDimmed() const { return dimmed_; }
    // One more thing flashes. With `fromFullPhase` it must begin with a full phase now, and the
    // others step with it; otherwise it joins the beat where it is.
    void join(bool fromFullPhase);
    void leave();

Q_SIGNALS:
    // The phase changed, or began again.
    void ticked();

private:
    QTimer timer_{this};
    bool dimmed_ = false;
    int members_ = 0;
};

} // namespace quorvane
