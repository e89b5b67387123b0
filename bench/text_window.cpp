// A second floor for the start-up benchmark: the bare window with what any window that shows text
// pays for (fonts, shaping, a style sheet), one label and one button, and nothing of the
// configurator. It reports its first frame as the configurator does.

#include "app/FirstFrameReport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quorvane::app::reportFirstFrame(application);
    application.setStyleSheet(QStringLiteral("QLabel { font-size: 14px; } "
                                             "QPushButton { padding: 4px 12px; border: 1px solid #888888; "
                                             "border-radius: 6px; font-weight: 500; }"));
    QWidget window;
    window.resize(1120, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Sound level: 58.3 dBA"), &window));
    layout->addWidget(new QPushButton(QStringLiteral("Connect"), &window));
    layout->addStretch();
    window.show();
    return QApplication::exec();
}
