#pragma once

#include <QWidget>

namespace quorvane {

// The saturation and value field of the colour picker: white at the left to the pure hue at the
// right, darkening to black at the bottom, with a ring on the current colour. The ring may sit on
// an edge, so the widget reaches `ringOverflow` pixels beyond the field on every side. A press
// takes the pointer and each move with the button held picks again; the arrow keys step by 1 %
// (10 % with Shift), Home/End jump to the edges.
class ColourPickerField : public QWidget {
    Q_OBJECT

public:
    static constexpr int fieldWidth = 220;
    static constexpr int fieldHeight = 130;
    static constexpr int ringDiameter = 14;
    static constexpr int ringOverflow = ringDiameter / 2;

    explicit ColourPickerField(QWidget* parent = nullptr);

    double hue() const { return hue_; }
    double saturation() const { return saturation_; }
    double value() const { return value_; }
    // Redraws with these values; emits nothing.
    void setColour(double hue, double saturation, double value);
    // The field itself, in the widget's coordinates.
    QRect fieldRect() const;
    // Where the ring's centre is drawn.
    QPointF ringCentre() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // Each pick by the user; the hue stays.
    void picked(double saturation, double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void pickAt(QPointF point);
    void pick(double saturation, double value);

    double hue_ = 0;
    double saturation_ = 0;
    double value_ = 1;
    bool dragging_ = false;
};

} // namespace quorvane
