#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QSlider;

namespace quorvane {

class ValueBox;

// A labelled slider over decimal values: the label (with a warning-coloured " •" while dirty) and
// a ValueBox on one line, the slider below, an optional hint under it. The box shows the readout
// when one is given, else the value with as many decimals as the step needs, in the widget's
// locale (set the window's locale to the catalogue's `numberLocale`). Setters never rebuild the
// widgets, so focus and a drag in progress survive a redraw.
class SliderField : public QWidget {
    Q_OBJECT

public:
    explicit SliderField(QWidget* parent = nullptr);

    QString label() const;
    void setLabel(const QString& label);
    double value() const { return value_; }
    // Moves the slider without emitting valueChanged.
    void setValue(double value);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double step() const { return step_; }
    void setRange(double minimum, double maximum, double step);
    void setUnit(const std::optional<QString>& unit);
    void setReadout(const std::optional<QString>& readout);
    void setHint(const std::optional<QString>& hint);
    // The tooltip belongs to the slider itself.
    void setSliderToolTip(const QString& toolTip);
    bool isDirty() const { return dirty_; }
    void setDirty(bool dirty);

    QSlider* slider() const { return slider_; }
    ValueBox* valueBox() const { return valueBox_; }

Q_SIGNALS:
    // Each move by the user, by mouse or keyboard, as a value on the step grid.
    void valueChanged(double value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void nameForTools();
    void placeSlider();
    void showValue();
    double valueAt(int position) const;

    QLabel* label_;
    QLabel* dirtyMark_;
    ValueBox* valueBox_;
    QSlider* slider_;
    QLabel* hint_;
    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 100;
    double step_ = 1;
    std::optional<QString> readout_;
    bool dirty_ = false;
    bool placing_ = false;
};

} // namespace quorvane
