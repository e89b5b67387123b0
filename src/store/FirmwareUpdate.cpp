#include "FirmwareUpdate.h"

#include "DeviceStore.h"
#include "SettingsChangeReason.h"
#include "firmware/FirmwareCommands.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <utility>

namespace quorvane {
namespace {

const auto abortedText = QStringLiteral("update aborted");
const auto noComebackText = QStringLiteral(
    "the device did not come back after rebooting. It restores the previous firmware by itself if the new "
    "one does not start; reconnect once it has.");

// The failure's message in place of the failure; `OwnerGone` goes on through.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        co_return messageOf(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<FirmwareStatus>> readStatus(std::shared_ptr<DeviceChannel> channel,
                                                      std::optional<QString>& failure) {
    try {
        co_return co_await firmwareStatus(std::move(channel));
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace

FirmwareUpdate::FirmwareUpdate(DeviceStore& store, FirmwareImage image, QObject* parent)
    : QObject(parent)
    , store_(&store)
    , image_(std::move(image))
    , progress_{UpdatePhase::Uploading, 0, image_.payload.size()} {}

void FirmwareUpdate::cancel() {
    cancelRequested_ = true;
}

QCoro::Task<std::optional<FirmwareUpdateFailure>> FirmwareUpdate::run() {
    const auto channel = store_ ? store_->channel_ : nullptr;
    if (!channel) {
        co_return failure(QStringLiteral("no device is connected"));
    }
    auto& store = *store_;
    const auto path = store.portPath_;
    store.setBusy(true);
    store.setError(std::nullopt);
    report(progress_);
    if (store.storedConfig_) {
        Q_EMIT store.aboutToChangeSettings(beforeFirmwareReason(image_.version));
    }
    try {
        co_await upload(channel);
        co_await awaitRestart(path);
        verifyRunningImage();
        co_await confirm();
    } catch (const FirmwareUpdateFailure& failed) {
        co_return failed;
    } catch (const OwnerGone&) {
        // Nothing is left to report to.
    }
    co_return std::nullopt;
}

QCoro::Task<> FirmwareUpdate::upload(std::shared_ptr<DeviceChannel> channel) {
    auto& store = *store_;
    // A reported chunk size of 0 cannot cut anything; the indicator's usual size stands in.
    int chunkBytes = store.firmware_ ? static_cast<int>(store.firmware_->chunkBytes) : 1024;
    if (chunkBytes < 1) {
        chunkBytes = 1024;
    }
    auto problem = co_await step(failureOf(transfer(channel, chunkBytes)));
    if (problem && pastPointOfNoReturn_ && store.channel_ != channel) {
        // The indicator took the image and dropped off the link before or while it answered "fw
        // install": it is restarting into the new image, as after an answered install.
        problem.reset();
    }
    if (problem) {
        store.expectingReboot_ = false;
        release(std::nullopt);
        co_await step(store.refreshFirmware());
        throw failure(*problem);
    }
}

QCoro::Task<> FirmwareUpdate::transfer(std::shared_ptr<DeviceChannel> channel, int chunkBytes) {
    const qint64 total = image_.payload.size();
    const QPointer<FirmwareUpdate> self(this);
    const UploadProgress progress = [self, total](qint64 done, qint64) {
        if (!self || !self->store_) {
            return;
        }
        if (self->cancelRequested_) {
            // The upload sends "fw abort" for a failed chunk, so the indicator drops the image.
            throw Error(abortedText);
        }
        self->report(FirmwareUpdateProgress{UpdatePhase::Uploading, done, total});
    };
    co_await step(uploadFirmware(channel, image_, progress, chunkBytes));

    pastPointOfNoReturn_ = true;
    report(FirmwareUpdateProgress{UpdatePhase::Installing, total, total});
    store_->expectingReboot_ = true;
    co_await step(installFirmware(channel));
}

QCoro::Task<> FirmwareUpdate::awaitRestart(std::optional<QString> path) {
    auto& store = *store_;
    report(FirmwareUpdateProgress{UpdatePhase::Reconnecting, 0, 0});
    if (const auto current = std::exchange(store.channel_, nullptr)) {
        current->dispose();
    }
    store.setState(ConnectionState::Disconnected);
    // The indicator is restarting; the link is going anyway.
    co_await step(failureOf(store.transport_->close()));

    const auto timing = store.timing_;
    const auto deadline = std::chrono::steady_clock::now() + timing.reconnectDeadline;
    bool back = false;
    // The indicator restarts into the image whatever happens here: a cancel ends the waiting, not
    // the update, so an indicator found back at the next look is still confirmed.
    while (!back && std::chrono::steady_clock::now() < deadline) {
        co_await step(QCoro::sleepFor(timing.reconnectPause));
        co_await step(store.refreshPorts());
        back = co_await step(store.connect(path));
        if (cancelRequested_) {
            break;
        }
    }
    store.expectingReboot_ = false;
    if (!back) {
        if (!cancelRequested_) {
            // What happened and what to do, in place of the last look's "cannot open".
            store.setError(noComebackText);
        }
        release(std::nullopt);
        throw failure(cancelRequested_ ? abortedText : noComebackText);
    }
}

void FirmwareUpdate::verifyRunningImage() {
    const auto& status = store_->firmware_;
    if (status && status->running.version != image_.version) {
        // Back on its previous image: the new one did not take, and the old one needs no confirming.
        const auto kept = status->running.version;
        release(std::nullopt);
        throw failure(QStringLiteral("the device restarted with its previous firmware v%1").arg(kept), kept);
    }
}

QCoro::Task<> FirmwareUpdate::confirm() {
    auto& store = *store_;
    report(FirmwareUpdateProgress{UpdatePhase::Confirming, 0, 0});
    if (const auto reopened = store.channel_) {
        if (const auto confirmFailure = co_await step(failureOf(confirmFirmware(reopened)))) {
            store.setError(confirmFailure);
        }
        std::optional<QString> readFailure;
        const auto status = co_await step(readStatus(reopened, readFailure));
        if (readFailure) {
            store.setError(readFailure);
        } else {
            store.setFirmware(status);
        }
    } else {
        // Lost again right after coming back: nothing is left to confirm on.
        store.setError(QStringLiteral("device is disconnected"));
    }
    release(FirmwareUpdateProgress{UpdatePhase::Done, 0, 0});
}

FirmwareUpdateFailure FirmwareUpdate::failure(QString reason, std::optional<QString> keptVersion) const {
    return FirmwareUpdateFailure{image_.version, std::move(reason), std::move(keptVersion)};
}

void FirmwareUpdate::report(FirmwareUpdateProgress progress) {
    progress_ = progress;
    store_->setUpdate(progress);
    Q_EMIT progressed(progress_);
}

void FirmwareUpdate::release(std::optional<FirmwareUpdateProgress> last) {
    if (last) {
        report(*last);
    } else {
        store_->setUpdate(std::nullopt);
    }
    store_->setBusy(false);
}

} // namespace quorvane
