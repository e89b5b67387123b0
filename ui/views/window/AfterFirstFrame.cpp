#include "AfterFirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace quorvane {
namespace {

// Watches every event only until the first paint of a widget in the window; the frame is flushed
// in the same pass, so `then` runs once control is back in the event loop.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget& window, std::function<void()> then)
        : QObject(&window)
        , window_(window)
        , then_(std::move(then)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    then_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> then_;
};

} // namespace

void afterFirstFrame(QWidget& window, std::function<void()> then) {
    new FirstFrameWatch(window, std::move(then));
}

} // namespace quorvane
