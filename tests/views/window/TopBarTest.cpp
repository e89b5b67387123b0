/*
 * Drives a real TopBar over a DeviceStore whose device is scripted, and checks what the user would
 * see and press. BarRig joins the pieces: the transport's port list and the indicator's answers
 * feed the store, the store's changed signal calls the bar's refresh, and clicks on the bar go
 * back to the store. News arrives through the event loop, so a test first waits with a QTRY macro
 * for the expected state and then compares the rest directly. Tests change the scripted side while
 * the bar is running to see how it follows.
 */
#include "support/ScriptedIndicator.h"

#include "support/EventCounter.h"
#include "support/TaskOutcome.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/level/BatteryGauge.h"
#include "views/style/Button.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"
#include "views/window/ConnectionDot.h"
#include "views/window/ThemeToggle.h"
#include "views/window/TopBar.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Gives the port the marks of an indicator, the likely flag and the vendor id, so that the chooser
// offers it. Tests compare the label with the chooser's text and the path with its item data.
PortInfo indicatorPort(const QString& path, const QString& label) {
    return PortInfo{.path = path, .label = label, .likelyQuorvane = true, .vid = quorvaneVendorId};
}

const PortInfo first = indicatorPort(QStringLiteral("/dev/ttyACM0"), QStringLiteral("Quorvane (ACM0)"));
const PortInfo second = indicatorPort(QStringLiteral("/dev/ttyACM1"), QStringLiteral("Quorvane (ACM1)"));
// Sets neither the flag nor a vendor id. In a list of three ports holding this one, the chooser
// ends up with two entries.
const PortInfo other = PortInfo{.path = QStringLiteral("/dev/ttyS0"), .label = QStringLiteral("ttyS0")};

// A top bar over a store over a scripted indicator, redrawn whenever the store changes.
struct BarRig {
    // The order matters: the catalogue is installed before the bar is built, so the bar's first
    // texts are already in the wanted language, and the ports are in place before the bar exists.
    // The rig itself ties changed to refresh, with the bar as receiver, so the link ends with the
    // bar. The bar must be shown, since a child of a hidden window never reports isVisible() as
    // true.
    explicit BarRig(QList<PortInfo> ports, QStringView language = u"en")
        : catalogue(language) {
        catalogue.install();
        scripted.transport->listed = std::move(ports);
        bar = std::make_unique<TopBar>(*scripted.store);
        bar->setLocale(catalogue.numberLocale());
        QObject::connect(scripted.store.get(), &DeviceStore::changed, bar.get(), &TopBar::refresh);
        bar->resize(1100, bar->sizeHint().height());
        bar->show();
    }

    // Looks a widget up by object name and type at any depth below the bar. A wrong name or type
    // gives null, which the helpers below use without checking, so renaming a widget means
    // renaming it here too.
    template <typename T>
    T* find(const char* name) const {
        return bar->findChild<T*>(QLatin1String(name));
    }
    QComboBox* chooser() const { return find<QComboBox>("portChooser"); }
    Button* connectButton() const { return find<Button>("connectButton"); }
    QString stateText() const { return find<QLabel>("stateText")->text(); }

    // Members are destroyed from the last to the first: the bar goes before the store it refers
    // to, and the catalogue goes last. Keep this order.
    MessageCatalogue catalogue;
    ScriptedStore scripted;
    std::unique_ptr<TopBar> bar;
};

// Turns the picture into a word that the data rows can hold and a failed comparison can print.
QString pictureName(const ThemeToggle& toggle) {
    return toggle.picture() == ThemeToggle::Picture::Sun ? QStringLiteral("sun") : QStringLiteral("moon");
}

