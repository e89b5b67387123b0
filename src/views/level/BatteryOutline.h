#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace quorvane {

// The drawn part of the battery gauge: a 26 x 13 outline with its tip, filled as wide as the
// percentage. The fill slides to a new width over half a second and pulses while charging.
class BatteryOutline : public QWidget {
    Q_OBJECT

public:
    explicit BatteryOutline(QWidget* parent = nullptr);

    void setLevel(double percent);
    void setCharging(bool charging);
    void setColours(QColor outline, QColor fill);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double shownPercent_ = 0;
    double targetPercent_ = 0;
    double fillOpacity_ = 1.0;
    QColor outline_;
    QColor fill_;
    QVariantAnimation* slide_;
    QVariantAnimation* pulse_;
};

} // namespace quorvane
