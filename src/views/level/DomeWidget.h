#pragma once

#include "FlashBlinker.h"
#include "LiveLevelTiming.h"

#include <QColor>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QPainter;

namespace quorvane {

// The indicator's light on screen: an 84-pixel disc with a glow of its colour and a soft lighter
// spot in its middle. Unlit, it is a plain grey disc with a rim of the line colour and no glow,
// as a light that is off gives none. A new colour fades in, the glow with it; a flashing dome
// blinks between full and a quarter opacity.
class DomeWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int diameter = 84;
    static constexpr int glowReach = 16;
    static const QColor unlitColour;

    explicit DomeWidget(LiveLevelTiming timing = {}, QWidget* parent = nullptr);

    // The colour the dome is turning to (or shows, once the fade has ended).
    QColor colour() const { return target_; }
    QColor shownColour() const { return shown_; }
    // The light's colour, or none for a light that is off.
    void setColour(const std::optional<QColor>& colour);
    bool isLit() const { return targetLight_ > 0; }
    bool isFlashing() const { return blinker_.isBlinking(); }
    void setFlashing(bool flashing);
    double opacity() const { return blinker_.opacity(); }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The dome at full opacity, without the surface under it.
    void drawDome(QPainter& painter) const;

    QVariantAnimation fade_;
    FlashBlinker blinker_;
    QColor target_;
    QColor shown_;
    QColor fadeStart_;
    // How lit the dome is, 0 (off) to 1: the strength of its glow and spot, faded with the colour.
    double targetLight_ = 0;
    double shownLight_ = 0;
    double fadeStartLight_ = 0;
    // What drawDome gave for the colour shown now; empty when that changed.
    QPixmap drawn_;
};

} // namespace quorvane
