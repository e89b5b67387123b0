#include "WindowSession.h"

#include "HostConfig.h"

namespace quorvane::host {

WindowSession::WindowSession(QSettings& settings)
    : geometry_(settings) {
    window_.setWindowTitle(QString(HostConfig::productName));
    restoreFailure_ = geometry_.restore(window_);
    QObject::connect(&window_, &MainWindow::closing, &window_, [this] { geometry_.save(window_); });
}

} // namespace quorvane::host
