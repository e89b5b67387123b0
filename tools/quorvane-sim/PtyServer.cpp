#include "PtyServer.h"

#include "Error.h"
#include "SimulatedIndicator.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>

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

void setFlags(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

} // namespace

PtyServer::PtyServer(QString linkPath, SimulatedIndicator& indicator, Timing timing, QObject* parent)
    : QObject(parent)
    , linkPath_(std::move(linkPath))
    , indicator_(indicator)
    , timing_(timing) {
    clientPoll_.setInterval(timing_.clientPoll);
    connect(&clientPoll_, &QTimer::timeout, this, &PtyServer::lookForClient);
    subscriptions_.push_back(indicator_.onOutput([this](const QString& text) { send(text); }));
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
    unplugRule_ = std::move(rule);
    namedLines_ = 0;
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
    decoder_.resetState();
    outbox_.clear();
    clientLine_.clear();
    Q_EMIT note(QStringLiteral("client connected"));
    indicator_.open(QStringLiteral("MOCK0"));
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
    if (!unplugRule_) {
        indicator_.write(text);
        return;
    }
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
        const bool named = unplugRule_->names(clientLine_) && ++namedLines_ == unplugRule_->occurrence;
        clientLine_.clear();
        if (named && unplugRule_->when == UnplugRule::When::On) {
            indicator_.write(passed);
            unplug();
            return;
        }
        passed += character;
        if (named) {
            unplugAfterReply_ = true;
            break;
        }
    }
    indicator_.write(passed);
}

void PtyServer::unplug() {
    unplugRule_.reset();
    unplugAfterReply_ = false;
    if (clientPresent_) {
        indicator_.close();
    }
    dropTerminal(QStringLiteral("unplugged"));
}

void PtyServer::clientLeft() {
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    outbox_.clear();
    clientPresent_ = false;
    indicator_.close();
    Q_EMIT note(QStringLiteral("client disconnected"));
    clientPoll_.start();
}

void PtyServer::send(const QString& text) {
    if (!clientPresent_ || controller_ < 0) {
        return;
    }
    outbox_ += text.toUtf8();
    flushOutput();
    if (unplugAfterReply_ && text.contains(QStringLiteral("> "))) {
        // Long enough for the client to read the reply off the terminal before it hangs up.
        QTimer::singleShot(replyReadPause, this, [this] {
            if (unplugAfterReply_) {
                unplug();
            }
        });
    }
}

void PtyServer::flushOutput() {
    while (!outbox_.isEmpty() && controller_ >= 0) {
        const auto count = ::write(controller_, outbox_.constData(), static_cast<size_t>(outbox_.size()));
        if (count > 0) {
            outbox_.remove(0, count);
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
}

void PtyServer::dropTerminal(const QString& reason) {
    Q_EMIT note(QStringLiteral("link dropped: %1").arg(reason));
    closeTerminal();
    // Nothing answers on the path while the indicator restarts; a stale link could lead a client
    // to whatever terminal reuses the old number.
    removeLink();
    QTimer::singleShot(timing_.rebootPause, this, [this] {
        try {
            serveTerminal();
            Q_EMIT note(QStringLiteral("serving again"));
        } catch (const Error& error) {
            Q_EMIT failed(error.message());
        }
    });
}

void PtyServer::closeTerminal() {
    clientPoll_.stop();
    // Notifiers go before their descriptor closes.
    readable_.reset();
    writable_.reset();
    if (controller_ >= 0) {
        ::close(controller_);
        controller_ = -1;
    }
    clientPresent_ = false;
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
