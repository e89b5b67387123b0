/*
 * Sets up the main window with a centred label as its content and announces its closing.
 */
#include "MainWindow.h"

#include <QCloseEvent>
#include <QLabel>

namespace quorvane {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("main"));
    setMinimumSize(minimumInnerSize);
    resize(defaultSize);
    auto* placeholder = new QLabel(QStringLiteral("Quorvane Configurator"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Emitted ahead of the base handler, so directly connected slots run first.
    Q_EMIT closing();
    QMainWindow::closeEvent(event);
}

} // namespace quorvane
