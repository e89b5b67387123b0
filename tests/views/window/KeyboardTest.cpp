// The whole window by keyboard alone: Tab and Shift+Tab visit every control in the order the eye
// reads the window (top bar, banners, then each card top to bottom and left to right), each one
// shown, nothing decorative in between and no trap; Space and Enter press what they land on,
// arrows move choosers and sliders, Escape closes the pickers and spares what must not close.
#include "support/WindowRig.h"
#include "views/window/StandardCards.h"

#include "simulator/SimulatedDevice.h"
#include "support/AppUpdateFakeSource.h"
#include "support/TaskOutcome.h"
#include "views/colour/ColourField.h"
#include "views/colour/ColourTestCard.h"
#include "views/colour/ColourWell.h"
#include "views/firmware/FirmwareCard.h"
#include "views/firmware/FirmwareUpdateOverlay.h"
#include "views/level/LiveLevelCard.h"
#include "views/settings/ConfigurationCard.h"
#include "views/settings/SliderField.h"
#include "views/window/TopBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

const QString failedBegin = QStringLiteral("fw error: image too large");

// How the walk names a stop: its object name, after the name of the field that holds it when
// several fields have parts of the same name.
QString stopName(const QWidget* widget) {
    auto name = widget->objectName();
    for (const auto* at = widget->parentWidget(); at; at = at->parentWidget()) {
        if (qobject_cast<const ColourField*>(at) || qobject_cast<const SliderField*>(at)) {
            name = at->objectName() + u'/' + name;
        }
    }
    return name;
}

// A whole window with its four cards and the overlay, shown and active.
struct KeyboardRig {
    enum class Indicator {
        Simulated,     // as --mock gives it
        Scripted,      // with nothing to update
        FailingUpdate, // scripted, its automatic update fails; an application update is offered
    };

    explicit KeyboardRig(Indicator indicator)
        : image(QStringLiteral("1.0.1"), 2500)
        , rig(SystemPreferences{.preferredLanguages = {QStringLiteral("en-GB")}},
              indicator == Indicator::FailingUpdate ? image.path()
                                                    : QStringLiteral("/nonexistent/none.qfw")) {
        // The splash stays over the window throughout: decoration that never takes the keyboard.
        rig.splash = SplashTiming{std::chrono::minutes(10), std::chrono::milliseconds(1)};
        if (indicator == Indicator::Simulated) {
            window = rig.makeWindow(
                nullptr, std::make_unique<DeviceStore>(
                             std::make_unique<SimulatedDevice>(std::make_unique<QSettings>(
                                 rig.folder.filePath(QStringLiteral("mock.ini")), QSettings::IniFormat)),
                             quickStoreTiming(), QStringLiteral("/nonexistent/none.qfw")));
        } else if (indicator == Indicator::Scripted) {
            window = rig.makeWindow();
        } else {
            updates = std::make_shared<FakeAppUpdateSource>();
            rig.scripted.indicator->override = [](const QString& command) -> std::optional<Answer> {
                if (command.startsWith(u"fw begin")) {
                    return Answer::say({failedBegin});
                }
                return std::nullopt;
            };
            window = rig.makeWindow(updates);
        }
        addStandardCards(*window);
    }

    bool show() {
        window->show();
        if (updates) {
            // The check starts once the first frame is painted.
            if (!QTest::qWaitFor([this] { return updates->checks > 0; })) {
                return false;
            }
            updates->checkGate.open();
        }
        return QTest::qWaitForWindowActive(window.get());
    }

    // Connects to the first listed port; with a failing update, waits for it to fail, for the
    // offered application update and for an error in the banner.
    bool connect() {
        auto& store = window->store();
        if (!QTest::qWaitFor([&] { return !store.ports().isEmpty(); }, taskPatience)) {
            return false;
        }
        if (!updates) {
            const auto outcome = outcomeOf(store.connect(store.ports().first().path));
            return QTest::qWaitFor([&] { return outcome->done; }, taskPatience) &&
                   outcome->value == std::optional(true);
        }
        if (!QTest::qWaitFor([&] { return store.bundledFirmware().has_value(); }, taskPatience)) {
            return false;
        }
        const auto outcome = outcomeOf(store.connect(indicatorPath));
        if (!QTest::qWaitFor([&] { return outcome->done; }, taskPatience) ||
            outcome->value != std::optional(true)) {
            return false;
        }
        auto* retry = find<QPushButton>("retryUpdate");
        auto* install = find<QPushButton>("appUpdateInstall");
        if (!QTest::qWaitFor([&] { return retry->isVisible() && retry->isEnabled() && install->isVisible(); },
                             taskPatience)) {
            return false;
        }
        store.setError(QStringLiteral("Port is busy"));
        return QTest::qWaitFor([&] { return find<QWidget>("errorBanner")->isVisible(); }, taskPatience);
    }

