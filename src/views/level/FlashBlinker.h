#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <chrono>

class QWidget;

namespace quorvane {

class FlashClock;

// The flashing light's rhythm: full opacity, then a quarter, each for one phase, switching
// abruptly, on the beat of its window's FlashClock, so an idle window wakes for nothing and two
// flashing things wake it together.
class FlashBlinker : public QObject {
    Q_OBJECT

public:
    static constexpr double dimmedOpacity = 0.25;

    // How a start meets the window's beat: leading, it begins with a full phase (and the others
    // with it); following, it joins the beat where it is.
    enum class Start { Leads, Follows };

    FlashBlinker(std::chrono::milliseconds phase, QWidget& host, Start start);
    ~FlashBlinker() override;
    FlashBlinker(const FlashBlinker&) = delete;
    FlashBlinker& operator=(const FlashBlinker&) = delete;

    bool isBlinking() const { return blinking_; }
    // Stopping returns to full opacity.
    void setBlinking(bool blinking);
    double opacity() const;

Q_SIGNALS:
    void opacityChanged();

private:
    const std::chrono::milliseconds phase_;
    QWidget& host_;
    const Start start_;
    bool blinking_ = false;
    QPointer<FlashClock> clock_;
    QMetaObject::Connection beat_;
};

} // namespace quorvane
