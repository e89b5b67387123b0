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
// after `blockInterrupts`). After a Ctrl-C the signal is unblocked again, so the next one ends the
// program at once, unless a receiver of `interrupted` declined it with `acceptAnother`: then the
// next Ctrl-C comes as an event too.
class InterruptWatch : public QObject {
    Q_OBJECT

public:
    explicit InterruptWatch(QObject* parent = nullptr);
    ~InterruptWatch() override;
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool happened() const { return happened_; }
    // Called while `interrupted` is delivered: the program goes on, so the next Ctrl-C must reach
    // it as an event rather than end it.
    void acceptAnother() { another_ = true; }

Q_SIGNALS:
    void interrupted();

private:
    void take();
    void unblock();

    int descriptor_ = -1;
    bool blocked_ = false;
    bool happened_ = false;
    bool another_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace quorvane::cli
