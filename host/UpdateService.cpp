/*
 * Looks for a newer version in a feed and, on request, puts the downloaded package in place of the
 * executable. Both the feed and the package come through fetch, which applies the HTTPS, time and
 * size rules; the package must then pass the signature check before it is written. Failures are
 * thrown as Error, and restarting is a separate call to make after the install.
 */
#include "UpdateService.h"

#include "Error.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

namespace quorvane::host {
namespace {

constexpr int redirectLimit = 5;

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

// Why a transfer was cut short by us rather than by the network.
struct TransferLimits {
    bool tooLarge = false;
    bool timedOut = false;
};

// Leaves the deletion to the event loop, because a reply must not be destroyed while one of its
// own signals is still being handled.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

// When the new process cannot start, the throw comes before quit, so the running program stays up.
void restartDetached(const QString& program, const QStringList& arguments) {
    if (!QProcess::startDetached(program, arguments)) {
        throw Error(QStringLiteral("cannot restart ") + program);
    }
    QCoreApplication::quit();
}

// Members are initialised in declaration order, and two of them read settings_, so it must stay
// declared ahead of them. A malformed current version throws here.
UpdateService::UpdateService(UpdateSettings settings, RestartStep restart)
    : settings_(std::move(settings))
    , currentVersion_(parseCurrentVersion(settings_.currentVersion))
    , verifier_(settings_.publicKeyBase64)
    , restart_(std::move(restart)) {
    // Redirects are followed, but not from HTTPS down to HTTP.
    network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QCoro::Task<std::optional<AvailableUpdate>> UpdateService::check() {
    const QByteArray document =
        co_await fetch(settings_.feedUrl, settings_.feedTimeout, settings_.feedSizeLimit);
    const UpdateFeed feed = UpdateFeed::parse(document);
    // An equal version is no update: with 1.4.0 running, a feed at 1.4.0 or 1.3.9 gives nothing,
    // and 1.4.1 goes on.
    if (feed.version <= currentVersion_) {
        co_return std::nullopt;
    }
    co_return AvailableUpdate{
        .currentVersion = settings_.currentVersion,
        .version = feed.versionText,
        .date = feed.publishedAt,
        .notes = feed.notes,
        .rawFeed = feed.document,
        .package = feed.packageFor(settings_.platformKey),
    };
}

// The update is taken by value so that it lives in the coroutine's frame while the download is
// awaited.
QCoro::Task<> UpdateService::downloadAndInstall(AvailableUpdate update) {
    const QByteArray package =
        co_await fetch(update.package.url, settings_.packageTimeout, settings_.packageSizeLimit);
    // Nothing touches the disk before the package is known to be ours.
    verifier_.verify(package, update.package.signatureFile);
    replaceExecutable(package);
}

void UpdateService::restart() const {
    restart_(settings_.executablePath, settings_.arguments);
}

QCoro::Task<QByteArray> UpdateService::fetch(QUrl url, std::chrono::milliseconds timeout, qint64 sizeLimit) {
    const QString address = url.toDisplayString();
    if (!isHttps(url)) {
        throw Error(QStringLiteral("refused a download that is not HTTPS: ") + address);
    }
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(redirectLimit);
    // This limit runs out when no data moves for a while; the timer below bounds the whole
    // transfer, however steadily it trickles.
    request.setTransferTimeout(int(settings_.stallTimeout.count()));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The extra certificates join the default ones and do not replace them.
    tls.addCaCertificates(settings_.extraCaCertificates);
    request.setSslConfiguration(tls);

    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network_.get(request));
    QNetworkReply* const transfer = reply.get();
    // Shared with the handlers, which live as long as the reply, possibly longer than this frame.
    const auto limits = std::make_shared<TransferLimits>();
    // A declared total over the limit stops the transfer early; an unknown total is -1, so then
    // only the received count matters. The flag is set before abort, which can report progress or
    // completion at once.
    QObject::connect(transfer, &QNetworkReply::downloadProgress, transfer,
                     [transfer, limits, sizeLimit](qint64 received, qint64 total) {
                         if (!limits->tooLarge && (received > sizeLimit || total > sizeLimit)) {
                             limits->tooLarge = true;
                             transfer->abort();
                         }
                     });
    // With the reply as its context, the timer does not fire once the reply is destroyed.
    QTimer::singleShot(timeout, transfer, [transfer, limits] {
        if (transfer->isRunning()) {
            limits->timedOut = true;
            transfer->abort();
        }
    });

    co_await qCoro(transfer).waitForFinished();

    // Must come before the next test: our own abort also leaves OperationCanceledError, which
    // would be reported as a timeout.
    if (limits->tooLarge) {
        throw Error(QStringLiteral("download too large: ") + address);
    }
    if (limits->timedOut || transfer->error() == QNetworkReply::OperationCanceledError) {
        throw Error(QStringLiteral("download timed out: ") + address);
    }
    if (transfer->error() != QNetworkReply::NoError) {
        throw Error(QStringLiteral("download failed: %1: %2").arg(address, transfer->errorString()));
    }
    // After redirects, url() is the final address, so the rule is applied again to where the data
    // came from.
    if (!isHttps(transfer->url())) {
        throw Error(QStringLiteral("refused a download that is not HTTPS: ") +
                    transfer->url().toDisplayString());
    }
    const int status = transfer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        throw Error(QStringLiteral("download failed: %1: HTTP status %2").arg(address).arg(status));
    }
    QByteArray body = transfer->readAll();
    // Progress signals can lag behind the data, so the finished body is measured once more.
    if (body.size() > sizeLimit) {
        throw Error(QStringLiteral("download too large: ") + address);
    }
    co_return body;
}

void UpdateService::replaceExecutable(const QByteArray& package) const {
    const QString& target = settings_.executablePath;
    // The temporary file is made beside the target and renamed over it on commit; until then the
    // target is untouched, and a save file that is not committed removes its temporary file.
    QSaveFile replacement(target);
    const auto fail = [&target, &replacement] {
        throw Error(QStringLiteral("cannot write %1: %2").arg(target, replacement.errorString()));
    };
    // A short write counts as a failure, and fail always throws, so nothing below runs after it.
    if (!replacement.open(QIODevice::WriteOnly) || replacement.write(package) != package.size()) {
        fail();
    }
    // Whoever could read the old program may run the new one.
    auto executable = QFileInfo(target).permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                      QFileDevice::ExeOwner | QFileDevice::ExeUser;
    // Execute follows read for group and others: a program with mode 0640 ends as 0750, and 0644
    // as 0755.
    if (executable.testFlag(QFileDevice::ReadGroup)) {
        executable |= QFileDevice::ExeGroup;
    }
    if (executable.testFlag(QFileDevice::ReadOther)) {
        executable |= QFileDevice::ExeOther;
    }
    // Permissions are set before the commit, so the target is never replaced by a file that cannot
    // be run.
    if (!replacement.setPermissions(executable) || !replacement.commit()) {
        fail();
    }
}

} // namespace quorvane::host
