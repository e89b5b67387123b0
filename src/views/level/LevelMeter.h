#pragma once

#include "LevelTicks.h"
#include "LiveLevelTiming.h"
#include "device/DeviceModel.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include <optional>

namespace quorvane {

// The horizontal meter under the live reading: the green, orange and red zones of the thresholds
// on the track, a needle at the current level and the scale below.
class LevelMeter : public QWidget {
    Q_OBJECT

public:
    static constexpr int needleOverhang = 3;
    static constexpr int trackHeight = 10;
    static constexpr int needleWidth = 3;
    static constexpr int scaleGap = 5;
    static constexpr int scaleHeight = 14;
    static constexpr int tickFontPixels = 11;
    static constexpr double zoneOpacity = 0.55;

    explicit LevelMeter(LiveLevelTiming timing = {}, QWidget* parent = nullptr);

    // The thresholds the zones and the scale come from; `unit` ends the top tick's label.
    void setThresholds(const DeviceConfig& draft, const QString& unit);
    // None hides the needle; a new level glides there.
    void setLevel(std::optional<double> levelDba);

    double topDba() const { return top_; }
    // Where the needle is heading, and where it is drawn now, in per cent of the track.
    std::optional<double> needleTarget() const { return needleTarget_; }
    double needleShown() const { return needleShown_; }
    bool isGliding() const { return glideTimer_.isActive(); }
    const QList<LevelTick>& drawnTicks() const { return ticks_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutScale();
    // The pixels the needle covers at `shownPercent` of the track.
    QRect needleRect(double shownPercent) const;
    // Moves the needle to where the glide has it now, then waits for its next pixel.
    void advanceGlide();
    // How far into the glide the needle leaves the pixels it covers now.
    std::chrono::milliseconds nextPixelAt() const;

    // The glide wakes only when the needle reaches another pixel (at most once a frame), rather
    // than at the display's rate for its whole length: most of its frames would draw nothing.
    const std::chrono::milliseconds glideLength_;
    const QEasingCurve glideCurve_{QEasingCurve::OutCubic};
    QTimer glideTimer_;
    QElapsedTimer glideClock_;
    double glideFrom_ = 0;
    double threshOrange_ = 0;
    double threshRed_ = 0;
    double threshMax_ = 0;
    double top_ = 90;
    QString unit_;
    QList<LevelTick> ticks_;
    std::optional<double> needleTarget_;
    double needleShown_ = 0;
};

} // namespace quorvane
