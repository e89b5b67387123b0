// The floor the start-up benchmark compares the configurator with: a plain widget of the
// configurator's default size, shown and painted, and nothing else. It reports its first frame
// as the configurator does.

#include "app/FirstFrameReport.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quorvane::app::reportFirstFrame(application);
    QWidget window;
    window.resize(1120, 800);
    window.show();
    return QApplication::exec();
}
