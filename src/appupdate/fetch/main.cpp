// The self-update's download helper: one HTTPS transfer, its body and outcome written as frames on
// standard output. The configurator carries it inside and starts it for each transfer, so the window
// never loads the network or TLS libraries.
//
// quorvane-fetch <https-url> <stall-timeout-ms> <size-limit-bytes>; authorities to trust on top of
// the system's arrive as PEM on standard input.

#include "HttpsTransfer.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <optional>

#include <sys/prctl.h>
#include <unistd.h>

using namespace quorvane::fetch;

namespace {

constexpr qint64 authoritiesLimit = 1024 * 1024;

std::optional<TransferRequest> requestFrom(const QStringList& arguments) {
    if (arguments.size() != 4) {
        return std::nullopt;
    }
    bool stallRead = false;
    bool limitRead = false;
    TransferRequest request{
        .url = QUrl(arguments[1], QUrl::StrictMode),
        .stallTimeout = std::chrono::milliseconds(arguments[2].toLongLong(&stallRead)),
        .sizeLimit = arguments[3].toLongLong(&limitRead),
    };
    if (!request.url.isValid() || request.url.scheme() != u"https" || !stallRead || !limitRead ||
        request.stallTimeout.count() <= 0 || request.sizeLimit <= 0) {
        return std::nullopt;
    }
    return request;
}

} // namespace

int main(int argc, char* argv[]) {
    // Started from a memory file, it would otherwise show as that file's descriptor number.
    ::prctl(PR_SET_NAME, "quorvane-fetch");
    const QCoreApplication application(argc, argv);
    std::optional<TransferRequest> request = requestFrom(QCoreApplication::arguments());
    if (!request) {
        std::fputs("usage: quorvane-fetch <https-url> <stall-timeout-ms> <size-limit-bytes>\n", stderr);
        return 2;
    }
    QFile input;
    QFile output;
    // By descriptor: a stream would hold the last piece of the output in its buffer.
    if (!input.open(STDIN_FILENO, QIODevice::ReadOnly) ||
        !output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return 1;
    }
    request->extraAuthoritiesPem = input.readAll();
    if (request->extraAuthoritiesPem.size() > authoritiesLimit) {
        std::fputs("quorvane-fetch: too many authorities on standard input\n", stderr);
        return 2;
    }
    return runTransfer(*request, output) ? 0 : 1;
}