    template <typename T>
    T* find(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }

    ImageFile image;
    WindowRig rig;
    std::shared_ptr<FakeAppUpdateSource> updates;
    std::unique_ptr<MainWindow> window;
};

// Presses `key` where the keyboard is.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    auto* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, key, modifiers);
}

// Whether `widget` shows in its window, at least in part, once every widget it lies in has
// clipped it: the page scrolled to it. The splash over the whole window is not counted; it paints
// opaquely, so Qt counts nothing under it as visible.
bool showsInItsWindow(const QWidget* widget) {
    QRect shown = widget->rect();
    for (const QWidget* inner = widget; !inner->isWindow() && !shown.isEmpty();
         inner = inner->parentWidget()) {
        shown = shown.translated(inner->pos()) & inner->parentWidget()->rect();
    }
    return !shown.isEmpty();
}

// The stops from `start` on, pressing `key` until the keyboard is back at `start` (at most
// `limit` presses); each stop must show on screen, at least in part.
QStringList walk(QWidget* start, Qt::KeyboardModifiers modifiers, int limit = 60) {
    start->setFocus(Qt::TabFocusReason);
    QStringList stops;
    for (int step = 0; step < limit; ++step) {
        auto* focused = QApplication::focusWidget();
        if (!focused || (step > 0 && focused == start)) {
            break;
        }
        stops << (focused->isVisible() && showsInItsWindow(focused) ? QString()
                                                                    : QStringLiteral("(hidden) ")) +
                     stopName(focused);
        QTest::keyClick(focused, Qt::Key_Tab, modifiers);
        // Qt scrolls the page to the new stop when the keyboard arrives there.
        QCoreApplication::processEvents();
    }
    return stops;
}

// The live level card: the history's span, the graph itself (its readings by arrow keys), Reset and
// Export CSV.
const QStringList liveLevelStops{QStringLiteral("historySpan1"),  QStringLiteral("historySpan10"),
                                 QStringLiteral("historySpan60"), QStringLiteral("levelHistoryGraph"),
                                 QStringLiteral("resetFigures"),  QStringLiteral("exportCsv")};
const QStringList configurationStops{
    QStringLiteral("exportSettings"),
    QStringLiteral("importSettings"),
    QStringLiteral("restoreSettings"),
    QStringLiteral("colourGreen/colourWell"),
    QStringLiteral("colourGreen/colourBox"),
    QStringLiteral("thresholdOrange"),
    QStringLiteral("colourOrange/colourWell"),
    QStringLiteral("colourOrange/colourBox"),
    QStringLiteral("thresholdRed"),
    QStringLiteral("colourRed/colourWell"),
    QStringLiteral("colourRed/colourBox"),
    QStringLiteral("thresholdMax"),
    QStringLiteral("colourMax/colourWell"),
    QStringLiteral("colourMax/colourBox"),
    QStringLiteral("brightnessField/slider"),
    QStringLiteral("responseField/slider"),
};
const QStringList colourTestStops{QStringLiteral("colourField"), QStringLiteral("hueSlider"),
                                  QStringLiteral("hexBox")};
