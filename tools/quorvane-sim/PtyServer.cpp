#include "PtyServer.h"

#include "device/Error.h"
#include "simulator/SimulatedIndicator.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace quorvane {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

constexpr std::chrono::milliseconds replyReadPause{150};
const auto prompt = QStringLiteral("> ");

void setFlags(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

constexpr char garbageBytes[] = "\xff\xfe\x00\x80\xc3(\x1b[2J\x07\x7f#%~\xed\xa0\x80";

} // namespace

const QByteArray PtyServer::garbage(garbageBytes, sizeof garbageBytes - 1);

PtyServer::PtyServer(QString linkPath, SimulatedIndicator& indicator, Timing timing, QObject* parent)
    : QObject(parent)
    , linkPath_(std::move(linkPath))
    , indicator_(indicator)
    , timing_(timing) {
    clientPoll_.setInterval(timing_.clientPoll);
    connect(&clientPoll_, &QTimer::timeout, this, &PtyServer::lookForClient);
    comeback_.setSingleShot(true);
    connect(&comeback_, &QTimer::timeout, this, &PtyServer::comeBack);
    outputPause_.setSingleShot(true);
    connect(&outputPause_, &QTimer::timeout, this, [this] {
        if (!outbox_.empty()) {
            outbox_.front().pauseBefore = std::chrono::milliseconds(0);
        }
        flushOutput();
    });
    subscriptions_.push_back(indicator_.onOutput([this](const QString& text) { fromIndicator(text); }));
    subscriptions_.push_back(indicator_.onDropped([this](const QString& reason) { dropTerminal(reason); }));
}

PtyServer::~PtyServer() {
    for (const auto& remove : subscriptions_) {
        remove();
    }
    if (clientPresent_) {
        indicator_.close();
    }
    closeTerminal();
    removeLink();
}

void PtyServer::start() {
    const QFileInfo existing(linkPath_);
    if (existing.exists() && !existing.isSymLink()) {
        throw Error(QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath_));
    }
    serveTerminal();
}

void PtyServer::unplugAt(UnplugRule rule) {
    unplugCounter_.emplace(rule.target);
    unplugRule_ = std::move(rule);
}

void PtyServer::garbleReplyTo(CommandMatch target) {
    garbled_.emplace_back(std::move(target));
}

void PtyServer::muteReplyTo(CommandMatch target) {
    muted_.emplace_back(std::move(target));
}

void PtyServer::ignoreIds(int count) {
    ignoredIds_ = count;
}

void PtyServer::say(UnsolicitedLine line) {
    if (line.after) {
        linesAfter_.emplace_back(CommandCounter(*line.after), line.text);
    } else {
        bootLines_.push_back(std::move(line));
    }
}

void PtyServer::splitPrompt(std::chrono::milliseconds pause) {
    promptPause_ = pause;
}

void PtyServer::serveTerminal() {
    int device = -1;
    std::array<char, 256> name{};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&controller_, &device, name.data(), &raw, nullptr) != 0) {
        throw Error(QStringLiteral("cannot create a pseudo-terminal: %1").arg(systemError(errno)));
    }
    setFlags(controller_);
    devicePath_ = QString::fromLocal8Bit(name.data());
    try {
        pointLinkAt(devicePath_);
    } catch (...) {
        ::close(device);
        closeTerminal();
        throw;
    }
    // Without our own handle on the device side, the controller sees a hang-up exactly while no
    // client holds the terminal.
    ::close(device);

    readable_ = std::make_unique<QSocketNotifier>(controller_, QSocketNotifier::Read);
    readable_->setEnabled(false);
    connect(readable_.get(), &QSocketNotifier::activated, this, &PtyServer::readFromClient);
    writable_ = std::make_unique<QSocketNotifier>(controller_, QSocketNotifier::Write);
    writable_->setEnabled(false);
    connect(writable_.get(), &QSocketNotifier::activated, this, &PtyServer::flushOutput);
    clientPoll_.start();
    Q_EMIT serving();
}

void PtyServer::comeBack() {
    try {
        serveTerminal();
        Q_EMIT note(QStringLiteral("serving again"));
    } catch (const Error& error) {
        Q_EMIT failed(error.message());
    }
}

void PtyServer::lookForClient() {
    pollfd watched{controller_, POLLIN, 0};
    if (::poll(&watched, 1, 0) < 0 || (watched.revents & POLLHUP)) {
        return;
    }
    clientArrived();
}

