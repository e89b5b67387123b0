/*
 * Turns Ctrl-C into an event by keeping SIGINT blocked and reading it from a signal descriptor.
 * The notifier wakes `take`, which emits `interrupted` and then either goes on listening or lifts
 * the block. `blocked_` makes sure the block is lifted once at most.
 */
#include "InterruptWatch.h"

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace quorvane::cli {
namespace {

sigset_t interruptSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void blockInterrupts() {
    const auto set = interruptSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

InterruptWatch::InterruptWatch(QObject* parent)
    : QObject(parent) {
    const auto set = interruptSet();
    blocked_ = pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
    descriptor_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor_ < 0) {
        // Without the descriptor Ctrl-C keeps its default: the program ends at once.
        unblock();
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, &InterruptWatch::take);
}

InterruptWatch::~InterruptWatch() {
    // The notifier goes first, as it must not watch a closed descriptor.
    notifier_.reset();
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    unblock();
}

void InterruptWatch::take() {
    signalfd_siginfo info{};
    // Reads until nothing is left; a remaining record would wake the notifier again.
    while (::read(descriptor_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    happened_ = true;
    // Cleared before the emit, because a directly connected receiver calls `acceptAnother` during
    // it and the answer is tested right after.
    another_ = false;
    Q_EMIT interrupted();
    if (another_) {
        return;
    }
    notifier_->setEnabled(false);
    unblock();
}

void InterruptWatch::unblock() {
    if (blocked_) {
        const auto set = interruptSet();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        blocked_ = false;
    }
}

} // namespace quorvane::cli
