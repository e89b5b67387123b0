/*
 * Turns update progress into text on one stream, either a bar or plain lines. `show` picks the
 * form by `bar_` and the phase, and drops a plain line equal to the last one for the same prefix.
 * `barOpen_` remembers that the cursor still stands on a bar, so `finish` breaks the line once and
 * does nothing otherwise.
 */
#include "ProgressReport.h"

#include <unistd.h>

namespace quorvane::cli {
namespace {

constexpr int barWidth = 30;

QString phaseText(UpdatePhase phase) {
    switch (phase) {
    case UpdatePhase::Uploading:
        return QStringLiteral("uploading");
    case UpdatePhase::Installing:
        return QStringLiteral("installing");
    case UpdatePhase::Reconnecting:
        return QStringLiteral("waiting for the indicator to restart");
    case UpdatePhase::Confirming:
        return QStringLiteral("confirming the new firmware");
    case UpdatePhase::Done:
        return QStringLiteral("done");
    }
    return {};
}

int percentOf(const FirmwareUpdateProgress& progress) {
    // Multiplies before dividing, as whole numbers would give 0 until the end; an unknown total of
    // 0 counts as 0 percent.
    return progress.total > 0 ? static_cast<int>(progress.done * 100 / progress.total) : 0;
}

} // namespace

bool isTerminal(std::FILE* stream) {
    return ::isatty(fileno(stream)) == 1;
}

ProgressReport::ProgressReport(std::FILE* stream, bool bar)
    : stream_(stream)
    , bar_(bar) {
}

void ProgressReport::show(const QString& prefix, const FirmwareUpdateProgress& progress) {
    const int percent = percentOf(progress);
    if (bar_ && progress.phase == UpdatePhase::Uploading) {
        // Rounds down: 45 percent fills 45 * 30 / 100 = 13 places and leaves 17 dashes, so the bar
        // keeps its width.
        const int filled = percent * barWidth / 100;
        write(QStringLiteral("\r%1[%2%3] %4% uploading")
                  .arg(prefix, QString(filled, u'#'), QString(barWidth - filled, u'-'))
                  .arg(percent, 3));
        barOpen_ = true;
        return;
    }
    // Plain lines: the upload in steps of a tenth, every other phase once.
    const auto line = progress.phase == UpdatePhase::Uploading
                          ? QStringLiteral("%1uploading %2%").arg(prefix).arg(percent / 10 * 10)
                          : prefix + phaseText(progress.phase);
    // At 31 and 38 percent the line reads "uploading 30%" both times, so the second is dropped.
    // Keyed by prefix, or indicators updating side by side would keep displacing each other's last
    // line.
    if (lastLine_.value(prefix) == line) {
        return;
    }
    lastLine_.insert(prefix, line);
    finish();
    write(line + u'\n');
}

void ProgressReport::finish() {
    if (barOpen_) {
        write(QStringLiteral("\n"));
        barOpen_ = false;
    }
}

void ProgressReport::write(const QString& text) {
    const auto bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream_);
    std::fflush(stream_);
}

} // namespace quorvane::cli
