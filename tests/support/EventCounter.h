/*
 * A filter on the application object sees events before their receivers do and tallies those of
 * the chosen type by receiver.
 */
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QObject>

namespace quorvane::testing {

// Counts the events of one type that each object receives while the counter lives.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type)
        : type_(type) {
        // The application object must already exist here and still exist in the destructor.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    // An object with no counted event gives 0 and gains no entry, so `receivers` doesn't list it.
    int of(const QObject* receiver) const { return counts_.value(receiver); }
    QList<const QObject*> receivers() const { return counts_.keys(); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == type_) {
            ++counts_[receiver];
        }
        // False lets the event go on to its receiver; true would swallow it.
        return false;
    }

private:
    const QEvent::Type type_;
    // Keys are only compared as addresses, so entries outlast their objects.
    QHash<const QObject*, int> counts_;
};

} // namespace quorvane::testing
