#include "AppUpdateService.h"

#include "MinisignPrehasher.h"
#include "PosixCalls.h"
#include "appupdate/fetch/FetchProtocol.h"
#include "device/Error.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace quorvane {
namespace {

// What is read or written at a time: the most a download holds in memory.
constexpr qint64 pieceSize = fetch::bodyFrameLimit;
// How long the helper may take to start or, once killed, to end: the system runs or refuses a
// file in memory at once, and a killed process ends at once.
constexpr int helperPromptLimit = 30000; // ms

SemanticVersion parseCurrentVersion(const QString& text) {
    auto version = SemanticVersion::parse(text);
    if (!version) {
        throw Error(QStringLiteral("malformed current version: ") + text);
    }
    return *version;
}

bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

[[noreturn]] void refuseNotHttps(const QUrl& url) {
    throw Error(QStringLiteral("refused a download that is not HTTPS: ") + url.toDisplayString());
}

// Why a transfer was cut short by us rather than by the network.
struct TransferLimits {
    bool tooLarge = false;
    bool timedOut = false;
    std::optional<QString> sinkFailure;
    qint64 received = 0;

    bool cut() const { return tooLarge || timedOut || sinkFailure; }
};

QString cannotWrite(const QString& path, int error) {
    return QStringLiteral("cannot write %1: %2").arg(path, systemError(error));
}

// A rename is only lasting once the folder that holds the name is on disk too.
int flushFolder(const QString& folder) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    const int error = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    return error;
}

// Whoever could read the old program may run the new one.
QFileDevice::Permissions executablePermissions(const QString& target) {
    auto executable = QFileInfo(target).permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                      QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (executable.testFlag(QFileDevice::ReadGroup)) {
        executable |= QFileDevice::ExeGroup;
    }
    if (executable.testFlag(QFileDevice::ReadOther)) {
        executable |= QFileDevice::ExeOther;
    }
    return executable;
}

