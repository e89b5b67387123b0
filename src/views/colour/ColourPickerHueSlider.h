#pragma once

#include <QSlider>

namespace quorvane {

// The picker's hue slider, 0 to 360 in steps of 1: a 10-pixel rainbow band with a 14-pixel round
// thumb in the pure hue. A press anywhere on the band moves the thumb there and starts a drag; the
// keys are those of any slider. `valueChanged` comes for the user's moves and for `setValue` alike,
// so the owner blocks signals while it sets the value itself.
class ColourPickerHueSlider : public QSlider {
    Q_OBJECT

public:
    static constexpr int bandHeight = 10;
    static constexpr int thumbDiameter = 14;

    explicit ColourPickerHueSlider(QWidget* parent = nullptr);

    // The thumb's centre, in the widget's coordinates.
    QPointF thumbCentre() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int valueAt(double x) const;

    bool dragging_ = false;
};

} // namespace quorvane