// The firmware card's head: a file can be installed whenever the indicator's firmware is known.
const QStringList firmwareStops{QStringLiteral("installFromFile")};

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Tab from "Disconnect" round the whole connected window and back; Shift+Tab the same way
    // backwards. The live level card has nothing to press; the save button is disabled while
    // nothing is changed.
    void tabOrder_data() {
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QStringList>("expected");
        const QStringList topBar{QStringLiteral("connectButton"), QStringLiteral("languageToggle"),
                                 QStringLiteral("themeToggle")};
        QTest::newRow("simulated indicator")
            << true << false
            << topBar + liveLevelStops + configurationStops + colourTestStops + firmwareStops;
        QTest::newRow("a change to save")
            << true << true
            << topBar + liveLevelStops + configurationStops + QStringList{QStringLiteral("saveToDevice")} +
                   colourTestStops + firmwareStops;
        QTest::newRow("banners and a failed update")
            << false << false
            << topBar +
                   QStringList{QStringLiteral("appUpdateInstall"), QStringLiteral("appUpdateDismiss"),
                               QStringLiteral("bannerClose")} +
                   liveLevelStops + configurationStops + colourTestStops + firmwareStops +
                   QStringList{QStringLiteral("retryUpdate")};
    }

    void tabOrder() {
        QFETCH(bool, simulated);
        QFETCH(bool, edited);
        QFETCH(QStringList, expected);
        KeyboardRig rig(simulated ? KeyboardRig::Indicator::Simulated
                                  : KeyboardRig::Indicator::FailingUpdate);
        QVERIFY(rig.show());
        QVERIFY(rig.connect());
        // The history's buttons take part once there is a reading to reset or export.
        QTRY_VERIFY_WITH_TIMEOUT(rig.find<QPushButton>("exportCsv")->isEnabled(), taskPatience);
        if (edited) {
            auto& store = rig.window->store();
            QTRY_VERIFY_WITH_TIMEOUT(store.draft().has_value(), taskPatience);
            store.updateDraft({.brightness = store.draft()->brightness == 10 ? 20 : 10});
            QTRY_VERIFY(rig.find<QPushButton>("saveToDevice")->isEnabled());
        }
        auto* start = rig.find<QPushButton>("connectButton");

        // Joined, so that a failure shows the whole order.
        const auto separator = QStringLiteral(", ");
        QCOMPARE(walk(start, Qt::NoModifier).join(separator), expected.join(separator));
        QStringList backwards{expected.first()};
        for (auto at = expected.size() - 1; at > 0; --at) {
            backwards << expected[at];
        }
        QCOMPARE(walk(start, Qt::ShiftModifier).join(separator), backwards.join(separator));
    }

    // Space, Return and the keypad's Enter press every kind of button the window has, as a
    // click does.
    void spaceAndEnterPress_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Qt::Key>("key");
        for (const auto* button : {"languageToggle", "themeToggle", "connectButton", "appUpdateInstall",
                                   "appUpdateDismiss", "bannerClose", "retryUpdate", "colourWell"}) {
            for (const auto& [keyName, key] :
                 {std::pair{"Space", Qt::Key_Space}, std::pair{"Return", Qt::Key_Return},
                  std::pair{"Enter", Qt::Key_Enter}}) {
                QTest::addRow("%s, %s", button, keyName) << QString::fromLatin1(button) << key;
            }
        }
    }

    void spaceAndEnterPress() {
        QFETCH(QString, button);
        QFETCH(Qt::Key, key);
        KeyboardRig rig(KeyboardRig::Indicator::FailingUpdate);
        QVERIFY(rig.show());
        QVERIFY(rig.connect());
        auto* pressed = rig.window->findChild<QPushButton*>(button);
        QVERIFY(pressed && pressed->isVisible() && pressed->isEnabled());
        QSignalSpy clicks(pressed, &QAbstractButton::clicked);
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_COMPARE(clicks.count(), 1);
        if (auto* picker = pressed->findChild<QColorDialog*>()) {
            picker->reject();
        }
        rig.updates->installGate.open(QStringLiteral("stopped by the test"));
    }

    // The port chooser by keys: Down picks the next port, Space opens the list and Escape closes
    // it without a change; Tab and Return then connect to the port picked.
    void portChooserByKeys() {
        KeyboardRig rig(KeyboardRig::Indicator::FailingUpdate);
        const auto second = QStringLiteral("/dev/ttyACM1");
        rig.rig.scripted.transport->listed << indicatorPort(second, QStringLiteral("Quorvane (ACM1)"));
        QVERIFY(rig.show());
        auto* chooser = rig.find<QComboBox>("portChooser");
        QTRY_VERIFY_WITH_TIMEOUT(chooser->isEnabled() && chooser->count() == 2, taskPatience);

        chooser->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Down);
        QCOMPARE(chooser->currentData().toString(), second);
        press(Qt::Key_Space);
        QTRY_VERIFY(chooser->view()->isVisible());
        QTest::keyClick(chooser->view(), Qt::Key_Escape);
        QTRY_VERIFY(!chooser->view()->isVisible());
        QCOMPARE(chooser->currentData().toString(), second);
        QTRY_COMPARE(QApplication::focusWidget(), chooser);

        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rig.find<QPushButton>("connectButton"));
        press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(rig.window->store().state(), ConnectionState::Connected, taskPatience);
        QCOMPARE(rig.window->store().portPath(), std::optional(second));
    }

    // Connect by Space: the button is disabled while connecting, and Qt would pass the keyboard on
    // to the language toggle, where the next Space switches the language. It stays on the bar
    // instead, and two more Spaces change nothing; after a failed connection it is back on
    // "Connect".
    void connectingKeepsTheKeyboardOffTheToggles() {
        KeyboardRig rig(KeyboardRig::Indicator::Scripted);
        QVERIFY(rig.show());
        auto& store = rig.window->store();
        auto* connect = rig.find<QPushButton>("connectButton");
        QTRY_VERIFY_WITH_TIMEOUT(connect->isEnabled(), taskPatience);
        connect->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(store.state(), ConnectionState::Connected, taskPatience);
        QCOMPARE(QApplication::focusWidget(), &rig.window->topBar());
        press(Qt::Key_Space);
        press(Qt::Key_Space);
        QTest::qWait(50);
        QCOMPARE(rig.window->preferences().language(), QStringLiteral("en"));
        QCOMPARE(rig.window->preferences().theme(), QStringLiteral("dark"));
        QCOMPARE(store.state(), ConnectionState::Connected);
        // Tab goes on from the bar to its next control.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), connect);

        QTest::mouseClick(connect, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(store.state(), ConnectionState::Disconnected, taskPatience);
        rig.rig.scripted.transport->setOpenFailure(QStringLiteral("Port is busy"));
        QTRY_VERIFY(connect->isEnabled());
        connect->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(store.error().has_value(), taskPatience);
        QTRY_COMPARE(QApplication::focusWidget(), connect);
    }

    // A colour well's picker opens by Space; Escape closes it, puts back the colour it was
    // browsing away from and gives the keyboard back to the well.
    void colourPickerClosesByEscape() {
        KeyboardRig rig(KeyboardRig::Indicator::Simulated);
        QVERIFY(rig.show());
        QVERIFY(rig.connect());
        auto* field = rig.find<ColourField>("colourOrange");
        auto* well = field->well();
        const auto before = field->colour();
        well->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QColorDialog* picker = nullptr;
        QTRY_VERIFY((picker = well->findChild<QColorDialog*>()) && picker->isVisible());
        picker->setCurrentColor(QColor(0x12, 0x34, 0x56));
        QTRY_COMPARE(field->colour(), QStringLiteral("#123456"));
        QTRY_VERIFY(QApplication::focusWidget() && picker->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!well->findChild<QColorDialog*>());
        QCOMPARE(field->colour(), before);
        // The window's own keyboard, which it has again once the window system activates it.
        QTRY_COMPARE(rig.window->focusWidget(), well);
    }

    // Arrows and page keys move a threshold by its steps; Page Down on a control that does not
    // take it scrolls the page.
    void thresholdsAndPageByKeys() {
        KeyboardRig rig(KeyboardRig::Indicator::Simulated);
        QVERIFY(rig.show());
        QVERIFY(rig.connect());
        auto& store = rig.window->store();
        const double start = store.draft()->threshOrange;
        rig.find<QSlider>("thresholdOrange")->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Right);
        QCOMPARE(store.draft()->threshOrange, start + 0.5);
        press(Qt::Key_PageUp);
        QCOMPARE(store.draft()->threshOrange, start + 1.5);
        press(Qt::Key_Left);
        QCOMPARE(store.draft()->threshOrange, start + 1);

        auto* page = rig.find<QScrollArea>("mainScroll")->verticalScrollBar();
        page->setValue(0);
        QVERIFY(page->maximum() > 0);
        rig.find<ColourField>("colourGreen")->well()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_PageDown);
        QTRY_VERIFY(page->value() > 0);
    }

    // While the update overlay covers the window, Tab and Shift+Tab keep the keyboard on it and
    // Escape does not take it away: an update cannot be cancelled.
    void overlayKeepsTheKeyboard() {
        KeyboardRig rig(KeyboardRig::Indicator::FailingUpdate);
        QVERIFY(rig.show());
        QVERIFY(rig.connect());
        auto* overlay = rig.find<FirmwareUpdateOverlay>("updateOverlay");
        rig.find<QPushButton>("retryUpdate")->setFocus(Qt::TabFocusReason);
        rig.rig.scripted.transport->setHoldWrites(true);
        press(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), taskPatience);
        QTRY_COMPARE(QApplication::focusWidget(), overlay);
        for (const auto modifiers : {Qt::NoModifier, Qt::ShiftModifier, Qt::NoModifier}) {
            press(Qt::Key_Tab, modifiers);
            QCOMPARE(QApplication::focusWidget(), overlay);
        }
        press(Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(overlay->isVisible());
        QCOMPARE(QApplication::focusWidget(), overlay);
        rig.rig.scripted.transport->setHoldWrites(false);
        rig.rig.scripted.transport->completeHeldWrites();
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), taskPatience);
        rig.updates->installGate.open(QStringLiteral("stopped by the test"));
    }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
