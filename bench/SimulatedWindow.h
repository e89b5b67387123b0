#pragma once
// What the window benchmarks share: the program's own window on the simulated indicator, built as
// `--mock` builds it, and the event loop run as the program runs it.

#include "app/DesktopWindow.h"
#include "app/WindowSession.h"
#include "firmware/FirmwareStatus.h"
#include "store/DeviceStore.h"
#include "views/style/Style.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>

namespace quorvane::bench {

inline constexpr int patienceMs = 180000;

// Offscreen unless QT_QPA_PLATFORM names a platform; call before the application is made.
inline void preferOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// Runs the event loop as the program's own loop runs, blocking between events, for `span`.
inline void runEventLoop(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, patienceMs);
}

inline int fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), what);
    return 1;
}

// The window with its panels, shown, on the simulated indicator. Its preferences and the simulated
// indicator's settings stay out of the user's own.
class SimulatedWindow {
public:
    // Call once the application is made; `name` is the application's.
    static void prepare(const QString& name) {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Brindlex-bench"));
        QCoreApplication::setApplicationName(name);
        registerFonts();
    }

    SimulatedWindow()
        : geometry_(folder_.filePath(QStringLiteral("geometry.ini")), QSettings::IniFormat)
        , session_(geometry_, app::desktopWindowParts(simulatedOptions(), nullptr)) {
        app::addCards(session_.window());
    }

    MainWindow& window() { return session_.window(); }
    DeviceStore& store() { return window().store(); }
    QPushButton* connectButton() { return window().findChild<QPushButton*>(QStringLiteral("connectButton")); }

    // Shows the window and waits until it may connect; what went wrong, or null.
    const char* show() {
        window().show();
        if (!QTest::qWaitForWindowExposed(&window())) {
            return "the window was never shown";
        }
        if (!waitFor([this] { return connectButton()->isEnabled(); })) {
            return "the connect button never came on";
        }
        return nullptr;
    }

    // Connects as the user does and waits until the indicator is up to date and its settings read;
    // what went wrong, or null.
    const char* connect() {
        QTest::mouseClick(connectButton(), Qt::LeftButton);
        auto& store = this->store();
        if (!waitFor(
                [&] { return store.state() == ConnectionState::Connected && !store.updateBlocking(); })) {
            return "the simulated indicator was never connected and up to date";
        }
        if (!waitFor([&] {
                return store.state() == ConnectionState::Connected && store.draft() && !store.busy();
            })) {
            return "the settings were never read";
        }
        // The firmware status comes after the connection, and with it the automatic update of the
        // simulated indicator's older image; a measurement must not begin before that is over, or
        // the indicator restarts in the middle of it.
        if (!waitFor([&] {
                return store.state() == ConnectionState::Connected && store.firmwareKnown() &&
                       !store.updateBlocking() && store.updateDecision().kind != UpdateKind::Update &&
                       store.firmware() && store.firmware()->state != TrialState::Trial && store.draft() &&
                       !store.busy();
            })) {
            return "the simulated indicator's firmware never settled";
        }
        return nullptr;
    }

private:
    static app::CommandLine simulatedOptions() {
        app::CommandLine options;
        options.simulated = true;
        return options;
    }

    QTemporaryDir folder_;
    QSettings geometry_;
    app::WindowSession session_;
};

} // namespace quorvane::bench
