/*
 * Clicks the install button of a real window, with a scripted device and a bench update server
 * behind it, and records what held at the moment the new program would start. The service's
 * restart step calls restartInto() on the session, which in turn calls the launch callback; here
 * that only appends a Launch. The checks read this snapshot, because releasing the colour and
 * saving the geometry must come before the launch, not merely happen at some time.
 */
#include "app/WindowSession.h"

#include "appupdate/AppUpdateService.h"
#include "appupdate/AppUpdateSourceAdapter.h"
#include "support/AppUpdateServiceBench.h"
#include "support/ScriptedIndicator.h"
#include "support/TaskOutcome.h"

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace quorvane;
using namespace quorvane::app;
using namespace quorvane::testing;

namespace {

const QString indicatorPath = QStringLiteral("/dev/ttyACM0");
const QString geometryKey = QStringLiteral("window-state/main/geometry");

// What was true when the new program was launched.
struct Launch {
    QString program;
    QStringList arguments;
    bool colourHeld = false;
    // Commands since the list was last cleared, with the regular polls left out.
    QStringList indicatorHeard;
    bool geometryOnDisk = false;
};

} // namespace

// An installed update restarts the program the way closing the window ends it.
class WindowSessionRestartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anInstalledUpdateRestartsThroughTheClosePath_data();
    void anInstalledUpdateRestartsThroughTheClosePath();
};

void WindowSessionRestartTest::anInstalledUpdateRestartsThroughTheClosePath_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("colour held") << true;
    QTest::newRow("nothing held") << false;
}

void WindowSessionRestartTest::anInstalledUpdateRestartsThroughTheClosePath() {
    QFETCH(bool, held);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString settingsPath = folder.filePath(QStringLiteral("settings.ini"));
    QSettings settings(settingsPath, QSettings::IniFormat);
    UpdateBench bench;
    QVERIFY(bench.ready());
    bench.publish();
    // Outlives the store, which the window owns.
    ScriptedStore scripted;
    scripted.transport->listed = {PortInfo{.path = indicatorPath,
                                           .label = QStringLiteral("Quorvane (ACM0)"),
                                           .likelyQuorvane = true,
                                           .vid = quorvaneVendorId}};
    // Taken before the store is moved into the window's parts. Moving the owner leaves the object
    // where it is, so the pointer holds as long as the session.
    DeviceStore* const store = scripted.store.get();

    QList<Launch> launches;
    // The service needs a way to reach the session, and the session needs the service. The empty
    // optional breaks that circle; the restart step may run only after emplace() below.
    std::optional<WindowSession> session;
    const auto launch = [&](const QString& program, const QStringList& arguments) {
        launches.append(Launch{
            .program = program,
            .arguments = arguments,
            .colourHeld = store->ledHeld(),
            .indicatorHeard = scripted.indicator->heardWithoutPolls(),
            // Read back from the file, as the new program will.
            .geometryOnDisk = QSettings(settingsPath, QSettings::IniFormat).value(geometryKey).isValid(),
        });
    };
    auto service = std::make_shared<AppUpdateService>(
        bench.settings(), [&session](const QString& program, const QStringList& arguments) {
            session->restartInto(program, arguments);
        });
    session.emplace(settings,
                    MainWindowParts{
                        .store = std::move(scripted.store),
                        .appUpdates = std::make_shared<AppUpdateSourceAdapter>(service),
                        .preferenceStore = std::make_unique<QSettings>(
                            folder.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
                        .system = {.preferredLanguages = {QStringLiteral("en-GB")}},
                        .splash = SplashTiming{std::chrono::milliseconds(0), std::chrono::milliseconds(1)},
                    },
                    launch);
    MainWindow& window = session->window();
    window.show();
    COMPLETE(store->connect(indicatorPath));
    if (held) {
        COMPLETE(store->holdColor(QStringLiteral("#FF00FF")));
    }
    // Forgets the commands of connecting and holding, so that what is heard from here on comes
    // from the restart alone.
    scripted.indicator->heard.clear();
    auto* install = window.findChild<QPushButton*>(QStringLiteral("appUpdateInstall"));
    QVERIFY(install);
    // The button shows only once an update is on offer, so the window's own check has to finish
    // first.
    QTRY_VERIFY_WITH_TIMEOUT(install->isVisible(), taskPatience);

    QTest::mouseClick(install, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(launches.size(), 1, taskPatience);
    const Launch& restarted = launches.first();
    QCOMPARE(restarted.program, bench.installedProgram);
    QCOMPARE(restarted.arguments, bench.settings().arguments);
    QCOMPARE(readFile(bench.installedProgram), bench.newBytes);
    QVERIFY(!restarted.colourHeld);
    // A held colour is given back with exactly one command; with nothing held, none is sent.
    QCOMPARE(restarted.indicatorHeard, held ? QStringList{QStringLiteral("led auto")} : QStringList{});
    QVERIFY(restarted.geometryOnDisk);
    QTRY_VERIFY(!window.isVisible());
    // Counted again after the window has gone, so that closing it does not launch a second time.
    QCOMPARE(launches.size(), 1);
    // The program would end here. The store's bounded wait for the release runs out by itself a
    // little later; it is let run out, and the polls end, before the store goes.
    QTest::qWait(int(2 * quickStoreTiming().closeRelease.count()));
    COMPLETE(store->disconnect());
}

QTEST_MAIN(WindowSessionRestartTest)
#include "WindowSessionRestartTest.moc"
