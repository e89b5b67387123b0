/*
 * Starts the new process before asking this one to quit, so a failed start throws and leaves this
 * program running.
 */
#include "ProcessRestart.h"

#include "device/Error.h"

#include <QCoreApplication>
#include <QProcess>

namespace quorvane {

void restartDetached(const QString& program, const QStringList& arguments) {
    if (!QProcess::startDetached(program, arguments)) {
        throw Error(QStringLiteral("cannot restart ") + program);
    }
    QCoreApplication::quit();
}

} // namespace quorvane