void PtyServer::clientArrived() {
    clientPoll_.stop();
    clientPresent_ = true;
    ++linkGeneration_;
    decoder_.resetState();
    outbox_.clear();
    clientLine_.clear();
    linesPassed_ = 0;
    promptsSeen_ = 0;
    idsThisStart_ = 0;
    plans_.clear();
    Q_EMIT note(QStringLiteral("client connected"));
    indicator_.open(QStringLiteral("MOCK0"));
    for (const auto& line : bootLines_) {
        QTimer::singleShot(*line.at, this, [this, generation = linkGeneration_, text = line.text] {
            if (generation == linkGeneration_ && clientPresent_) {
                send((text + QStringLiteral("\r\n")).toUtf8());
                Q_EMIT note(QStringLiteral("said \"%1\"").arg(text));
            }
        });
    }
    readable_->setEnabled(true);
    // Whatever the client wrote before we noticed it is already waiting.
    readFromClient();
}

void PtyServer::readFromClient() {
    std::array<char, 4096> buffer{};
    while (clientPresent_) {
        const auto count = ::read(controller_, buffer.data(), buffer.size());
        if (count > 0) {
            takeFromClient(decoder_(QByteArrayView(buffer.data(), count)));
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // End of file or EIO: the last client closed the terminal.
        clientLeft();
        return;
    }
}

void PtyServer::takeFromClient(const QString& text) {
    if (unplugAfterReply_) {
        // The indicator is on its way out; what follows is lost with the cable.
        return;
    }
    QString passed;
    for (const QChar character : text) {
        if (character != u'\n' && character != u'\r') {
            clientLine_ += character;
            passed += character;
            continue;
        }
        const QString line = std::exchange(clientLine_, QString());
        const bool unplugHere = unplugCounter_ && unplugCounter_->fires(line);
        if (unplugHere && unplugRule_->when == UnplugRule::When::On) {
            indicator_.write(passed);
            unplug();
            return;
        }
        auto plan = planFor(line);
        plan.unplugAfter = unplugHere;
        passed += character;
        // The indicator answers every line end, an empty line too, with one prompt.
        ++linesPassed_;
        if (plan.garble || plan.mute || plan.unplugAfter || !plan.sayAfter.isEmpty()) {
            plans_[linesPassed_] = plan;
        }
        if (unplugHere) {
            unplugAfterReply_ = true;
            break;
        }
    }
    indicator_.write(passed);
}

PtyServer::ResponsePlan PtyServer::planFor(const QString& line) {
    ResponsePlan plan;
    for (auto& counter : garbled_) {
        plan.garble = counter.fires(line) || plan.garble;
    }
    for (auto& counter : muted_) {
        plan.mute = counter.fires(line) || plan.mute;
    }
    if (CommandMatch{QStringLiteral("id"), 1}.names(line) && ++idsThisStart_ <= ignoredIds_) {
        plan.mute = true;
    }
    for (auto& [counter, text] : linesAfter_) {
        if (counter.fires(line)) {
            plan.sayAfter.append(text);
        }
    }
    if (plan.garble) {
        Q_EMIT note(QStringLiteral("garbling the reply to \"%1\"").arg(line.simplified()));
    } else if (plan.mute) {
        Q_EMIT note(QStringLiteral("leaving \"%1\" unanswered").arg(line.simplified()));
    }
    return plan;
}

void PtyServer::unplug() {
    unplugRule_.reset();
    unplugCounter_.reset();
    unplugAfterReply_ = false;
    unplugOnceWritten_ = false;
    unplugScheduled_ = false;
    // The cable takes the power with it: a restart the indicator had scheduled never happens.
    indicator_.unplug();
    dropTerminal(QStringLiteral("unplugged"));
}

void PtyServer::clientLeft() {
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    outputPause_.stop();
    outbox_.clear();
    clientPresent_ = false;
    ++linkGeneration_;
    indicator_.close();
    Q_EMIT note(QStringLiteral("client disconnected"));
    clientPoll_.start();
    if (unplugAfterReply_ && !unplugScheduled_) {
        // The reply the cable was waiting for can no longer go out.
        unplugScheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            if (unplugAfterReply_) {
                unplug();
            }
        });
    }
}

void PtyServer::fromIndicator(const QString& text) {
    if (!clientPresent_ || controller_ < 0) {
        return;
    }
    const bool isPrompt = text == prompt;
    const auto planned = plans_.find(promptsSeen_ + 1);
    const auto* plan = planned == plans_.end() ? nullptr : &planned->second;
    if (plan && (plan->garble || plan->mute)) {
        // The whole response is replaced: echo, reply and, for a muted one, the prompt.
        if (isPrompt && plan->garble) {
            send(garbage + "\r\n");
            sendPrompt();
        }
    } else if (isPrompt) {
        sendPrompt();
    } else {
        send(text.toUtf8());
    }
    if (!isPrompt) {
        return;
    }
    ++promptsSeen_;
    if (!plan) {
        return;
    }
    for (const auto& line : plan->sayAfter) {
        send((line + QStringLiteral("\r\n")).toUtf8());
        Q_EMIT note(QStringLiteral("said \"%1\"").arg(line));
    }
    if (plan->unplugAfter) {
        unplugOnceWritten_ = true;
        outputWritten();
    }
    plans_.erase(planned);
}

