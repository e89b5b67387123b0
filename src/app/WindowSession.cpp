/*
 * Ties the window's closing signal to two steps: saving the geometry and, after restartInto,
 * launching the next program. Both are direct handlers on one signal, so they run in the order
 * they were connected.
 */
#include "WindowSession.h"

#include "device/Error.h"
#include "program/ProgramIdentity.h"

#include <QtGlobal>

#include <exception>

namespace quorvane::app {

WindowSession::WindowSession(QSettings& settings, MainWindowParts parts, RestartStep launch)
    : geometry_(settings)
    , window_(std::move(parts))
    , launch_(std::move(launch)) {
    window_.setWindowTitle(QString(ProgramIdentity::productName));
    restoreFailure_ = geometry_.restore(window_);
    QObject::connect(&window_, &MainWindow::closing, &window_, [this] { geometry_.save(window_); });
}

void WindowSession::restartInto(const QString& program, const QStringList& arguments) {
    // Connected after the geometry's own handler, so the new program finds it saved.
    QObject::connect(
        &window_, &MainWindow::closing, &window_,
        [launch = launch_, program, arguments] {
            try {
                launch(program, arguments);
            } catch (...) {
                qWarning("app update install failed: %s",
                         qUtf8Printable(messageOf(std::current_exception())));
            }
        },
        Qt::SingleShotConnection);
    window_.close();
}

} // namespace quorvane::app
