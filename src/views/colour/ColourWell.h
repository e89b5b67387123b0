#pragma once

#include "views/level/FlashBlinker.h"

#include <QColor>
#include <QPointer>
#include <QPushButton>

#include <chrono>

class QColorDialog;

namespace quorvane {

// A 34 x 28 swatch that opens the platform's colour picker when pressed. It can blink like the
// flashing dome, for the colour that flashes.
class ColourWell : public QPushButton {
    Q_OBJECT

public:
    static constexpr QSize wellSize{34, 28};
    static constexpr int inset = 2;

    explicit ColourWell(std::chrono::milliseconds flashPhase, QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    bool isBlinking() const { return blinking_; }
    void setBlinking(bool blinking);
    double opacity() const { return blinker_.opacity(); }

Q_SIGNALS:
    // A colour in the picker, as "#RRGGBB" in upper case: each one browsed, so it can be seen at
    // once, and the one finally chosen.
    void picked(const QString& colour);
    // The picker closed; `chosen` is false when it was cancelled.
    void pickerClosed(bool chosen);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void openPicker();
    // The colour inside the frame.
    QRect swatchRect() const;

    FlashBlinker blinker_;
    QColor colour_{Qt::black};
    bool blinking_ = false;
    QPointer<QColorDialog> picker_;
};

} // namespace quorvane
