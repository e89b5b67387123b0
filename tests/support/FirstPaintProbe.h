#pragma once

// Notes what a probe answers at the first paint of a window; for tests that link Qt Widgets.

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvane::testing {

// Notes what `probe` answers when the first widget of `window` is painted.
template <typename Answer>
class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe(const QWidget& window, std::function<Answer()> probe)
        : window_(window)
        , probe_(std::move(probe)) {
        qApp->installEventFilter(this);
    }

    std::optional<Answer> atFirstPaint;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!atFirstPaint && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            atFirstPaint = probe_();
        }
        return false;
    }

private:
    const QWidget& window_;
    std::function<Answer()> probe_;
};

} // namespace quorvane::testing
