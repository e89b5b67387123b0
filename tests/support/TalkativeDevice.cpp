/*
 * Plays a device that can flood its client with output, and otherwise relays lines to and from an
 * optional device behind it. Test calls leave their wishes in requests_ under the mutex and wake
 * the device's thread through an eventfd; run takes them, polls the descriptors and does the
 * reading and writing. Outbox, trigger and flood state are handled by that thread alone and need
 * no lock, while heard_ is shared and does.
 */
#include "TalkativeDevice.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace quorvane::testing {
namespace {

// A flood goes out in writes of about this many bytes.
constexpr qsizetype floodWriteBytes = 64 * 1024;

int openRaw(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (descriptor >= 0) {
        termios settings{};
        ::tcgetattr(descriptor, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(descriptor, TCSANOW, &settings);
    }
    return descriptor;
}

} // namespace

TalkativeDevice::TalkativeDevice(std::optional<QString> behind)
    : hasBehind_(behind.has_value())
    , behind_(behind ? openRaw(*behind) : -1)
    , wakeUp_(::eventfd(0, EFD_CLOEXEC)) {
    if (wakeUp_ < 0) {
        throw std::runtime_error("eventfd failed");
    }
    // A flood must never keep the device's thread from hearing the test.
    const int controller = terminal_.controllerFd();
    ::fcntl(controller, F_SETFL, ::fcntl(controller, F_GETFL) | O_NONBLOCK);
    // Started last, since run uses the wake-up descriptor and the non-blocking controller from its
    // first turn.
    thread_ = std::thread([this] { run(); });
}

TalkativeDevice::~TalkativeDevice() {
    {
        const std::lock_guard lock(mutex_);
        requests_.quit = true;
    }
    wake();
    // The descriptors may be closed only after the join, because the thread polls them until it
    // sees the quit request.
    thread_.join();
    ::close(wakeUp_);
    if (behind_ >= 0) {
        ::close(behind_);
    }
}

void TalkativeDevice::flood(Flood flood) {
    // Set before the thread has taken the request, so a test that looks right after this call
    // already finds the flood under way.
    flooding_ = true;
    {
        const std::lock_guard lock(mutex_);
        requests_.flood = std::move(flood);
    }
    wake();
}

void TalkativeDevice::floodOn(QByteArray command, Flood flood) {
    {
        const std::lock_guard lock(mutex_);
        requests_.trigger.emplace(std::move(command), std::move(flood));
    }
    wake();
}

void TalkativeDevice::stop() {
    {
        const std::lock_guard lock(mutex_);
        requests_.stop = true;
    }
    wake();
}

void TalkativeDevice::say(QByteArray bytes) {
    {
        const std::lock_guard lock(mutex_);
        requests_.say += bytes;
    }
    wake();
}

QList<QByteArray> TalkativeDevice::heard() const {
    const std::lock_guard lock(mutex_);
    return heard_;
}

void TalkativeDevice::wake() {
    ::eventfd_write(wakeUp_, 1);
}

void TalkativeDevice::run() {
    const int client = terminal_.controllerFd();
    std::array<char, 4096> buffer{};
    for (;;) {
        // Room for output is asked about only when there is some; otherwise poll would return at
        // once on every turn and spin.
        const bool hasOutput = !outbox_.isEmpty() || flood_;
        std::array<pollfd, 3> watched{{
            {wakeUp_, POLLIN, 0},
            {client, static_cast<short>(POLLIN | (hasOutput ? POLLOUT : 0)), 0},
            {behind_, POLLIN, 0},
        }};
        if (::poll(watched.data(), behind_ >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("poll failed");
        }
        if ((watched[0].revents & POLLIN) != 0) {
            eventfd_t ignored = 0;
            ::eventfd_read(wakeUp_, &ignored);
            Requests taken;
            {
                const std::lock_guard lock(mutex_);
                // Requests made before the thread wakes are taken together and handled in a fixed
                // order, not in call order: a flood and a stop in one batch send just the flood's
                // ending, followed by whatever say added.
                taken = std::exchange(requests_, {});
            }
            if (taken.quit) {
                return;
            }
            if (taken.trigger) {
                trigger_ = std::move(taken.trigger);
            }
            if (taken.flood) {
                startFlood(std::move(*taken.flood));
            }
            if (taken.stop && flood_) {
                endFlood();
            }
            outbox_ += taken.say;
        }
        if ((watched[1].revents & POLLIN) != 0) {
            const auto count = ::read(client, buffer.data(), buffer.size());
            if (count > 0) {
                takeFromClient(QByteArray(buffer.data(), count));
            }
        }
        if (behind_ >= 0 && (watched[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const auto count = ::read(behind_, buffer.data(), buffer.size());
            // What the device behind sends during a flood is read and dropped, so it neither piles
            // up there nor mixes into the flood.
            if (count > 0 && !flood_) {
                outbox_.append(buffer.data(), count);
            } else if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
                ::close(std::exchange(behind_, -1));
            }
        }
        writeToClient();
    }
}

// A line may arrive in pieces: "ba" and then "ttery\n" are heard as one "battery", because
// clientLine_ keeps the unfinished part between calls.
void TalkativeDevice::takeFromClient(const QByteArray& bytes) {
    for (const char byte : bytes) {
        if (byte != '\n') {
            clientLine_ += byte;
            continue;
        }
        {
            const std::lock_guard lock(mutex_);
            heard_.append(clientLine_);
        }
        // The match is by prefix and the trigger is used up by it; the triggering line is heard
        // but not passed on to the device behind.
        if (trigger_ && clientLine_.startsWith(trigger_->first)) {
            startFlood(std::move(std::exchange(trigger_, std::nullopt)->second));
        } else if (behind_ >= 0 && !flood_) {
            const QByteArray line = clientLine_ + '\n';
            for (qsizetype written = 0; written < line.size();) {
                const auto count =
                    ::write(behind_, line.constData() + written, static_cast<size_t>(line.size() - written));
                if (count < 0 && errno != EINTR) {
                    ::close(std::exchange(behind_, -1));
                    break;
                }
                written += std::max<qsizetype>(count, 0);
            }
        }
        clientLine_.clear();
    }
}

void TalkativeDevice::startFlood(Flood flood) {
    flooding_ = true;
    flood_ = std::move(flood);
    floodOffset_ = 0;
    floodSent_ = 0;
    // An empty pattern would divide by zero below, and a length of zero has nothing to send; both
    // go straight to the ending. A flood without a length runs until stopped.
    if (flood_->pattern.isEmpty() || flood_->bytes == qint64(0)) {
        endFlood();
        return;
    }
    // Repeated once more than fits, so a full-sized write remains from small offsets: a 3-byte
    // pattern gives 21846 repeats, 65538 bytes, and 65536 are left from offset 2.
    floodBlock_ = flood_->pattern.repeated(floodWriteBytes / flood_->pattern.size() + 1);
}

void TalkativeDevice::endFlood() {
    // Must come before the reset, which destroys the ending.
    outbox_ += flood_->ending;
    flood_.reset();
    flooding_ = false;
}

void TalkativeDevice::writeToClient() {
    const int client = terminal_.controllerFd();
    while (!outbox_.isEmpty()) {
        const auto count = ::write(client, outbox_.constData(), static_cast<size_t>(outbox_.size()));
        // A full terminal ends the turn; the bytes stay queued until poll reports room again.
        if (count <= 0) {
            return;
        }
        outbox_.remove(0, count);
    }
    if (!flood_) {
        return;
    }
    // One write a turn, so that the test and the client are heard while the flood goes on.
    qint64 length = floodBlock_.size() - floodOffset_;
    if (flood_->bytes) {
        length = std::min(length, *flood_->bytes - floodSent_);
    }
    const auto count = ::write(client, floodBlock_.constData() + floodOffset_, static_cast<size_t>(length));
    if (count <= 0) {
        return;
    }
    // Keeps the pattern unbroken across partial writes: after 4096 bytes of a 3-byte pattern from
    // offset 0, the next write starts at offset 1.
    floodOffset_ = (floodOffset_ + count) % flood_->pattern.size();
    floodSent_ += count;
    flooded_ += count;
    if (flood_->bytes && floodSent_ == *flood_->bytes) {
        endFlood();
        // Sends the ending in the same turn; with the flood reset, this inner call goes no deeper.
        writeToClient();
    }
}

} // namespace quorvane::testing
