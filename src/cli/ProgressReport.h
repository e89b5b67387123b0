#pragma once

#include "store/FirmwareUpdateProgress.h"

#include <QHash>
#include <QString>

#include <cstdio>

namespace quorvane::cli {

// Shows how a firmware update goes, on standard error: a bar redrawn in place on a terminal (one
// indicator only), otherwise plain lines, one per phase and per tenth of the upload.
class ProgressReport {
public:
    ProgressReport(std::FILE* stream, bool bar);

    // `prefix` names the indicator in a fleet ("PATH: "), empty otherwise.
    void show(const QString& prefix, const FirmwareUpdateProgress& progress);
    // Ends a bar line, so that what follows starts on a line of its own.
    void finish();

private:
    void write(const QString& text);

    std::FILE* stream_;
    bool bar_;
    bool barOpen_ = false;
    QHash<QString, QString> lastLine_;
};

// True when the stream is a terminal.
bool isTerminal(std::FILE* stream);

} // namespace quorvane::cli
