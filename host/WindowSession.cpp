/*
 * Builds the window, then restores its geometry before any closing can save it.
 */
#include "WindowSession.h"

#include "HostConfig.h"

namespace quorvane::host {

WindowSession::WindowSession(QSettings& settings, MainWindowParts parts)
    : geometry_(settings)
    , window_(std::move(parts)) {
    window_.setWindowTitle(QString(HostConfig::productName));
    restoreFailure_ = geometry_.restore(window_);
    // geometry_ is declared before window_, so it outlives this connection.
    QObject::connect(&window_, &MainWindow::closing, &window_, [this] { geometry_.save(window_); });
}

} // namespace quorvane::host
