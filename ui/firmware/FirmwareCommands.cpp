/*
 * Carries out the firmware commands over a device channel: each coroutine sends a line, waits with
 * the timeout meant for that command, and turns an unwelcome reply into an Error. An upload runs
 * begin, data chunks and end in that order, while install and confirm are separate steps for the
 * caller.
 */
#include "FirmwareCommands.h"

#include "DeviceChannel.h"
#include "Error.h"
#include "ReplyGrammar.h"

#include <exception>

namespace quorvane {

std::optional<FirmwareStatus> firmwareStatusOfReply(const QStringList& lines) {
    if (const auto message = findFirmwareError(lines)) {
        throw Error(*message);
    }
    auto status = parseFirmwareStatus(lines);
    // A status counts only together with a boot line; a status without one falls through to the
    // "incomplete" error. A rejection without a status gives an empty result, not an error.
    if (status && hasBootLine(lines)) {
        return status;
    }
    if (!status && isRejection(lines)) {
        return std::nullopt;
    }
    throw Error(QStringLiteral("incomplete firmware status reply"));
}

// The channel is held by value, so it stays alive while the coroutine is suspended.
QCoro::Task<std::optional<FirmwareStatus>> firmwareStatus(std::shared_ptr<DeviceChannel> channel) {
    const auto timeout = channel->timing().firmwareInfo;
    const auto lines = co_await channel->send(QStringLiteral("fw info"), timeout);
    co_return firmwareStatusOfReply(lines);
}

void fwCheck(const QStringList& lines) {
    // Checked before the plain rejection because it supplies a specific message.
    if (const auto message = findFirmwareError(lines)) {
        throw Error(*message);
    }
    if (isRejection(lines)) {
        throw Error(lines.join(QLatin1Char(' ')));
    }
}

QCoro::Task<> uploadFirmware(std::shared_ptr<DeviceChannel> channel, FirmwareImage image,
                             UploadProgress progress, int chunkBytes) {
    const DeviceChannelTiming timing = channel->timing();
    fwCheck(co_await channel->send(QStringLiteral("fw begin ") + image.headerBase64, timing.firmwareBegin));

    const auto chunks = chunkFirmware(image.payload, chunkBytes);
    const qint64 total = image.payload.size();
    // C++ forbids co_await inside a catch block, so the failure is kept here and the abort is sent
    // after the block ends. An exception from `progress` takes the same path.
    std::exception_ptr failure;
    try {
        for (const auto& chunk : chunks) {
            fwCheck(co_await channel->send(QStringLiteral("fw data %1 %2").arg(chunk.base64, chunk.crcHex),
                                           timing.firmwareData));
            if (progress) {
                progress(chunk.offsetAfter, total);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Lets the indicator drop the partial image. Its answer changes nothing, and on a lost
        // link it fails at once.
        try {
            co_await channel->send(QStringLiteral("fw abort"), timing.firmwareAbort);
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }

    // Reached only when the whole payload was accepted; a failure here or at "fw begin" sends no
    // abort.
    fwCheck(co_await channel->send(QStringLiteral("fw end"), timing.firmwareEnd));
}

QCoro::Task<> installFirmware(std::shared_ptr<DeviceChannel> channel) {
    const auto timeout = channel->timing().firmwareInstall;
    fwCheck(co_await channel->send(QStringLiteral("fw install"), timeout));
}

QCoro::Task<> confirmFirmware(std::shared_ptr<DeviceChannel> channel) {
    const auto timeout = channel->timing().firmwareConfirm;
    fwCheck(co_await channel->send(QStringLiteral("fw confirm"), timeout));
}

} // namespace quorvane
