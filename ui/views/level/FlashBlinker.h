#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace quorvane {

// The flashing light's rhythm: full opacity, then a quarter, each for one phase, switching
// abruptly. One timer, running only while blinking, so an idle window wakes for nothing.
class FlashBlinker : public QObject {
    Q_OBJECT

public:
    static constexpr double dimmedOpacity = 0.25;

    explicit FlashBlinker(std::chrono::milliseconds phase, QObject* parent = nullptr);

    bool isBlinking() const { return timer_.isActive(); }
    // Starting begins with the full phase; stopping returns to full opacity.
    void setBlinking(bool blinking);
    double opacity() const { return dimmed_ ? dimmedOpacity : 1.0; }

Q_SIGNALS:
    void opacityChanged();

private:
    QTimer timer_;
    bool dimmed_ = false;
};

} // namespace quorvane
