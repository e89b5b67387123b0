#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace quorvane::cli {

// Blocks SIGINT on the calling thread and on every thread it starts from now on; call it first
// thing, before anything (the application object included) may start a thread.
void blockInterrupts();

// Ctrl-C as an event of the event loop. SIGINT is blocked and read from a signal descriptor, so no
// handler runs inside the signal and nothing but the loop sees it (threads must have been started
// after `blockInterrupts`). After the first Ctrl-C the signal is unblocked again, so a second one
// ends the program at once.
class InterruptWatch : public QObject {
    Q_OBJECT

public:
    explicit InterruptWatch(QObject* parent = nullptr);
    ~InterruptWatch() override;
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool happened() const { return happened_; }

Q_SIGNALS:
    void interrupted();

private:
    void take();
    void unblock();

    int descriptor_ = -1;
    bool blocked_ = false;
    bool happened_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace quorvane::cli
