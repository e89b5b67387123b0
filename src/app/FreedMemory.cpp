#include "FreedMemory.h"

#include "appupdate/AppUpdateState.h"
#include "views/window/MainWindow.h"
#include "views/window/Splash.h"

#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quorvane::app {

void trimHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void returnFreedMemoryWhenSettled(MainWindow& window, std::function<void()> trim) {
    // On the next turn: what the step leaves for deletion is gone by then.
    const auto later = [&window, trim] { QTimer::singleShot(0, &window, trim); };
    if (auto* splash = window.findChild<Splash*>()) {
        QObject::connect(splash, &QObject::destroyed, &window, later);
    }
    QObject::connect(&window.appUpdate(), &AppUpdateState::changed, &window, later, Qt::SingleShotConnection);
}

} // namespace quorvane::app
