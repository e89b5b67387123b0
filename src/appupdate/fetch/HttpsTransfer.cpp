/*
 * Performs one GET and passes the body on in frames as it arrives, so the whole body is never held
 * here. Reading, the size limit and output failures share three local variables that the signal
 * handlers capture by reference. Both handlers may abort the reply, which ends the wait; the flags
 * then decide the outcome. Body frames may precede a failed outcome, so the body counts as whole
 * only when the last frame says so.
 */
#include "HttpsTransfer.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace quorvane::fetch {
namespace {

constexpr int redirectLimit = 5;

bool writeFrame(QIODevice& output, FrameKind kind, QByteArrayView payload) {
    const QByteArray frame = encodeFrame(kind, payload);
    // A short write counts as a failure, since a partly written frame would leave the stream
    // unreadable.
    return output.write(frame) == frame.size();
}

} // namespace

bool runTransfer(const TransferRequest& request, QIODevice& output) {
    QNetworkAccessManager network;
    // Redirects are followed, but not from https to http.
    network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest get(request.url);
    get.setMaximumRedirectsAllowed(redirectLimit);
    get.setTransferTimeout(int(request.stallTimeout.count()));
    if (!request.extraAuthoritiesPem.isEmpty()) {
        // Any authority added by hand ends the system store's loading on demand, so the system's
        // come in here too.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                              QSslCertificate::fromData(request.extraAuthoritiesPem, QSsl::Pem));
        get.setSslConfiguration(tls);
    }

    QNetworkReply* const reply = network.get(get);
    // The reply holds no more than one frame's worth before it waits for us to read.
    reply->setReadBufferSize(bodyFrameLimit);
    qint64 received = 0;
    bool tooLarge = false;
    bool outputFailed = false;
    const auto take = [&] {
        while (!tooLarge && !outputFailed && reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(bodyFrameLimit);
            // Counted before writing, so the piece that crosses the limit is not sent. With a
            // limit of 10, pieces of 6 and 5 bytes give one frame of 6, then an abort at 11.
            received += piece.size();
            tooLarge = received > request.sizeLimit;
            outputFailed = !tooLarge && !writeFrame(output, FrameKind::Body, piece);
            if (tooLarge || outputFailed) {
                reply->abort();
            }
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64, qint64 total) {
        // The total is -1 while the length is unknown, which does not trip this; the count in
        // `take` covers that case.
        if (!tooLarge && total > request.sizeLimit) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A reply may have finished before this waits: a refused connection, say.
    if (!reply->isFinished()) {
        QEventLoop untilFinished;
        QObject::connect(reply, &QNetworkReply::finished, &untilFinished, &QEventLoop::quit);
        untilFinished.exec();
    }
    // Reads what is still buffered once the reply has finished. This can itself set either flag,
    // so both are examined only afterwards.
    if (reply->error() == QNetworkReply::NoError) {
        take();
    }
    if (outputFailed) {
        return false;
    }

    Outcome outcome{
        .ending = Outcome::Ending::Finished,
        .finalUrl = reply->url(),
        .httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
    };
    // Must come before the cancellation test: aborting for size also leaves
    // OperationCanceledError, which would otherwise be reported as a timeout.
    if (tooLarge) {
        outcome.ending = Outcome::Ending::TooLarge;
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Only the stall timer cancels a transfer here.
        outcome.ending = Outcome::Ending::TimedOut;
    } else if (reply->error() != QNetworkReply::NoError) {
        outcome.ending = Outcome::Ending::Failed;
        outcome.message = reply->errorString();
    }
    return writeFrame(output, FrameKind::Outcome, outcome.encode());
}

} // namespace quorvane::fetch
