#include "DesktopIdentity.h"

#include "HostConfig.h"

#include <QGuiApplication>

namespace quorvane::host {

QIcon applicationIcon() {
    return QIcon(QStringLiteral(":/pictures/logo.svg"));
}

void applyDesktopEntry() {
    QGuiApplication::setDesktopFileName(QString(HostConfig::identifier));
}

void applyApplicationIcon() {
    QGuiApplication::setWindowIcon(applicationIcon());
}

} // namespace quorvane::host
