// The window remembers the indicator it last connected to and offers it again at the next start,
// connecting to it by itself only when the user asked for that.
#include "settings/LastIndicator.h"

#include "support/TaskOutcome.h"
#include "support/WindowRig.h"
#include "views/window/TopBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

constexpr int patience = 10000; // ms
const QString otherPath = QStringLiteral("/dev/ttyACM1");

// Must run before the window is made. The order matters: the first port is the one shown by
// default, so a remembered choice of the second can't be mistaken for the default.
void listTwoPorts(WindowRig& rig) {
    rig.scripted.transport->listed = {indicatorPort(indicatorPath, QStringLiteral("Quorvane (ACM0)")),
                                      indicatorPort(otherPath, QStringLiteral("Quorvane (ACM1)"))};
}

// Reads the path held as the item's data, not the label the user sees.
QString shownPort(MainWindow& window) {
    return window.topBar().findChild<QComboBox*>(QStringLiteral("portChooser"))->currentData().toString();
}

} // namespace

class LastIndicatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theLastIndicatorIsOfferedAtTheNextStart_data() {
        QTest::addColumn<bool>("automatically");
        QTest::newRow("chosen, not connected") << false;
        QTest::newRow("connected automatically") << true;
    }
    void theLastIndicatorIsOfferedAtTheNextStart() {
        QFETCH(bool, automatically);
        // Outlives both rigs, and so carries the preferences from the first run to the second.
        QTemporaryDir shared;
        const auto preferences = shared.filePath(QStringLiteral("preferences.ini"));
        {
            WindowRig rig;
            listTwoPorts(rig);
            QFile::remove(rig.folder.filePath(QStringLiteral("preferences.ini")));
            auto window = rig.makeWindow();
            QTRY_COMPARE_WITH_TIMEOUT(window->store().ports().size(), 2, patience);
            // The first port is shown until one is remembered.
            QTRY_COMPARE_WITH_TIMEOUT(shownPort(*window), indicatorPath, patience);
            const auto connected = outcomeOf(window->store().connect(otherPath));
            QTRY_VERIFY_WITH_TIMEOUT(connected->done && connected->value.value_or(false), patience);
            QTRY_COMPARE_WITH_TIMEOUT(window->lastIndicator().port(), std::optional(otherPath), patience);
            QCOMPARE(window->lastIndicator().id(), std::optional(rig.scripted.indicator->id));
            // Set only after connecting, so the first run ends with the port remembered and this
            // choice as the row says.
            window->topBar().autoConnectBox()->setChecked(automatically);
            // Closed as at the end of a run: the preferences are written out.
            window.reset();
            QVERIFY(QFile::copy(rig.folder.filePath(QStringLiteral("preferences.ini")), preferences));
        }
        WindowRig rig;
        listTwoPorts(rig);
        // QFile::copy refuses to overwrite, so a file already in the new rig's folder has to go
        // first.
        QFile::remove(rig.folder.filePath(QStringLiteral("preferences.ini")));
        QVERIFY(QFile::copy(preferences, rig.folder.filePath(QStringLiteral("preferences.ini"))));
        auto window = rig.makeWindow();
        QCOMPARE(window->topBar().autoConnectBox()->isChecked(), automatically);
        QTRY_COMPARE_WITH_TIMEOUT(shownPort(*window), otherPath, patience);
        if (automatically) {
            QTRY_COMPARE_WITH_TIMEOUT(window->store().portPath(), std::optional(otherPath), patience);
        } else {
            // A connection that must not happen gives no signal to wait for, so the test allows it
            // 200 ms to show up. The empty list of heard commands then proves that nothing was
            // even asked of the indicator.
            QTest::qWait(200);
            QCOMPARE(window->store().state(), ConnectionState::Disconnected);
            QCOMPARE(rig.scripted.indicator->heard, QStringList());
        }
    }

    void aRememberedIndicatorThatIsNotPluggedInIsNotAwaited() {
        WindowRig rig;
        {
            // The block ends the use of the settings before the window is made, so both values are
            // there when it starts.
            auto settings = rig.preferenceStore();
            settings->setValue(LastIndicator::portKey.toString(), QStringLiteral("/dev/ttyUSB7"));
            settings->setValue(LastIndicator::connectKey.toString(), true);
        }
        auto window = rig.makeWindow();
        // The remembered path is not among the listed ports, so the chooser falls back to the one
        // that is, and the stored wish to connect must not carry over to that other port.
        QTRY_COMPARE_WITH_TIMEOUT(shownPort(*window), indicatorPath, patience);
        QTest::qWait(200);
        QCOMPARE(window->store().state(), ConnectionState::Disconnected);
    }
};

QTEST_MAIN(LastIndicatorTest)
#include "LastIndicatorTest.moc"
