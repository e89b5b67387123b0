#include "AfterFirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace quorvane {
namespace {

// Holds what waits for the next frame of one window, in the order it was asked for, and watches
// every event only until a widget of that window is painted; the frame is flushed in the same
// pass, so the work runs once control is back in the event loop.
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(QWidget& window)
        : QObject(&window)
        , window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool waiting() const { return !painted_; }
    void add(std::function<void()> then) { work_.push_back(std::move(then)); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            painted_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { runWork(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void runWork() {
        const QPointer<FirstFrameWatch> alive(this);
        // Held here: the work may delete the window, and this with it, while it runs.
        const auto work = std::move(work_);
        for (const auto& then : work) {
            then();
            if (!alive) {
                return;
            }
        }
        deleteLater();
    }

    QWidget& window_;
    std::vector<std::function<void()>> work_;
    bool painted_ = false;
};

} // namespace

void afterFirstFrame(QWidget& window, std::function<void()> then) {
    auto* watch = [&window]() -> FirstFrameWatch* {
        for (auto* child : window.children()) {
            if (auto* existing = dynamic_cast<FirstFrameWatch*>(child); existing && existing->waiting()) {
                return existing;
            }
        }
        return new FirstFrameWatch(window);
    }();
    watch->add(std::move(then));
}

} // namespace quorvane
