/*
 * Plays the far end of a link without any hardware. A written text is recorded first, then fails,
 * is answered at once or is parked, depending on what the test has set. An answer comes from the
 * script or else the responder, and reaches the data listeners through a zero timer. Parked writes
 * are coroutines suspended on a shared HeldWrite, which completeHeldWrites marks done and resumes.
 */
#include "ScriptedTransport.h"

#include "device/Error.h"

#include <QTimer>

namespace quorvane::testing {

// Suspends a held write until the test completes it.
class ScriptedTransport::HeldWriteAwaiter {
public:
    explicit HeldWriteAwaiter(std::shared_ptr<HeldWrite> held)
        : held_(std::move(held)) {}

    // A write already completed does not suspend at all, so it needs no resume.
    bool await_ready() const noexcept { return held_->done; }
    void await_suspend(std::coroutine_handle<> waiter) { held_->waiter = waiter; }
    void await_resume() const noexcept {}

private:
    // Shared with the list of held writes, so the state outlives the transport for a coroutine
    // that resumes late.
    std::shared_ptr<HeldWrite> held_;
};

ScriptedTransport::~ScriptedTransport() {
    completeHeldWrites(QStringLiteral("transport destroyed"));
}

QCoro::Task<QList<PortInfo>> ScriptedTransport::listPorts() {
    co_return QList<PortInfo>(ports_); // a copy: QCoro moves out of what it returns
}

QCoro::Task<PortInfo> ScriptedTransport::open(std::optional<QString> path) {
    if (openFailure_) {
        throw Error(*openFailure_, openFailureKind_);
    }
    // Opening without a path stores an empty string, which still counts as open; only close resets
    // it to none.
    openedPath_ = path.value_or(QString());
    co_return PortInfo{*openedPath_, *openedPath_, false, std::nullopt, std::nullopt, std::nullopt};
}

QCoro::Task<> ScriptedTransport::close() {
    ++closeCount_;
    openedPath_.reset();
    co_return;
}

QCoro::Task<> ScriptedTransport::write(QString text) {
    // Recorded before the failure check, so a failed write shows up in the list too.
    written_.append(text);
    if (writeFailure_) {
        throw Error(*writeFailure_);
    }
    if (!holdWrites_) {
        respondTo(text);
        co_return;
    }
    auto held = std::make_shared<HeldWrite>();
    heldWrites_.emplace_back(held, text);
    co_await HeldWriteAwaiter(held);
    // The transport may be gone by now: only the frame's own state is used from here.
    if (held->failure) {
        throw Error(*held->failure);
    }
}

void ScriptedTransport::completeHeldWrites(std::optional<QString> failure) {
    // The list is emptied first because a resumed caller may write again at once; that new write
    // is held for the next call and does not disturb this loop.
    const auto completing = std::exchange(heldWrites_, {});
    for (const auto& [held, text] : completing) {
        held->failure = failure;
        held->done = true;
        if (!failure) {
            respondTo(text);
        }
        if (held->waiter) {
            std::exchange(held->waiter, {}).resume();
        }
    }
}

void ScriptedTransport::deliver(const QString& piece) {
    data_.emit(piece);
}

void ScriptedTransport::signalClosed(const QString& reason) {
    closed_.emit(reason);
}

QString ScriptedTransport::reply(const QString& command, const QStringList& lines) {
    QString text = command + QStringLiteral("\r\n");
    for (const auto& line : lines) {
        text += line + QStringLiteral("\r\n");
    }
    return text + QStringLiteral("> ");
}

void ScriptedTransport::answer(const QString& command, const QStringList& lines) {
    script_.insert(command, reply(command, lines));
}

void ScriptedTransport::answerRaw(const QString& command, const QString& text) {
    script_.insert(command, text);
}

void ScriptedTransport::respondTo(const QString& text) {
    const QString command = text.endsWith(u'\n') ? text.chopped(1) : text;
    std::optional<QString> answer;
    // The script wins over the responder, even when its text is empty.
    if (const auto scripted = script_.constFind(command); scripted != script_.cend()) {
        answer = *scripted;
    } else if (responder_) {
        answer = responder_(command);
    }
    if (answer) {
        QTimer::singleShot(0, &answers_, [this, text = *answer] { deliver(text); });
    }
}

} // namespace quorvane::testing
