#pragma once

#include "FlashBlinker.h"
#include "LiveLevelTiming.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace quorvane {

// The indicator's light on screen: an 84-pixel disc with a glow of its colour and a soft lighter
// spot in its middle. A new colour fades in; a flashing dome blinks between full and a quarter
// opacity.
class DomeWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int diameter = 84;
    static constexpr int glowReach = 16;

    explicit DomeWidget(LiveLevelTiming timing = {}, QWidget* parent = nullptr);

    // The colour the dome is turning to (or shows, once the fade has ended).
    QColor colour() const { return target_; }
    QColor shownColour() const { return shown_; }
    void setColour(const QColor& colour);
    bool isFlashing() const { return blinker_.isBlinking(); }
    void setFlashing(bool flashing);
    double opacity() const { return blinker_.opacity(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation fade_;
    FlashBlinker blinker_;
    QColor target_;
    QColor shown_;
};

} // namespace quorvane
