#include "AppUpdateState.h"

#include "AppUpdateCheck.h"
#include "device/Error.h"

#include <QtGlobal>

#include <exception>
#include <utility>

namespace quorvane {
namespace {

// Runs one installation and tells whether it went through; never throws. The operation is held
// by value here, so it outlives a dismissal that drops the offer meanwhile.
QCoro::Task<bool> attemptInstall(std::function<QCoro::Task<>()> install) {
    try {
        if (!install) {
            throw Error(QStringLiteral("no installer"));
        }
        co_await install();
        co_return true;
    } catch (...) {
        qWarning("app update install failed: %s", qUtf8Printable(messageOf(std::current_exception())));
    }
    co_return false;
}

} // namespace

AppUpdateState::AppUpdateState(std::shared_ptr<AppUpdateSource> source, QObject* parent)
    : QObject(parent)
    , source_(std::move(source)) {
}

void AppUpdateState::checkOnce() {
    if (checkStarted_) {
        return;
    }
    checkStarted_ = true;
    auto answer = checkAppUpdate(source_);
    QCoro::connect(std::move(answer), this, [this](std::optional<PendingAppUpdate> found) {
        pending_ = std::move(found);
        Q_EMIT changed();
    });
}

void AppUpdateState::install(bool blocked) {
    if (!pending_ || state_ == InstallState::Installing || blocked) {
        return;
    }
    state_ = InstallState::Installing;
    Q_EMIT changed();
    auto attempt = attemptInstall(pending_->install);
    QCoro::connect(std::move(attempt), this, [this](bool installed) {
        // A dismissal meanwhile already ended the offer: its failure has nothing left to show.
        if (!installed && state_ == InstallState::Installing) {
            state_ = InstallState::Failed;
            Q_EMIT changed();
        }
    });
}

void AppUpdateState::dismiss() {
    pending_.reset();
    state_ = InstallState::Idle;
    Q_EMIT changed();
}

} // namespace quorvane