void PtyServer::send(const QByteArray& bytes) {
    if (!clientPresent_ || controller_ < 0 || bytes.isEmpty()) {
        return;
    }
    outbox_.push_back(Piece{bytes});
    flushOutput();
}

void PtyServer::sendPrompt() {
    if (promptPause_ <= std::chrono::milliseconds(0)) {
        send(prompt.toUtf8());
        return;
    }
    if (!clientPresent_ || controller_ < 0) {
        return;
    }
    outbox_.push_back(Piece{QByteArray(">")});
    outbox_.push_back(Piece{QByteArray(" "), promptPause_});
    flushOutput();
}

void PtyServer::flushOutput() {
    while (!outbox_.empty() && controller_ >= 0) {
        auto& piece = outbox_.front();
        if (piece.pauseBefore > std::chrono::milliseconds(0)) {
            if (!outputPause_.isActive()) {
                outputPause_.start(piece.pauseBefore);
            }
            if (writable_) {
                writable_->setEnabled(false);
            }
            return;
        }
        const auto count =
            ::write(controller_, piece.bytes.constData(), static_cast<size_t>(piece.bytes.size()));
        if (count > 0) {
            piece.bytes.remove(0, count);
            if (piece.bytes.isEmpty()) {
                outbox_.pop_front();
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The client is not reading; go on once the terminal takes more.
            writable_->setEnabled(true);
            return;
        }
        // The terminal is gone; the read side notices and ends the link.
        outbox_.clear();
    }
    if (writable_) {
        writable_->setEnabled(false);
    }
    outputWritten();
}

void PtyServer::outputWritten() {
    if (!unplugOnceWritten_ || !outbox_.empty()) {
        return;
    }
    unplugOnceWritten_ = false;
    if (std::exchange(unplugScheduled_, true)) {
        return;
    }
    // Long enough for the client to read the reply off the terminal before it hangs up. The cable
    // goes whatever the client does meanwhile: closing its port does not put the cable back.
    QTimer::singleShot(replyReadPause, this, [this] {
        if (unplugAfterReply_) {
            unplug();
        }
    });
}

void PtyServer::dropTerminal(const QString& reason) {
    Q_EMIT note(QStringLiteral("link dropped: %1").arg(reason));
    // Nothing answers on the path while the indicator restarts; a stale link could lead a client
    // to whatever terminal reuses the old number. It goes first, so that a client that sees the
    // hang-up no longer finds the path.
    removeLink();
    closeTerminal();
    if (!timing_.rebootPause) {
        Q_EMIT note(QStringLiteral("staying away"));
        return;
    }
    if (!comeback_.isActive()) {
        comeback_.start(*timing_.rebootPause);
    }
}

void PtyServer::closeTerminal() {
    clientPoll_.stop();
    outputPause_.stop();
    // Notifiers go before their descriptor closes.
    readable_.reset();
    writable_.reset();
    if (controller_ >= 0) {
        ::close(controller_);
        controller_ = -1;
    }
    clientPresent_ = false;
    ++linkGeneration_;
    outbox_.clear();
}

void PtyServer::pointLinkAt(const QString& devicePath) {
    // A new link under a temporary name, renamed over the old one, so the path never dangles
    // half-way and never vanishes for a client that reconnects.
    const QByteArray target = QFile::encodeName(devicePath);
    const QByteArray link = QFile::encodeName(linkPath_);
    const QByteArray temporary = link + ".tmp-" + QByteArray::number(::getpid());
    ::unlink(temporary.constData());
    if (::symlink(target.constData(), temporary.constData()) != 0) {
        throw Error(QStringLiteral("cannot create the link %1: %2").arg(linkPath_, systemError(errno)));
    }
    if (::rename(temporary.constData(), link.constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        throw Error(QStringLiteral("cannot create the link %1: %2").arg(linkPath_, systemError(code)));
    }
}

void PtyServer::removeLink() {
    // Only our own link: the path may have been taken over meanwhile.
    if (!devicePath_.isEmpty() && QFileInfo(linkPath_).isSymLink() &&
        QFile::symLinkTarget(linkPath_) == devicePath_) {
        ::unlink(QFile::encodeName(linkPath_).constData());
    }
}

} // namespace quorvane
