#pragma once

#include "FirmwareUpdateFailure.h"
#include "FirmwareUpdateProgress.h"
#include "WhileAlive.h"
#include "firmware/FirmwareImage.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace quorvane {

class DeviceChannel;
class DeviceStore;

// One firmware update of the store's connected indicator: upload, install, the wait for its
// restart, the check that it runs the new image, and the confirmation. The store drives one for
// the window; a command-line session drives one directly.
//
// "fw install" is the point of no return. Before it, `cancel` abandons the upload ("fw abort"),
// and the indicator keeps its firmware. After it the indicator restarts into the new image
// whatever happens here: a cancel then only ends the wait for its restart, and an indicator found
// back at the next look is still checked and confirmed.
//
// The store must be connected when `run` starts; the update keeps the store's progress, busy flag
// and error up to date as it goes. The caller keeps the update until `run` ends. The store may be
// destroyed at any point: `run` then ends at its next step with no failure.
class FirmwareUpdate : public QObject {
    Q_OBJECT

public:
    FirmwareUpdate(DeviceStore& store, FirmwareImage image, QObject* parent = nullptr);

    // The whole update; none once the indicator runs the new image (or the store went away).
    QCoro::Task<std::optional<FirmwareUpdateFailure>> run();
    // The update then fails with "update aborted"; see the class comment for what it can undo.
    void cancel();

    const FirmwareImage& image() const { return image_; }
    const FirmwareUpdateProgress& progress() const { return progress_; }
    // True once "fw install" was sent.
    bool pastPointOfNoReturn() const { return pastPointOfNoReturn_; }
    bool cancelled() const { return cancelRequested_; }

Q_SIGNALS:
    void progressed(const FirmwareUpdateProgress& progress);

private:
    // The steps in their order. Each throws the `FirmwareUpdateFailure` that ends the update.
    QCoro::Task<> upload(std::shared_ptr<DeviceChannel> channel);
    QCoro::Task<> transfer(std::shared_ptr<DeviceChannel> channel, int chunkBytes);
    QCoro::Task<> awaitRestart(std::optional<QString> path);
    void verifyRunningImage();
    QCoro::Task<> confirm();

    FirmwareUpdateFailure failure(QString reason, std::optional<QString> keptVersion = std::nullopt) const;
    void report(FirmwareUpdateProgress progress);
    // Ends the update in the store: the overlay goes, the store is free again.
    void release(std::optional<FirmwareUpdateProgress> last);

    // A wait of the update: it ends in `OwnerGone` once the store went away meanwhile.
    template <typename T>
    QCoro::Task<T> step(QCoro::Task<T> task) {
        return whileAlive(store_, std::move(task));
    }

    QPointer<DeviceStore> store_;
    const FirmwareImage image_;
    FirmwareUpdateProgress progress_;
    bool pastPointOfNoReturn_ = false;
    bool cancelRequested_ = false;
};

} // namespace quorvane
