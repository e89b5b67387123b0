#include "FirstFrameReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <chrono>

namespace quorvane::app {
namespace {

// Sees the first paint of any widget; the frame is flushed to the platform in the same pass, so
// the stamp is taken once control is back in the event loop.
class FirstFrameReporter : public QObject {
public:
    FirstFrameReporter(QString path, QCoreApplication& application)
        : QObject(&application)
        , path_(std::move(path)) {
        application.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Ahead of whatever else waits for the first frame.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }

protected:
    void customEvent(QEvent*) override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(std::chrono::nanoseconds(now).count()) + '\n');
        }
        deleteLater();
    }

private:
    QString path_;
};

} // namespace

void reportFirstFrame(QCoreApplication& application) {
    const auto path = qEnvironmentVariable("QUORVANE_FIRST_FRAME_FILE");
    if (!path.isEmpty()) {
        new FirstFrameReporter(path, application);
    }
}

} // namespace quorvane::app
