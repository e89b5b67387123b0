/*
 * Sets the desktop file name and the window icon application-wide through static QGuiApplication
 * setters, with the icon read from embedded resources.
 */
#include "DesktopIdentity.h"

#include "program/ProgramIdentity.h"

#include <QGuiApplication>

namespace quorvane::app {

QIcon applicationIcon() {
    return QIcon(QStringLiteral(":/pictures/logo.svg"));
}

void applyDesktopEntry() {
    QGuiApplication::setDesktopFileName(QString(ProgramIdentity::identifier));
}

void applyApplicationIcon() {
    QGuiApplication::setWindowIcon(applicationIcon());
}

} // namespace quorvane::app