// The package's bytes for a legacy signature, mapped rather than read, so they are paged in from
// the file only when that signature needs them.
class MappedFile {
public:
    explicit MappedFile(QFile& file)
        : file_(file) {
        if (file.size() > 0) {
            bytes_ = file.map(0, file.size());
            if (!bytes_) {
                throw Error(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
            }
        }
    }
    ~MappedFile() {
        if (bytes_) {
            file_.unmap(bytes_);
        }
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    QByteArrayView bytes() const {
        return bytes_ ? QByteArrayView(reinterpret_cast<const char*>(bytes_), file_.size())
                      : QByteArrayView();
    }

private:
    QFile& file_;
    uchar* bytes_ = nullptr;
};

// The new program beside the old one under a name of its own, removed unless it was renamed.
class ReplacementFile {
public:
    // Throws Error when it cannot be made; `target` names it in messages.
    explicit ReplacementFile(const QFileInfo& target) {
        QByteArray name =
            QFile::encodeName(target.dir().filePath(QStringLiteral(".%1.new-XXXXXX").arg(target.fileName())));
        descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor_ < 0) {
            throw Error(cannotWrite(target.filePath(), errno));
        }
        path_ = name;
    }
    ~ReplacementFile() {
        close();
        if (!path_.isEmpty()) {
            ::unlink(path_.constData());
        }
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    int descriptor() const { return descriptor_; }
    QString path() const { return QFile::decodeName(path_); }
    // Answers errno when the descriptor cannot be closed (a delayed write failing).
    int close() {
        const int error = descriptor_ >= 0 && ::close(descriptor_) != 0 ? errno : 0;
        descriptor_ = -1;
        return error;
    }
    // Renames it over `target`; answers errno when that fails.
    int renameOver(const QString& target) {
        if (::rename(path_.constData(), QFile::encodeName(target).constData()) != 0) {
            return errno;
        }
        path_.clear();
        return 0;
    }

private:
    QByteArray path_;
    int descriptor_ = -1;
};

} // namespace

AppUpdateService::AppUpdateService(AppUpdateSettings settings, RestartStep restart)
    : settings_(std::move(settings))
    , currentVersion_(parseCurrentVersion(settings_.currentVersion))
    , verifier_(settings_.publicKeyBase64)
    , restart_(std::move(restart))
    , fetchHelper_(QStringLiteral(":/fetch/quorvane-fetch"), QByteArrayLiteral("quorvane-fetch")) {
}

QCoro::Task<std::optional<AvailableUpdate>> AppUpdateService::check() {
    QByteArray document;
    co_await fetch(settings_.feedUrl, settings_.feedTimeout, settings_.feedSizeLimit,
                   [&document](QByteArrayView piece) -> std::optional<QString> {
                       document += piece;
                       return std::nullopt;
                   });
    const AppUpdateFeed feed = AppUpdateFeed::parse(document);
    if (feed.version <= currentVersion_) {
        co_return std::nullopt;
    }
    UpdatePackage package = feed.packageFor(settings_.platformKey);
    // Refused now rather than at install time, so that it is never offered.
    if (!isHttps(package.url)) {
        refuseNotHttps(package.url);
    }
    co_return AvailableUpdate{
        .currentVersion = settings_.currentVersion,
        .version = feed.versionText,
        .date = feed.publishedAt,
        .notes = feed.notes,
        .rawFeed = feed.document,
        .package = std::move(package),
    };
}

QCoro::Task<> AppUpdateService::downloadAndInstall(AvailableUpdate update) {
    // Outside the program's folder; it goes when this ends, whatever happens.
    QTemporaryFile download(QDir(QDir::tempPath()).filePath(QStringLiteral("quorvane-update-XXXXXX")));
    if (!download.open()) {
        throw Error(
            QStringLiteral("cannot write %1: %2").arg(download.fileTemplate(), download.errorString()));
    }
    const QString downloadPath = download.fileName();
    MinisignPrehasher hasher;
    co_await fetch(update.package.url, settings_.packageTimeout, settings_.packageSizeLimit,
                   [&download, &downloadPath, &hasher](QByteArrayView piece) -> std::optional<QString> {
                       hasher.add(piece);
                       if (const int error = writeAll(download.handle(), piece)) {
                           return cannotWrite(downloadPath, error);
                       }
                       return std::nullopt;
                   });
    const MinisignVerifier::Prehash prehash = hasher.finish();

    // Nothing is written beside the program before the package is known to be this release.
    QByteArray trustedComment;
    {
        const MappedFile package(download);
        trustedComment = verifier_.verify(package.bytes(), prehash, update.package.signatureFile);
    }
    const QString release =
        QStringLiteral("quorvane-configurator %1 %2").arg(update.version, update.package.platformKey);
    if (trustedComment != release.toUtf8()) {
        throw Error(QStringLiteral("update signature is not for %1 but for \"%2\"")
                        .arg(release, QString::fromUtf8(trustedComment)));
    }
    co_await replaceExecutable(download, prehash, update.version);
}

void AppUpdateService::restart() const {
    restart_(settings_.executablePath, settings_.arguments);
}

QCoro::Task<> AppUpdateService::fetch(QUrl url, std::chrono::milliseconds timeout, qint64 sizeLimit,
                                      BodySink sink) {
    const QString address = url.toDisplayString();
    if (!isHttps(url)) {
        refuseNotHttps(url);
    }
    const auto helperFailed = [&address](const QString& why) {
        return Error(QStringLiteral("download failed: %1: the download helper %2").arg(address, why));
    };

    // The transfer runs in a helper process; this one reads its frames and decides.
    QProcess helper;
    helper.setProgram(fetchHelper_.path());
    helper.setArguments({url.toString(QUrl::FullyEncoded), QString::number(settings_.stallTimeout.count()),
                         QString::number(sizeLimit)});
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fetch::FrameReader frames;
    std::optional<fetch::Outcome> outcome;
    std::optional<QString> streamFault;
    TransferLimits limits;
    const auto take = [&] {
        const QByteArray bytes = helper.readAllStandardOutput();
        for (fetch::Frame& frame : frames.add(bytes)) {
            if (limits.cut() || streamFault) {
                break;
            }
            if (outcome) {
                streamFault = QStringLiteral("wrote on after the outcome");
            } else if (frame.kind == fetch::FrameKind::Outcome) {
                outcome = fetch::Outcome::decode(frame.payload);
                if (!outcome) {
                    streamFault = QStringLiteral("wrote an unreadable outcome");
                }
            } else if ((limits.received += frame.payload.size()) > sizeLimit) {
                limits.tooLarge = true;
            } else {
                limits.sinkFailure = sink(frame.payload);
            }
        }
        if (frames.fault() && !streamFault) {
            streamFault = QStringLiteral("wrote an unreadable frame: ") + *frames.fault();
        }
        if (limits.cut() || streamFault) {
            helper.kill();
        }
    };
    QObject::connect(&helper, &QProcess::readyReadStandardOutput, &helper, take);

    helper.start();
    if (!helper.waitForStarted(helperPromptLimit)) {
        throw helperFailed(QStringLiteral("does not start: ") + helper.errorString());
    }
    helper.write(settings_.extraAuthoritiesPem);
    helper.closeWriteChannel();
    if (helper.state() != QProcess::NotRunning) {
        co_await qCoro(helper).waitForFinished(timeout);
    }
    if (helper.state() != QProcess::NotRunning) {
        limits.timedOut = true;
        helper.kill();
        co_await qCoro(helper).waitForFinished(std::chrono::milliseconds(helperPromptLimit));
    }
    take();

    if (limits.sinkFailure) {
        throw Error(*limits.sinkFailure);
    }
    if (limits.tooLarge || (outcome && outcome->ending == fetch::Outcome::Ending::TooLarge)) {
        throw Error(QStringLiteral("download too large: ") + address);
    }
    if (limits.timedOut || (outcome && outcome->ending == fetch::Outcome::Ending::TimedOut)) {
        throw Error(QStringLiteral("download timed out: ") + address);
    }
    if (streamFault) {
        throw helperFailed(*streamFault);
    }
    if (!outcome) {
        throw helperFailed(
            helper.exitStatus() == QProcess::CrashExit
                ? QStringLiteral("stopped: ") + helper.errorString()
                : QStringLiteral("ended with status %1 and no outcome").arg(helper.exitCode()));
    }
    if (outcome->ending == fetch::Outcome::Ending::Failed) {
        throw Error(QStringLiteral("download failed: %1: %2").arg(address, outcome->message));
    }
    if (!isHttps(outcome->finalUrl)) {
        refuseNotHttps(outcome->finalUrl);
    }
    if (outcome->httpStatus != 200) {
        throw Error(
            QStringLiteral("download failed: %1: HTTP status %2").arg(address).arg(outcome->httpStatus));
    }
}

QCoro::Task<> AppUpdateService::replaceExecutable(QTemporaryFile& package, MinisignVerifier::Prehash prehash,
                                                  QString version) {
    const QString target = settings_.executablePath;
    const QFileInfo targetInfo(target);
    // Beside the target, so that the rename over it is one atomic step.
    ReplacementFile replacement(targetInfo);

    // Copied a piece at a time, and hashed again: what is installed is what was verified.
    MinisignPrehasher copied;
    QByteArray piece(qsizetype(pieceSize), Qt::Uninitialized);
    for (off_t offset = 0;;) {
        const ssize_t read = ::pread(package.handle(), piece.data(), std::size_t(piece.size()), offset);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            throw Error(QStringLiteral("cannot read %1: %2").arg(package.fileName(), systemError(errno)));
        }
        if (read == 0) {
            break;
        }
        const QByteArrayView bytes(piece.constData(), qsizetype(read));
        copied.add(bytes);
        if (const int error = writeAll(replacement.descriptor(), bytes)) {
            throw Error(cannotWrite(target, error));
        }
        offset += read;
    }
    if (copied.finish() != prehash) {
        throw Error(QStringLiteral("the downloaded package changed before it was installed"));
    }
    if (::fsync(replacement.descriptor()) != 0) {
        throw Error(cannotWrite(target, errno));
    }
    // Closed before it runs: a file open for writing cannot be executed.
    if (const int error = replacement.close()) {
        throw Error(cannotWrite(target, error));
    }
    if (!QFile::setPermissions(replacement.path(), executablePermissions(target))) {
        throw Error(QStringLiteral("cannot write %1: cannot make it executable").arg(target));
    }
    co_await checkNewProgram(replacement.path(), version);

