/*
 * Gives the running application its desktop file name and its window icon, which comes from the
 * embedded resources.
 */
#include "DesktopIdentity.h"

#include "HostConfig.h"

#include <QGuiApplication>

namespace quorvane::host {

QIcon applicationIcon() {
    return QIcon(QStringLiteral(":/pictures/logo.svg"));
}

void applyDesktopIdentity() {
    QGuiApplication::setDesktopFileName(QString(HostConfig::identifier));
    QGuiApplication::setWindowIcon(applicationIcon());
}

} // namespace quorvane::host
