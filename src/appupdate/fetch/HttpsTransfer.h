#pragma once

#include "FetchProtocol.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>

class QIODevice;

namespace quorvane::fetch {

// One HTTPS GET, as the configurator's self-update asks for it.
struct TransferRequest {
    QUrl url;
    // A transfer that receives nothing for this long is given up.
    std::chrono::milliseconds stallTimeout{0};
    // A body larger than this is refused, as soon as its length is announced or exceeded.
    qint64 sizeLimit = 0;
    // Authorities trusted on top of the system's, in PEM (tests only).
    QByteArray extraAuthoritiesPem;
};

// Runs the transfer on the current thread's event loop, writing the body and then the outcome to
// `output` as frames. Answers false when `output` refuses a write.
bool runTransfer(const TransferRequest& request, QIODevice& output);

} // namespace quorvane::fetch