    if (const int error = replacement.renameOver(target)) {
        throw Error(cannotWrite(target, error));
    }
    if (const int error = flushFolder(targetInfo.absolutePath())) {
        throw Error(cannotWrite(targetInfo.absolutePath(), error));
    }
}

QCoro::Task<> AppUpdateService::checkNewProgram(QString program, QString version) const {
    // As a user would ask it, but with no window and nothing to read.
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.setProgram(program);
    probe.setArguments({QStringLiteral("--version")});
    probe.start(QIODevice::ReadOnly);
    // The start is reported as soon as the system has run or refused the file, so this wait is
    // short; the awaitable form would sit out its whole time on a refused one.
    if (!probe.waitForStarted(int(settings_.versionAnswerTimeout.count()))) {
        throw Error(QStringLiteral("the new program does not start: ") + probe.errorString());
    }
    if (!co_await qCoro(probe).waitForFinished(settings_.versionAnswerTimeout)) {
        probe.kill();
        co_await qCoro(probe).waitForFinished(settings_.versionAnswerTimeout);
        throw Error(QStringLiteral("the new program does not answer --version"));
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        throw Error(QStringLiteral("the new program fails at --version"));
    }
    // "Quorvane Configurator 1.1.0": the version is the last word of the first line.
    const QString answer = QString::fromUtf8(probe.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    if (answer.section(u' ', -1) != version) {
        throw Error(
            QStringLiteral("the new program is not version %1: it answers \"%2\"").arg(version, answer));
    }
}

} // namespace quorvane
