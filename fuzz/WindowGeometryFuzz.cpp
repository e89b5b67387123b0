// The window geometry stored from the last run, read back at start.
#include "FuzzCheck.h"

#include "app/WindowGeometry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

using namespace quorvane;
using namespace quorvane::app;
using fuzz::check;

namespace {

QSettings& emptyStore() {
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/quorvane-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/quorvane-fuzz-XXXXXX"));
    static QSettings store(dir.filePath(QStringLiteral("window.ini")), QSettings::IniFormat);
    store.clear();
    return store;
}

// What a fresh window of this name keeps after restoring `stored`.
QByteArray restoredThenSaved(QSettings& store, const QVariant& stored) {
    store.setValue(QStringLiteral("window-state/main/geometry"), stored);
    QWidget window;
    window.setObjectName(QStringLiteral("main"));
    WindowGeometry geometry(store);
    (void)geometry.restore(window);
    geometry.save(window);
    return store.value(QStringLiteral("window-state/main/geometry")).toByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto& store = emptyStore();
    // A record of the wrong type is refused like an unreadable one.
    const QVariant stored = size > 0 && data[0] == 'T' ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
    const auto first = restoredThenSaved(store, stored);
    // What the window saved restores to itself: geometry settles after one round.
    const auto second = restoredThenSaved(store, first);
    check(restoredThenSaved(store, second) == second, "a saved geometry restores to itself");
    return 0;
}