// How near `colour` is to the mix of `from` and `to` that resembles it most, channel by channel,
// and how far along from `from` to `to` that mix is (0 to 1).
std::pair<int, double> nearestMix(const QColor& colour, const QColor& from, const QColor& to) {
    // Treats the colours as points in red, green and blue and projects the seen one onto the line
    // between the two ends. From (0,0,0) to (100,100,100), the colour (50,50,53) gives along 15300
    // and length 30000, so share is 0.51, the mix is 51 in each channel and the distance is 2.
    const std::array<int, 3> start{from.red(), from.green(), from.blue()};
    const std::array<int, 3> end{to.red(), to.green(), to.blue()};
    const std::array<int, 3> seen{colour.red(), colour.green(), colour.blue()};
    double along = 0;
    double length = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        along += double(seen[channel] - start[channel]) * (end[channel] - start[channel]);
        length += double(end[channel] - start[channel]) * (end[channel] - start[channel]);
    }
    // The two ends must differ, or length is zero and the share has no meaning. Clamping keeps a
    // colour beyond either end from matching a mix outside the range: it is measured against the
    // end itself and shows up as distance.
    const double share = std::clamp(along / length, 0.0, 1.0);
    int distance = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const double mix = start[channel] + share * (end[channel] - start[channel]);
        // The worst channel counts, not the sum, so the caller's tolerance applies to each channel
        // separately.
        distance = std::max(distance, static_cast<int>(std::lround(std::abs(seen[channel] - mix))));
    }
    return {distance, share};
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data fills the rows for the
// slot of the same name. Bars and stores are not shared between tests. The theme, however, is
// applied to the whole application and outlives the test that sets it, so a test that reads
// colours applies its own theme first.
class TopBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void disconnectedOffersTheFirstIndicator() {
        BarRig rig({other, first, second});
        // The store learns of the ports only once events run, so this wait has to come before the
        // direct comparisons below.
        QTRY_COMPARE(rig.chooser()->count(), 2);
        QCOMPARE(rig.chooser()->itemText(0), first.label);
        QCOMPARE(rig.chooser()->currentData().toString(), first.path);
        QVERIFY(rig.chooser()->isVisible());
        QVERIFY(rig.chooser()->isEnabled());
        QCOMPARE(rig.stateText(), QStringLiteral("not connected"));
        QCOMPARE(rig.find<ConnectionDot>("connectionDot")->property("class").toString(),
                 QStringLiteral("dot dot-off"));
        QCOMPARE(rig.connectButton()->text(), QStringLiteral("Connect"));
        QCOMPARE(rig.connectButton()->variant(), Button::Variant::Primary);
        QVERIFY(rig.connectButton()->isEnabled());
        QVERIFY(!rig.find<BatteryGauge>("batteryGauge")->isVisible());
    }

    void connectedHidesTheChooserAndShowsThePath() {
        BarRig rig({first, second});
        // Fixes the answer to one command. Returning nullopt leaves the others to the scripted
        // indicator, which must still answer them for the connection to succeed.
        rig.scripted.indicator->override = [](const QString& command) -> std::optional<Answer> {
            if (command == QStringLiteral("battery")) {
                return Answer::say({QStringLiteral("battery: 3.62 V, 7.4 %, charging")});
            }
            return std::nullopt;
        };
        QTRY_COMPARE(rig.chooser()->count(), 2);
        // The user's choice is the port that gets connected.
        rig.chooser()->setCurrentIndex(1);
        // setCurrentIndex alone does not send activated, which Qt keeps for choices made by the
        // user. Sending it by hand is what makes this count as the user's choice.
        Q_EMIT rig.chooser()->activated(1);
        QTest::mouseClick(rig.connectButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.scripted.store->state(), ConnectionState::Connected, taskPatience);
        QCOMPARE(rig.scripted.transport->openedPath(), std::optional(second.path));

        // The store is already connected here, but the label follows through the changed signal,
        // so it is waited for. The checks after it read the same refresh.
        QTRY_COMPARE(rig.stateText(), second.path);
        QVERIFY(!rig.chooser()->isVisible());
        QCOMPARE(rig.connectButton()->text(), QStringLiteral("Disconnect"));
        QCOMPARE(rig.connectButton()->variant(), Button::Variant::Danger);
        QCOMPARE(rig.find<ConnectionDot>("connectionDot")->property("class").toString(),
                 QStringLiteral("dot dot-on"));
        auto* gauge = rig.find<BatteryGauge>("batteryGauge");
        QTRY_VERIFY(gauge->isVisible());
        // The scripted 7.4 % is low enough for the bad class, and the tool tip rounds it to 7 %.
        // Charging adds its own class beside the level and does not replace it.
        QCOMPARE(gauge->property("class").toString(), QStringLiteral("battery battery-bad battery-charging"));
        QCOMPARE(gauge->toolTip(), QStringLiteral("Battery — 7 % · 3.62 V · charging"));

        QTest::mouseClick(rig.connectButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.scripted.store->state(), ConnectionState::Disconnected, taskPatience);
        QTRY_VERIFY(rig.chooser()->isVisible());
        // The same gauge pointer is still used after disconnecting: the bar hides the gauge and
        // keeps the widget.
        QVERIFY(!gauge->isVisible());
        QCOMPARE(rig.stateText(), QStringLiteral("not connected"));
    }

    // The store changes with every reading, and the bar shows no reading: it sets nothing again.
    void aReadingLeavesTheBarAlone() {
        BarRig rig({first});
        int readings = 0;
        rig.scripted.indicator->override = [&readings](const QString& command) -> std::optional<Answer> {
            if (command == QStringLiteral("dba")) {
                ++readings;
                // Successive readings differ, so the store has something new each time. The
                // remainder is taken first: reading 1 gives 41.3, reading 6 gives 47.8, reading 7
                // drops to 40.0 and reading 8 is 41.3 again.
                return Answer::say({QStringLiteral("dba: %1 dBA").arg(40 + readings % 7 * 1.3, 0, 'f', 1)});
            }
            return std::nullopt;
        };
        QTRY_COMPARE(rig.chooser()->count(), 1);
        auto& store = *rig.scripted.store;
        const auto connected = outcomeOf(store.connect(first.path));
        // Connecting changes the state, the draft and the battery, and those may rightly redraw
        // the bar. Counting starts only after they have settled, or their updates would be blamed
        // on the readings.
        QTRY_VERIFY_WITH_TIMEOUT(store.state() == ConnectionState::Connected && store.draft() &&
                                     store.battery() && !store.busy(),
                                 taskPatience);

        const QSignalSpy changes(&store, &DeviceStore::changed);
        // Qt sends ToolTipChange whenever setToolTip is called, even with the same text, so this
        // catches a refresh that sets again what is already there, which comparing texts would
        // miss.
        const EventCounter told(QEvent::ToolTipChange);
        const EventCounter relabelled(QEvent::LanguageChange);
        // Which of what the bar watches moved, at any change of the store: a refresh the readings
        // did not cause names its cause.
        QStringList moved;
        const auto startState = store.state();
        const auto startPort = store.portPath();
        const auto startBattery = store.battery();
        const auto startPorts = store.ports();
        // Context object for the connection below. It is declared after the values the lambda
        // captures by reference, so it is destroyed before them and the lambda cannot run once
        // they are gone.
        const QObject watch;
        QObject::connect(&store, &DeviceStore::changed, &watch, [&] {
            const std::array<std::pair<bool, const char*>, 4> fields{{
                {store.state() != startState, "state"},
                {store.portPath() != startPort, "port"},
                {store.battery() != startBattery, "battery"},
                {store.ports() != startPorts, "port list"},
            }};
            for (const auto& [changed, name] : fields) {
                // Names a field once, however many later changes still find it different from its
                // starting value.
                if (changed && !moved.contains(QLatin1String(name))) {
                    moved.append(QLatin1String(name));
                }
            }
        });
        const int before = readings;
        // Without this wait the test could pass because nothing had happened. It asks for four
        // further readings and also four store changes, since a command being asked does not yet
        // mean that the store has announced the answer.
        QTRY_VERIFY(readings >= before + 4 && changes.count() >= 4);
        const QString cause = QStringLiteral("moved: [%1]; language changes: %2")
                                  .arg(moved.join(u", "))
                                  .arg(relabelled.of(rig.bar.get()));
        QVERIFY2(told.of(rig.bar.get()) == 0, qPrintable(cause));
        // The bar's own count says nothing of its children, whose tool tips are set separately, so
        // each child widget is checked and named on failure.
        for (const auto* part : rig.bar->findChildren<QWidget*>()) {
            QVERIFY2(told.of(part) == 0, qPrintable(part->objectName() + u' ' + cause));
        }
        QCOMPARE(rig.stateText(), first.path);
    }

    void connectingDisablesTheChooserAndTheButton() {
        BarRig rig({first});
        // An indicator that never identifies keeps the store connecting for a while.
        rig.scripted.indicator->override = [](const QString& command) -> std::optional<Answer> {
            return command == QStringLiteral("id") ? std::optional(Answer::silence()) : std::nullopt;
        };
        QTRY_COMPARE(rig.chooser()->count(), 1);
        // The outcome is kept so the end of the attempt can be awaited below. The checks in
        // between rely on the attempt still being under way.
        const auto connecting = outcomeOf(rig.scripted.store->connect(first.path));
        QTRY_COMPARE(rig.stateText(), QStringLiteral("connecting…"));
        QCOMPARE(rig.find<ConnectionDot>("connectionDot")->property("class").toString(),
                 QStringLiteral("dot dot-pending"));
        QVERIFY(!rig.chooser()->isEnabled());
        QVERIFY(!rig.connectButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(connecting->done, taskPatience);
        // Once the attempt has ended, the button has to become usable again so that the user can
        // retry.
        QTRY_VERIFY(rig.connectButton()->isEnabled());
    }

    void noIndicatorFound() {
        BarRig rig({other});
        QTRY_VERIFY(rig.scripted.store->allPorts().size() == 1);
        // The bar hears of the store's change in its turn.
        QTRY_COMPARE(rig.chooser()->count(), 1);
        // The single entry is a placeholder, not the plain serial port, which the store does list
        // among all its ports. The list and the button are disabled because there is nothing to
        // connect to.
        QCOMPARE(rig.chooser()->currentText(), QStringLiteral("no Quorvane found"));
        QCOMPARE(rig.chooser()->currentData().toString(), QString());
        QVERIFY(!rig.chooser()->isEnabled());
        QVERIFY(!rig.connectButton()->isEnabled());
    }

    void theChoiceFallsBackWhenItsPortGoes() {
        BarRig rig({first, second});
        QTRY_COMPARE(rig.chooser()->count(), 2);
        rig.chooser()->setCurrentIndex(1);
        Q_EMIT rig.chooser()->activated(1);

        // A listing that still has the chosen port keeps it, even when it moves.
        rig.scripted.transport->listed = {second, first};
        // Waits for the new order itself. The count stays at two through the swap, so waiting on
        // it would pass before the new listing had arrived.
        QTRY_COMPARE(rig.chooser()->itemData(0).toString(), second.path);
        QCOMPARE(rig.chooser()->currentData().toString(), second.path);

        // Unplugged: the first remaining indicator.
        rig.scripted.transport->listed = {first};
        QTRY_COMPARE(rig.chooser()->count(), 1);
        QCOMPARE(rig.chooser()->currentData().toString(), first.path);
        QVERIFY(rig.connectButton()->isEnabled());

        // The choice is gone for good: when the port comes back, the first port stays shown.
        rig.scripted.transport->listed = {first, second};
        QTRY_COMPARE(rig.chooser()->count(), 2);
        // Falling back forgets the earlier choice. If the bar kept it, the returning second port
        // would be selected again under the user's hand.
        QCOMPARE(rig.chooser()->currentData().toString(), first.path);

        // Nothing left: the no-device option, with the button disabled.
        rig.scripted.transport->listed = {};
        QTRY_COMPARE(rig.chooser()->currentText(), QStringLiteral("no Quorvane found"));
        QVERIFY(!rig.connectButton()->isEnabled());
    }

    // Covers the choice rule by itself: the chosen port if it is listed, else the first listed
    // one, else none.
    void shownPortPath_data() {
        QTest::addColumn<QList<PortInfo>>("ports");
        QTest::addColumn<std::optional<QString>>("chosen");
        QTest::addColumn<std::optional<QString>>("shown");
        const std::optional<QString> none;
        QTest::newRow("chosen and listed")
            << QList{first, second} << std::optional(second.path) << std::optional(second.path);
        QTest::newRow("chosen, gone")
            << QList{first} << std::optional(second.path) << std::optional(first.path);
        // The list is reversed here, so the expected second port shows that position in the list
        // decides, not the order of the paths.
        QTest::newRow("nothing chosen") << QList{second, first} << none << std::optional(second.path);
        QTest::newRow("empty list") << QList<PortInfo>{} << std::optional(first.path) << none;
    }

    void shownPortPath() {
        QFETCH(QList<PortInfo>, ports);
        QFETCH(std::optional<QString>, chosen);
        QFETCH(std::optional<QString>, shown);
        // The rule is a static function of the list and the choice, so no bar, store or event loop
        // is needed.
        QCOMPARE(TopBar::shownPortPath(ports, chosen), shown);
    }

    // A transport that lets the user pick the port itself: no chooser, "Choose device…".
    void aTransportThatCannotEnumerate() {
        BarRig rig({first});
        rig.scripted.transport->setCanEnumerate(false);
        // The flag is changed after the rig is built, so the bar is refreshed by hand instead of
        // waiting for the store to announce a change.
        rig.bar->refresh();
        QVERIFY(!rig.chooser()->isVisible());
        QCOMPARE(rig.connectButton()->text(), QStringLiteral("Choose device…"));
        QVERIFY(rig.connectButton()->isEnabled());
        QTest::mouseClick(rig.connectButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.scripted.store->state(), ConnectionState::Connected, taskPatience);
        // No path: the transport asks the user.
        QCOMPARE(rig.scripted.transport->openedPath(), std::optional(QString()));
    }

    void toggles_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("languageLabel");
        QTest::addColumn<QString>("languageName");
        QTest::addColumn<QString>("themePicture");
        QTest::addColumn<QString>("themeName");
        // The language label shows the language in use, while its tool tip offers the other one in
        // that other language, for a reader who cannot read the current one. The theme picture
        // shows where a click leads, a sun while dark, and its name is in the language in use.
        QTest::newRow("English dark") << "en"
                                      << "dark"
                                      << "EN"
                                      << "Passer en français"
                                      << "sun"
                                      << "Switch to light mode";
        QTest::newRow("English light") << "en"
                                       << "light"
                                       << "EN"
                                       << "Passer en français"
                                       << "moon"
                                       << "Switch to dark mode";
        QTest::newRow("French dark") << "fr"
                                     << "dark"
                                     << "FR"
                                     << "Switch to English"
                                     << "sun"
                                     << "Passer en mode clair";
        QTest::newRow("French light") << "fr"
                                      << "light"
                                      << "FR"
                                      << "Switch to English"
                                      << "moon"
                                      << "Passer en mode sombre";
    }

    void toggles() {
        QFETCH(QString, language);
        QFETCH(QString, theme);
        QFETCH(QString, languageLabel);
        QFETCH(QString, languageName);
        QFETCH(QString, themePicture);
        QFETCH(QString, themeName);

        BarRig rig({first}, language);
        // The rig's catalogue decides the language of the texts. The bar is told separately which
        // language and theme are current, and the two toggles depend on that.
        rig.bar->setPreferences(language, theme);
        auto* languageToggle = rig.find<QPushButton>("languageToggle");
        auto* themeToggle = rig.find<ThemeToggle>("themeToggle");
        QCOMPARE(languageToggle->text(), languageLabel);
        QCOMPARE(languageToggle->toolTip(), languageName);
        QCOMPARE(languageToggle->accessibleName(), languageName);
        // Marked as written in the other language.
        QCOMPARE(languageToggle->locale().language(), language == u"en" ? QLocale::French : QLocale::English);
        QCOMPARE(pictureName(*themeToggle), themePicture);
        QCOMPARE(themeToggle->toolTip(), themeName);
        QCOMPARE(themeToggle->accessibleName(), themeName);

        // The spies must exist before the clicks, as they record only what is sent after they are
        // made. Crossed or doubled signals would show in the counts.
        QSignalSpy languageRequests(rig.bar.get(), &TopBar::languageToggleRequested);
        QSignalSpy themeRequests(rig.bar.get(), &TopBar::themeToggleRequested);
        QTest::mouseClick(languageToggle, Qt::LeftButton);
        QTest::mouseClick(themeToggle, Qt::LeftButton);
        QCOMPARE(languageRequests.count(), 1);
        QCOMPARE(themeRequests.count(), 1);
    }

    // The sun and the moon are drawn, not written: the toggle holds no text, and at every pixel
    // ratio its picture is in the theme's text colour (with the edges mixed into the toggle's
    // background, nothing else), present, and drawn at the screen's resolution: the mixed edge
    // stays about one device pixel wide, so it takes a smaller share of a larger picture.
    void themePictureIsDrawnSharpInTheInk_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark: the sun") << "dark";
        QTest::newRow("light: the moon") << "light";
    }

    void themePictureIsDrawnSharpInTheInk() {
        QFETCH(QString, theme);
        // Applied before the bar is built and for each row, so the colours do not depend on the
        // theme left by the row before.
        applyTheme(*qApp, theme);
        BarRig rig({first});
        rig.bar->setPreferences(QStringLiteral("en"), theme);
        auto* toggle = rig.find<ThemeToggle>("themeToggle");
        QVERIFY(toggle->text().isEmpty());
        QCOMPARE(toggle->size(), QSize(32, 32));
        const auto colours = ThemePalette::forTheme(theme);
        QCOMPARE(toggle->ink(), colours.text);

        std::map<double, double> edgeShare;
        for (const double ratio : {1.0, 1.5, 2.0}) {
            // The image is 32, 48 or 64 pixels wide for the three ratios. With the device pixel
            // ratio set, the toggle still draws in its own 32 by 32 units and Qt scales them up.
            QImage picture(toggle->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            // A new QImage holds undefined pixels, so it needs a known ground. The bar's surface
            // colour is used, while the toggle's own background is the second surface.
            picture.fill(colours.surface);
            toggle->render(&picture);
            // Takes a position in the toggle's units and cuts it down to a device pixel: (11.5,
            // 16.5) at ratio 1.5 is 17.25 and 24.75, so pixel (17, 24).
            const auto at = [&](double x, double y) {
                return picture.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
            };
            // Inside the one-pixel border.
            const int inner = static_cast<int>(std::ceil(2 * ratio));
            int full = 0;
            int edge = 0;
            for (int y = inner; y < picture.height() - inner; ++y) {
                for (int x = inner; x < picture.width() - inner; ++x) {
                    const auto [distance, share] =
                        nearestMix(picture.pixelColor(x, y), colours.secondSurface, colours.text);
                    // A difference of up to three per channel allows for rounding when edges are
                    // blended. Anything further off is a colour that is neither ink, background
                    // nor a mix of them.
                    QVERIFY2(distance <= 3, qPrintable(QStringLiteral("%1x: a stray colour %2 at %3,%4")
                                                           .arg(ratio)
                                                           .arg(picture.pixelColor(x, y).name())
                                                           .arg(x)
                                                           .arg(y)));
                    // Above 0.95 a pixel counts as ink, between 0.05 and 0.95 as edge, and below
                    // that as background, which is in neither count.
                    full += share > 0.95 ? 1 : 0;
                    edge += share > 0.05 && share <= 0.95 ? 1 : 0;
                }
            }
            // Area grows with the square of the ratio, so the least count is 20, 45 and 80. It
            // also keeps the division below from having zero under it.
            QVERIFY2(full >= 20 * ratio * ratio,
                     qPrintable(QStringLiteral("%1x: %2 pixels").arg(ratio).arg(full)));
            edgeShare[ratio] = double(edge) / full;
            // Which picture: the sun's disc fills the middle; the moon's middle is cut away, its
            // body lies to the left.
            const auto middle = at(16, 16);
            const auto left = at(11.5, 16.5);
            // These samples are compared exactly, with no tolerance, so they must lie well inside
            // a flat area at all three ratios.
            if (theme == u"dark") {
                QCOMPARE(middle, colours.text);
            } else {
                QCOMPARE(middle, colours.secondSurface);
                QCOMPARE(left, colours.text);
            }
        }
        // Edge pixels grow with the ratio and ink with its square, so a sharp picture at 2x has
        // about half the edge share it has at 1x; 0.75 leaves room for rounding. A 1x picture
        // merely enlarged would keep about the same share and fail. The ratios are exact as
        // doubles, so the map finds its keys.
        QVERIFY2(
            edgeShare[2.0] < 0.75 * edgeShare[1.0],
            qPrintable(
                QStringLiteral("edge share %1 at 1x, %2 at 2x").arg(edgeShare[1.0]).arg(edgeShare[2.0])));
        QVERIFY(edgeShare[1.5] < edgeShare[1.0]);
    }

    void theBrand() {
        // French shows which parts are translated: the product name and version stay as they are,
        // and only the tool tip changes.
        BarRig rig({first}, u"fr");
        QCOMPARE(rig.find<QLabel>("productHeading")->text(), QStringLiteral("Quorvane"));
        QCOMPARE(rig.find<QLabel>("appVersion")->text(), QStringLiteral("v1.0.4"));
        QCOMPARE(rig.find<QLabel>("appVersion")->toolTip(), QStringLiteral("Version de l'application"));
        // The logo is decoration: drawn, but not in what assistive tools list; "Quorvane" is
        // said once, by the heading.
        auto* brand = rig.find<QWidget>("brand");
        auto* tools = QAccessible::queryAccessibleInterface(brand);
        QStringList listed;
        for (int index = 0; index < tools->childCount(); ++index) {
            listed << tools->child(index)->text(QAccessible::Name);
        }
        // Sorting makes the comparison independent of the order of the children. A logo added to
        // the list, or a name said twice, would still make it longer and fail.
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("Quorvane"), QStringLiteral("v1.0.4")}));
        // Waits for the window to be on screen, so the layout has placed the children before
        // positions and pixels are read.
        QVERIFY(QTest::qWaitForWindowExposed(rig.bar.get()));
        const auto picture = brand->grab().toImage();
        const auto heading = rig.find<QLabel>("productHeading");
        QCOMPARE(heading->x(), 28 + 10);
        QVERIFY(picture.pixelColor(14, brand->height() / 2).alpha() > 0);
        // An opaque pixel alone could be plain background. The sample at x 14 must also differ
        // from one at x 35, just left of the heading and near the top, to show that something is
        // drawn there.
        QVERIFY(picture.pixelColor(14, brand->height() / 2) != picture.pixelColor(heading->x() - 3, 1));
    }

    void wrapsOntoTwoLinesWhenNarrow() {
        BarRig rig({first});
        QTRY_COMPARE(rig.chooser()->count(), 1);
        rig.bar->resize(1100, rig.bar->height());
        QTRY_VERIFY(!rig.bar->isWrapped());
        // Taken while the bar is on one line, as the measure for the wrapped height below.
        const int oneLine = rig.bar->sizeHint().height();
        rig.bar->resize(480, rig.bar->height());
        QTRY_VERIFY(rig.bar->isWrapped());
        QVERIFY(rig.bar->sizeHint().height() > oneLine);
        // Nothing above the bar gives it the taller height it now asks for, so the test does. The
        // positions of the two rows are checked only after that.
        rig.bar->resize(480, rig.bar->sizeHint().height());
        const auto* brand = rig.find<QWidget>("brand");
        const auto* controls = rig.find<QWidget>("topBarControls");
        QTRY_VERIFY(controls->geometry().top() > brand->geometry().bottom());
        QVERIFY(controls->geometry().right() < rig.bar->width());
        // Widening again must undo the wrap, so the bar cannot get stuck on two lines.
        rig.bar->resize(1100, rig.bar->height());
        QTRY_VERIFY(!rig.bar->isWrapped());
    }
};

// Supplies main with an application object and runs the slots. The class is declared in a source
// file, so the code moc generates for it has to be included here, after the class.
QTEST_MAIN(TopBarTest)
#include "TopBarTest.moc"
