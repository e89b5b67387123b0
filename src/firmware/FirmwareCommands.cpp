/*
 * Turns the firmware operations into command lines for the channel and judges the replies. The
 * status query reads its reply through `firmwareStatusOfReply`; the other commands pass theirs to
 * `fwCheck`, which throws on an error or a refusal, except "fw abort", whose answer is ignored. An
 * upload sends begin, data and end in that order, each only after the reply before it was
 * accepted.
 */
#include "FirmwareCommands.h"

#include "device/DeviceChannel.h"
#include "device/Error.h"
#include "device/ReplyGrammar.h"

#include <exception>
#include <optional>

namespace quorvane {

std::optional<FirmwareStatus> firmwareStatusOfReply(const QStringList& lines) {
    if (const auto message = findFirmwareError(lines)) {
        throw Error(*message);
    }
    auto status = parseFirmwareStatus(lines);
    if (status && isWholeFirmwareStatus(lines)) {
        return status;
    }
    // A partial status next to a rejection phrase does not count as a refusal and throws below.
    if (!status && isRejection(lines)) {
        return std::nullopt;
    }
    throw Error(QStringLiteral("incomplete firmware status reply"));
}

QCoro::Task<std::optional<FirmwareStatus>> firmwareStatus(std::shared_ptr<DeviceChannel> channel) {
    const auto timeout = channel->timing().firmwareInfo;
    const auto lines = co_await channel->send(QStringLiteral("fw info"), timeout);
    co_return firmwareStatusOfReply(lines);
}

void fwCheck(const QStringList& lines) {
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
    const qint64 total = image.payload.size();
    // Each line is made while the indicator works on the one before, not all of them before the
    // first goes out: encoding a chunk takes a good part of the time the indicator takes for it.
    struct DataLine {
        QString text;
        qint64 offsetAfter = 0;
    };
    // With 2500 bytes in chunks of 1024 the lines start at 0, 1024 and 2048; offset 2500 gives
    // none and ends the loop. An empty payload gives none at once.
    const auto dataLineAt = [&](qint64 offset) -> std::optional<DataLine> {
        if (offset >= total) {
            return std::nullopt;
        }
        const auto chunk = firmwareChunkAt(image.payload, offset, chunkBytes);
        return DataLine{QStringLiteral("fw data %1 %2").arg(chunk.base64, chunk.crcHex), chunk.offsetAfter};
    };

    // A QCoro task starts when it is called, so the first chunk is encoded before this reply is
    // awaited.
    auto begun = channel->send(QStringLiteral("fw begin ") + image.headerBase64, timing.firmwareBegin);
    auto next = dataLineAt(0);
    // Outside the `try`: a refused begin throws without "fw abort".
    fwCheck(co_await begun);

    std::exception_ptr failure;
    try {
        while (next) {
            auto accepted = channel->send(std::move(next->text), timing.firmwareData);
            // Copied before `next` is replaced, since `progress` needs it afterwards.
            const qint64 offsetAfter = next->offsetAfter;
            next = dataLineAt(offsetAfter);
            fwCheck(co_await accepted);
            if (progress) {
                progress(offsetAfter, total);
            }
        }
    } catch (...) {
        // A catch block may not contain `co_await`, so the failure, also one thrown by `progress`,
        // is kept until after the abort.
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
