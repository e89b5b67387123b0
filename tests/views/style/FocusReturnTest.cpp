// Where the keyboard goes when what held it goes away, driven by keys and clicks on a whole window
// with its four cards: the update overlay after "Retry update", the trial card after "Keep this
// firmware", and a dismissed banner. Never onto "Disconnect", where two Spaces would disconnect.
#include "support/WindowRig.h"

#include "support/TaskOutcome.h"
#include "views/colour/ColourTestCard.h"
#include "views/firmware/FirmwareCard.h"
#include "views/firmware/FirmwareUpdateOverlay.h"
#include "views/level/LiveLevelCard.h"
#include "views/settings/ConfigurationCard.h"
#include "views/style/Button.h"
#include "views/style/Card.h"
#include "views/window/Banner.h"
#include "views/window/TopBar.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

const QString developmentTrialInfo =
    QStringLiteral("version=1.0 minsecurity=1 key=development managed=yes pending=no chunk=1024");

// A whole window over a scripted indicator, shown and active, with a built-in 1.0.1 that the
// indicator is offered at once, or none.
struct FocusRig {
    explicit FocusRig(bool withImage = true)
        : image(QStringLiteral("1.0.1"), 2500)
        , rig(SystemPreferences{.preferredLanguages = {QStringLiteral("en-GB")}},
              withImage ? image.path() : QStringLiteral("/nonexistent/none.qfw")) {
        window = rig.makeWindow();
        auto& store = window->store();
        window->setCards(new LiveLevelCard(store), new ConfigurationCard(store), new ColourTestCard(store),
                         new FirmwareCard(store));
        window->setUpdateOverlay(new FirmwareUpdateOverlay(store));
    }

    bool showAndConnect() {
        window->show();
        if (!QTest::qWaitForWindowActive(window.get())) {
            return false;
        }
        const auto outcome = outcomeOf(rig.store->connect(indicatorPath));
        return QTest::qWaitFor([&] { return outcome->done; }, taskPatience) &&
               outcome->value == std::optional(true);
    }

    template <typename T>
    T* find(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    ScriptedIndicator& indicator() const { return *rig.scripted.indicator; }
    ScriptedTransport& transport() const { return *rig.scripted.transport; }
    QPushButton* connectButton() const { return find<QPushButton>("connectButton"); }

    ImageFile image;
    WindowRig rig;
    std::unique_ptr<MainWindow> window;
};

// A key pressed where the keyboard is, as the user presses it.
void press(Qt::Key key) {
    auto* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, key);
}

// The card that holds the keyboard, if any.
const Card* focusedCard() {
    for (const QWidget* at = QApplication::focusWidget(); at; at = at->parentWidget()) {
        if (const auto* card = qobject_cast<const Card*>(at)) {
            return card;
        }
    }
    return nullptr;
}

bool focusIsIn(const QWidget* widget) {
    const auto* focused = QApplication::focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

} // namespace

class FocusReturnTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "Retry update" by Space: the overlay takes the keyboard while the update runs, and gives it
    // back to "Retry update" when it fails again; after an update that succeeds, it stays on the
    // firmware card, and two more Spaces do nothing.
    void afterRetryAndTheOverlay() {
        FocusRig rig;
        auto failing = std::make_shared<bool>(true);
        rig.indicator().override = [failing](const QString& command) -> std::optional<Answer> {
            if (command.startsWith(u"fw begin") && *failing) {
                return Answer::say({QStringLiteral("fw error: image too large")});
            }
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rig.window->store().bundledFirmware().has_value(), taskPatience);
        QVERIFY(rig.showAndConnect());
        auto* card = rig.find<FirmwareCard>("firmwarePanel");
        auto* retry = rig.find<Button>("retryUpdate");
        auto* overlay = rig.find<FirmwareUpdateOverlay>("updateOverlay");
        QTRY_VERIFY_WITH_TIMEOUT(retry->isVisible() && retry->isEnabled(), taskPatience);

        retry->setFocus(Qt::TabFocusReason);
        rig.transport().setHoldWrites(true);
        press(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), taskPatience);
        QTRY_VERIFY(focusIsIn(overlay));
        rig.transport().setHoldWrites(false);
        rig.transport().completeHeldWrites();
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible() && retry->isVisible(), taskPatience);
        QTRY_COMPARE(QApplication::focusWidget(), retry);

        *failing = false;
        rig.indicator().installs = QStringLiteral("1.0.1");
        press(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(rig.window->store().update().value_or(FirmwareUpdateProgress{}).phase,
                                  UpdatePhase::Done, taskPatience);
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible() && !rig.window->store().busy(), taskPatience);
        QTRY_VERIFY(focusIsIn(card));
        QVERIFY(QApplication::focusWidget() != rig.connectButton());
        press(Qt::Key_Space);
        press(Qt::Key_Space);
        QTest::qWait(50);
        QCOMPARE(rig.window->store().state(), ConnectionState::Connected);
    }

    // "Keep this firmware" by Space: disabled while the indicator confirms, then gone; the
    // keyboard stays on the firmware card throughout.
    void afterKeepingTheFirmware() {
        FocusRig rig(false);
        const QStringList trialInfo{QStringLiteral("fw running: version=1.0.1 security=1 size=4096"),
                                    QStringLiteral("fw state: trial trials=1/3"),
                                    QStringLiteral("fw golden: none"), QStringLiteral("fw staged: none"),
                                    QStringLiteral("fw boot: ") + developmentTrialInfo};
        auto confirmed = std::make_shared<bool>(false);
        rig.indicator().override = [trialInfo, confirmed](const QString& command) -> std::optional<Answer> {
            if (command == u"fw confirm") {
                *confirmed = true;
                return std::nullopt;
            }
            if (command == u"fw info" && !*confirmed) {
                return Answer::say(trialInfo);
            }
            return std::nullopt;
        };
        QVERIFY(rig.showAndConnect());
        auto* card = rig.find<FirmwareCard>("firmwarePanel");
        auto* keep = rig.find<Button>("keepThisFirmware");
        QTRY_VERIFY_WITH_TIMEOUT(keep->isVisible() && keep->isEnabled(), taskPatience);

        keep->setFocus(Qt::TabFocusReason);
        rig.transport().setHoldWrites(true);
        press(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!keep->isEnabled(), taskPatience);
        QVERIFY(focusIsIn(card));
        rig.transport().setHoldWrites(false);
        rig.transport().completeHeldWrites();
        QTRY_VERIFY_WITH_TIMEOUT(!keep->isVisible() && !rig.window->store().busy(), taskPatience);
        QVERIFY(focusIsIn(card));
        press(Qt::Key_Space);
        press(Qt::Key_Space);
        QTest::qWait(50);
        QCOMPARE(rig.window->store().state(), ConnectionState::Connected);
    }

    // The error banner's "×", pressed by Space or clicked, or Escape in the banner, gives the keyboard back
    // to where it was before; when that is "Disconnect", to a card instead.
    void afterDismissingABanner_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("returns");
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("theme toggle, Space") << "themeToggle" << true << true << Qt::Key_Space;
        QTest::newRow("theme toggle, Escape") << "themeToggle" << true << true << Qt::Key_Escape;
        QTest::newRow("theme toggle, click") << "themeToggle" << false << true << Qt::Key_unknown;
        QTest::newRow("disconnect, Space") << "connectButton" << true << false << Qt::Key_Space;
        QTest::newRow("disconnect, click") << "connectButton" << false << false << Qt::Key_unknown;
    }

    void afterDismissingABanner() {
        QFETCH(QString, before);
        QFETCH(bool, byKey);
        QFETCH(bool, returns);
        QFETCH(Qt::Key, key);
        FocusRig rig(false);
        QVERIFY(rig.showAndConnect());
        auto* previous = rig.window->findChild<QPushButton*>(before);
        QTRY_VERIFY(previous->isVisible() && previous->isEnabled());
        previous->setFocus(Qt::TabFocusReason);
        rig.window->store().setError(QStringLiteral("Port is busy"));
        auto* banner = rig.find<Banner>("errorBanner");
        QTRY_VERIFY(banner->isVisible());
        auto* close = banner->closeButton();
        if (byKey) {
            close->setFocus(Qt::TabFocusReason);
            press(key);
        } else {
            QTest::mouseClick(close, Qt::LeftButton);
        }
        QTRY_VERIFY(!banner->isVisible());
        QCOMPARE(rig.window->store().error(), std::nullopt);
        if (returns) {
            QTRY_COMPARE(QApplication::focusWidget(), previous);
        } else {
            QTRY_VERIFY(focusedCard());
            QVERIFY(QApplication::focusWidget() != rig.connectButton());
            press(Qt::Key_Space);
            press(Qt::Key_Space);
            QTest::qWait(50);
            QCOMPARE(rig.window->store().state(), ConnectionState::Connected);
        }
    }
};

QTEST_MAIN(FocusReturnTest)
#include "FocusReturnTest.moc"
