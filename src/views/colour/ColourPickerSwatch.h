#pragma once

#include <QColor>
#include <QWidget>

namespace quorvane {

// A 28-pixel square of the picker's colour inside a line border.
class ColourPickerSwatch : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 28;

    explicit ColourPickerSwatch(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_ = Qt::white;
};

} // namespace quorvane
