#pragma once

#include <QObject>

class QWidget;

namespace quorvane {

// Inside `window`, a slider, a number box, a drop-down list or a list takes the mouse wheel only
// once it has the focus; otherwise the wheel scrolls the page. Scrolling a long window past a
// slider must never change a setting.
class WheelNeedsFocus : public QObject {
    Q_OBJECT

public:
    // Watches every widget of `window` (the application's events, as controls come and go), and
    // goes with `window`.
    explicit WheelNeedsFocus(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
};

} // namespace quorvane
