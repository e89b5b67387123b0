#pragma once

#include "FirmwareImage.h"
#include "FirmwareStatus.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class DeviceChannel;

// The firmware commands of the indicator's command line, sent through the channel's queue with
// the time-outs of its timing. The link layer knows nothing of firmware, so these live here as
// free functions. Each task shares the channel until it ends, so the store may drop its own
// reference (a lost link, a disconnect) while a command is still waiting; the task then fails
// with the channel's disconnection error instead of touching a destroyed channel.

// What a reply to "fw info" says. A whole status (`isWholeFirmwareStatus`: the boot line, which
// says whether the indicator can be updated at all, the running image, and no damaged firmware
// line) gives that status; a refusal without any firmware line, from a firmware older than the
// update system, gives none. Any other reply says nothing of the firmware and throws: an "fw error" line's
// message, or "incomplete firmware status reply" for a reply cut short or not an answer to "fw info" at all
// (the late prompt of a timed-out request can end this one before the indicator has answered).
std::optional<FirmwareStatus> firmwareStatusOfReply(const QStringList& lines);

// "fw info": `firmwareStatusOfReply` of the reply. Fails as the channel fails too.
QCoro::Task<std::optional<FirmwareStatus>> firmwareStatus(std::shared_ptr<DeviceChannel> channel);

// Throws the message of an error line, or else the reply joined by blanks when it holds a
// rejection phrase; any other reply, empty included, is accepted.
void fwCheck(const QStringList& lines);

// Bytes of the payload accepted so far, and the payload length.
using UploadProgress = std::function<void(qint64 done, qint64 total)>;

// "fw begin", one "fw data" per chunk of `chunkBytes` (below 1: 1024), "fw end". A failed chunk
// is followed by "fw abort", whose outcome is ignored, and its failure is thrown; no further
// chunk is sent. `progress` runs after each accepted chunk.
QCoro::Task<> uploadFirmware(std::shared_ptr<DeviceChannel> channel, FirmwareImage image,
                             UploadProgress progress = {}, int chunkBytes = 1024);

// "fw install". The indicator answers completely before it restarts.
QCoro::Task<> installFirmware(std::shared_ptr<DeviceChannel> channel);

// "fw confirm": keeps the firmware on trial.
QCoro::Task<> confirmFirmware(std::shared_ptr<DeviceChannel> channel);

} // namespace quorvane
