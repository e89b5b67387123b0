/*
 * An event filter on the application object, which sees an event before its receiver does, tallies
 * paints per receiver, so the application object must exist before a counter is made and outlive
 * it.
 */
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>

namespace quorvane::testing {

// Counts the paint events each object receives while it lives.
class PaintCounter : public QObject {
public:
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    int of(const QObject* painted) const { return counts_.value(painted); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++counts_[receiver];
        }
        // False passes the event on, so counted objects still paint.
        return false;
    }

private:
    QHash<const QObject*, int> counts_;
};

} // namespace quorvane::testing
