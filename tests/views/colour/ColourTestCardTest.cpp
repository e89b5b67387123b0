// The colour test card over a scripted indicator: the picker's field, hue slider and hexadecimal
// box, the throttled sends while connected, nothing while not, and the release of the light by a
// press outside the card.
#include "views/colour/ColourTestCard.h"
#include "store/DeviceStore.h"
#include "support/CardPictures.h"
#include "support/ScriptedIndicator.h"
#include "support/TaskOutcome.h"
#include "views/colour/ColourPicker.h"
#include "views/colour/ColourPickerField.h"
#include "views/colour/ColourPickerHueSlider.h"
#include "views/colour/ColourPickerSwatch.h"
#include "views/colour/HsvColour.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/style/Card.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

namespace {

constexpr int patience = 10000; // ms
const QString ledAuto = QStringLiteral("led auto");

// The top bar, the colour test card and another card, as the window lays them out.
struct Page {
    // The widgets become children of the window and are deleted with it. Tests declare the Rig
    // before the Page, so the card is gone before the store it was given.
    explicit Page(DeviceStore& store) {
        auto* layout = new QVBoxLayout(&window);
        topBar = new QFrame(&window);
        topBar->setMinimumHeight(40);
        layout->addWidget(topBar);
        panel = new ColourTestCard(store, ColourTestTiming{}, &window);
        layout->addWidget(panel);
        otherCard = new Card(QStringLiteral("Configuration"), &window);
        otherLabel = new QLabel(QStringLiteral("Thresholds"), otherCard->body());
        otherCard->bodyLayout()->addWidget(otherLabel);
        layout->addWidget(otherCard);
        window.resize(420, 560);
        window.show();
    }

    ColourPicker& picker() const { return *panel->picker(); }
    ColourPickerField& field() const { return *picker().field(); }
    QLineEdit& box() const { return *picker().hexBox(); }

    // Where the field shows saturation `s` and value `v`.
    QPoint fieldPoint(double s, double v) const {
        const auto rect = field().fieldRect();
        // Saturation grows to the right and value grows upwards, hence 1 - v. With the 220 by 130
        // field, s 0.3 and v 0.6 give 66 pixels right and 52 down. A value of 0 lands one row
        // below the rectangle's last row, as the rows run from 0 to 129.
        return {rect.left() + qRound(s * rect.width()), rect.top() + qRound((1 - v) * rect.height())};
    }

    QWidget window;
    QFrame* topBar = nullptr;
    ColourTestCard* panel = nullptr;
    Card* otherCard = nullptr;
    QLabel* otherLabel = nullptr;
};

// A store over a scripted indicator that polls too rarely to come between the colours.
struct Rig {
    // The path names no image file, so the store has no built-in firmware to install while the
    // colours are tested.
    Rig()
        : scripted(QStringLiteral("/nonexistent/none.qfw"), quietTiming()) {}

    // Starts from the quick timing, so connecting stays short, and lifts just the two polls to an
    // hour, far beyond the ten seconds a single wait may last.
    static DeviceStoreTiming quietTiming() {
        auto timing = quickStoreTiming();
        timing.levelPoll = 1h;
        timing.batteryPoll = 1h;
        return timing;
    }

    DeviceStore& store() const { return *scripted.store; }
    ScriptedIndicator& indicator() const { return *scripted.indicator; }
    // Keeps order and repeats, so comparing the whole list also proves that nothing was sent
    // twice. The pattern takes colours and the release alike, and leaves out what connecting sent.
    QStringList ledCommands() const {
        return indicator().heard.filter(QRegularExpression(QStringLiteral("^led ")));
    }

    ScriptedStore scripted;
};

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot with a _data partner once per
// row. The tests build their own Rig and page, so no colour or connection carries over. What lasts
// is the catalogue of initTestCase() and the theme that pictures() applies to the application;
// pictures() is the last slot, so its theme reaches no other test.
class ColourTestCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        catalogue_ = std::make_unique<MessageCatalogue>(MessageCatalogue::english);
        catalogue_->install();
    }

    void startsWhiteAndNamesItsParts() {
        Rig rig;
        Page page(rig.store());
        QCOMPARE(page.panel->title(), QStringLiteral("Color test"));
        QCOMPARE(page.panel->colour(), QStringLiteral("#FFFFFF"));
        QCOMPARE(page.box().text(), QStringLiteral("#FFFFFF"));
        // White has saturation 0 and so no hue of its own; 0 is what the picker starts with. The
        // outer parentheses keep the macro from splitting its argument at the commas inside the
        // braces.
        QCOMPARE(page.picker().hsv(), (HsvColour{0, 0, 1}));
        QCOMPARE(page.picker().hueSlider()->accessibleName(), QStringLiteral("Hue"));
        QCOMPARE(page.box().accessibleName(), QStringLiteral("Hex colour"));
        QCOMPARE(page.field().cursor().shape(), Qt::CrossCursor);
        QCOMPARE(page.field().fieldRect().size(), QSize(220, 130));
        // The ring sits on white, the field's top left corner, drawn whole.
        QCOMPARE(page.field().ringCentre(), QPointF(page.field().fieldRect().topLeft()));
    }

    void pickerParts_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("expected");

        // Half the saturation and half the value at hue 0: red is 127.5, rounded to 128, green and
        // blue are 63.75, rounded to 64, so #804040.
        QTest::newRow("press in the field") << "press" << hsvToHex(0, 0.5, 0.5);
        // Right and below the field, so s is cut to 1 and v to 0, which is black.
        QTest::newRow("press beyond the field is bounded") << "press outside" << hsvToHex(0, 1, 0);
        // With s 0 the colour is #FFFFFF at 180 degrees as it was at 0, so this row shows that a
        // pick is told even when the hexadecimal text stays the same.
        QTest::newRow("hue slider press keeps s and v") << "hue" << hsvToHex(180, 0, 1);
        QTest::newRow("arrow key in the field") << "field key" << hsvToHex(0, 0.01, 1);
        QTest::newRow("arrow key on the hue slider") << "hue key" << hsvToHex(1, 0, 1);
    }

    void pickerParts() {
        QFETCH(QString, gesture);
        QFETCH(QString, expected);
        Rig rig;
        Page page(rig.store());
        QSignalSpy picked(&page.picker(), &ColourPicker::colourPicked);

        if (gesture == u"press") {
            QTest::mousePress(&page.field(), Qt::LeftButton, {}, page.fieldPoint(0.5, 0.5));
            QTest::mouseRelease(&page.field(), Qt::LeftButton, {}, page.fieldPoint(0.5, 0.5));
        } else if (gesture == u"press outside") {
            const auto corner = page.field().rect().bottomRight();
            QTest::mousePress(&page.field(), Qt::LeftButton, {}, corner);
            QTest::mouseRelease(&page.field(), Qt::LeftButton, {}, corner);
        } else if (gesture == u"hue") {
            auto* slider = page.picker().hueSlider();
            QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
        } else if (gesture == u"field key") {
            QTest::keyClick(&page.field(), Qt::Key_Right);
        } else {
            QTest::keyClick(page.picker().hueSlider(), Qt::Key_Right);
        }

        // One gesture, one signal: a release at the place of the press must not count as a second
        // pick.
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toString(), expected);
        QCOMPARE(page.box().text(), expected);
        QCOMPARE(page.picker().lastColour(), expected);
        QCOMPARE(page.panel->colour(), expected);
    }

    // A send would leave traces in four places: the pending colour, the running timer, the watch
    // for presses outside and the indicator's list of commands. Without a connection they stay
    // empty, while the picked colour still changes.
    void notConnectedPicksButSendsNothing() {
        Rig rig;
        Page page(rig.store());
        QTest::mousePress(&page.field(), Qt::LeftButton, {}, page.fieldPoint(0.3, 0.6));
        QTest::mouseMove(&page.field(), page.fieldPoint(0.7, 0.2));
        QTest::mouseRelease(&page.field(), Qt::LeftButton, {}, page.fieldPoint(0.7, 0.2));
        // The drag ends 154 pixels right and 104 down, exactly s 0.7 and v 0.2: red 51, green and
        // blue 15.3 rounded to 15, so #330F0F.
        QCOMPARE(page.panel->colour(), hsvToHex(0, 0.7, 0.2));
        QCOMPARE(page.panel->pendingColour(), std::nullopt);
        QVERIFY(!page.panel->isSendTimerRunning());
        QVERIFY(!page.panel->isWatchingPresses());
        QVERIFY(rig.indicator().heard.isEmpty());
    }

    void hexBoxEditRules() {
        Rig rig;
        COMPLETE(rig.store().connect(QStringLiteral("/dev/ttyACM0")));
        Page page(rig.store());
        // A widget gets the keyboard focus only in an active window, so being exposed would not do
        // for the focus checks below.
        QVERIFY(QTest::qWaitForWindowActive(&page.window));
        auto& box = page.box();
        box.setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(box.hasFocus(), patience);

        // The selected text is replaced by the first key, hash included. The box puts the hash
        // back by itself and turns letters to upper case.
        box.selectAll();
        QTest::keyClicks(&box, QStringLiteral("00ff"));
        QCOMPARE(box.text(), QStringLiteral("#00FF"));
        QCOMPARE(page.panel->pendingColour(), std::nullopt);
        QCOMPARE(page.panel->colour(), QStringLiteral("#FFFFFF"));
        // Neither a seventh digit nor a letter beyond F is taken.
        QTest::keyClicks(&box, QStringLiteral("g"));
        QCOMPARE(box.text(), QStringLiteral("#00FF"));
        QCOMPARE(box.cursorPosition(), 5);

        QTest::keyClicks(&box, QStringLiteral("aa"));
        QCOMPARE(box.text(), QStringLiteral("#00FFAA"));
        QCOMPARE(page.panel->colour(), QStringLiteral("#00FFAA"));
        // Green is largest and blue stands 170 of 255 above red: 120 + 60 * 170 / 255 gives hue
        // 160, with s and v at 1.
        QCOMPARE(page.picker().hsv(), *hexToHsv(u"#00FFAA"));
        QTest::keyClicks(&box, QStringLiteral("1"));
        QCOMPARE(box.text(), QStringLiteral("#00FFAA"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ledCommands().contains(QStringLiteral("led #00FFAA")), patience);
        // After the wait the list must hold this one command and no other, so neither the
        // unfinished digits nor the refused ones were sent.
        QCOMPARE(rig.ledCommands(), QStringList{QStringLiteral("led #00FFAA")});

        // Leaving the box with an incomplete colour shows the picker's colour again.
        box.selectAll();
        QTest::keyClicks(&box, QStringLiteral("#12"));
        QCOMPARE(box.text(), QStringLiteral("#12"));
        // The box's context menu taking the focus is not leaving it.
        QFocusEvent toPopup(QEvent::FocusOut, Qt::PopupFocusReason);
        // Only the event is sent; the box keeps the real focus, so the reason given in the event
        // alone decides what happens.
        QApplication::sendEvent(&box, &toPopup);
        QCOMPARE(box.text(), QStringLiteral("#12"));
        page.field().setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(page.field().hasFocus(), patience);
        QCOMPARE(box.text(), QStringLiteral("#00FFAA"));
        QCOMPARE(page.panel->pendingColour(), std::nullopt);
    }

    void takesAColourFromOutside() {
        Rig rig;
        Page page(rig.store());
        QSignalSpy picked(&page.picker(), &ColourPicker::colourPicked);
        page.picker().setColour(QStringLiteral("#ff5a00"));
        QCOMPARE(page.box().text(), QStringLiteral("#FF5A00"));
        QCOMPARE(page.picker().lastColour(), QStringLiteral("#FF5A00"));
        // The hue of #FF5A00 is 90 / 255 * 60 = 21.18 degrees, and the slider holds whole degrees.
        QCOMPARE(page.picker().hueSlider()->value(), 21);
        page.picker().setColour(QStringLiteral("#12"));
        QCOMPARE(page.box().text(), QStringLiteral("#FF5A00"));
        // Setting a colour from code emits no colourPicked, so it cannot be mistaken for the
        // user's choice.
        QVERIFY(picked.isEmpty());
    }

    // Dragging for a second sends about eight colours, each at least a throttle apart in time, the
    // first a throttle after the press, and the last where the drag ended.
    void dragSendsTheLatestColourAtMostEveryThrottle() {
        Rig rig;
        COMPLETE(rig.store().connect(QStringLiteral("/dev/ttyACM0")));
        Page page(rig.store());
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));

        QElapsedTimer clock;
        QList<qint64> sentAt;
        rig.indicator().override = [&](const QString& command) -> std::optional<Answer> {
            if (command.startsWith(u"led #")) {
                sentAt.append(clock.elapsed());
            }
            return std::nullopt;
        };

        constexpr int steps = 62; // 16 ms apart: about one second
        // From s 0.1, v 0.9 to s 0.9, v 0.3: a step is almost 3 pixels right and a little over 1
        // down, so successive moves pick different colours.
        const auto pointAt = [&](int step) {
            const double share = static_cast<double>(step) / steps;
            return page.fieldPoint(0.1 + 0.8 * share, 0.9 - 0.6 * share);
        };
        clock.start();
        QTest::mousePress(&page.field(), Qt::LeftButton, {}, pointAt(0));
        int step = 0;
        bool released = false;
        qint64 releasedAt = 0;
        QTimer mover;
        // A coarse timer, the default, may be off by 5 percent; the precise one keeps the moves
        // near 16 ms.
        mover.setTimerType(Qt::PreciseTimer);
        mover.setInterval(16);
        // The moves come from a timer and not from a loop, so that between them the event loop can
        // run the card's own timer and the link to the indicator.
        connect(&mover, &QTimer::timeout, this, [&] {
            ++step;
            QTest::mouseMove(&page.field(), pointAt(step));
            if (step == steps) {
                QTest::mouseRelease(&page.field(), Qt::LeftButton, {}, pointAt(step));
                releasedAt = clock.elapsed();
                released = true;
                mover.stop();
            }
        });
        mover.start();

        QTRY_VERIFY_WITH_TIMEOUT(released, patience);
        const auto finalColour = page.panel->colour();
        const auto end = pointAt(steps);
        const auto field = page.field().fieldRect();
        // Worked out from the pixel, since fieldPoint() rounds. The end lies 198 pixels right and
        // 91 down: 198 / 220 is s 0.9 and 1 - 91 / 130 is v 0.3.
        QCOMPARE(finalColour, hsvToHex(0, static_cast<double>(end.x() - field.left()) / field.width(),
                                       1 - static_cast<double>(end.y() - field.top()) / field.height()));
        // value() with index -1 on an empty list gives an empty string, so the wait goes on
        // instead of stopping at an out-of-range access.
        QTRY_COMPARE_WITH_TIMEOUT(rig.ledCommands().value(rig.ledCommands().size() - 1),
                                  QStringLiteral("led ") + finalColour, patience);
        QTRY_VERIFY_WITH_TIMEOUT(!page.panel->isSendTimerRunning(), patience);
        QCOMPARE(page.panel->pendingColour(), std::nullopt);

        const auto sends = static_cast<int>(sentAt.size());
        // The wait above saw a colour arrive, so the list is not empty. A last colour at 1090 ms
        // would allow nine sends below, as the whole-number division drops the rest.
        const qint64 span = sentAt.last();
        qInfo("%d colours sent over a drag of %lld ms", sends, static_cast<long long>(releasedAt));
        QVERIFY2(sends >= 3, QByteArray::number(sends));
        // At most one colour per 120 ms, the first 120 ms after the press.
        QVERIFY2(sends <= span / 120, QByteArray::number(sends) + " in " + QByteArray::number(span));
        QVERIFY2(sentAt.first() >= 118, QByteArray::number(sentAt.first()));
        for (int i = 1; i < sends; ++i) {
            // Measured where the indicator hears them; half the interval leaves room for the link.
            QVERIFY2(sentAt[i] - sentAt[i - 1] >= 60, QByteArray::number(sentAt[i] - sentAt[i - 1]));
        }
    }

    void pressOutsideReleasesTheLightOnce_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("another card's text") << "other label";
        QTest::newRow("another card") << "other card";
        QTest::newRow("the top bar") << "top bar";
        QTest::newRow("the page background") << "page";
    }

    void pressOutsideReleasesTheLightOnce() {
        QFETCH(QString, where);
        Rig rig;
        COMPLETE(rig.store().connect(QStringLiteral("/dev/ttyACM0")));
        Page page(rig.store());
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QWidget* target = where == u"other label"  ? static_cast<QWidget*>(page.otherLabel)
                          : where == u"other card" ? static_cast<QWidget*>(page.otherCard)
                          : where == u"top bar"    ? static_cast<QWidget*>(page.topBar)
                                                   : &page.window;
        const QPoint at = target == &page.window ? QPoint(2, page.window.height() - 2) : QPoint(3, 3);

        QTest::mouseClick(&page.field(), Qt::LeftButton, {}, page.fieldPoint(0.4, 0.8));
        const auto held = QStringLiteral("led ") + page.panel->colour();
        // Waits for the colour to be heard first, since a press outside before that would drop it
        // instead of releasing the light.
        QTRY_COMPARE_WITH_TIMEOUT(rig.ledCommands(), QStringList{held}, patience);
        QVERIFY(rig.store().ledHeld());

        // Presses inside the card, also on parts that pass the press on, keep the colour.
        QTest::mouseClick(page.panel, Qt::LeftButton, {}, QPoint(3, 3));
        // A QLabel leaves the press unhandled, so it travels on to the card as a second event;
        // neither may be taken for a press outside.
        QTest::mouseClick(page.panel->findChild<QLabel*>(QStringLiteral("cardTitle")), Qt::LeftButton);
        QVERIFY(rig.store().ledHeld());
        QVERIFY(page.panel->isWatchingPresses());

        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        // Checked without a wait: the release takes effect in the store within the click, while
        // its command reaches the indicator later.
        QVERIFY(!rig.store().ledHeld());
        QVERIFY(!page.panel->isWatchingPresses());
        QTRY_COMPARE_WITH_TIMEOUT(rig.ledCommands(), (QStringList{held, ledAuto}), patience);

        // A second press sends nothing more: the next command heard is the next colour.
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QTest::mouseClick(&page.field(), Qt::LeftButton, {}, page.fieldPoint(0.9, 0.9));
        const auto next = QStringLiteral("led ") + page.panel->colour();
        QTRY_COMPARE_WITH_TIMEOUT(rig.ledCommands(), (QStringList{held, ledAuto, next}), patience);
    }

    void pressOutsideDropsTheColourNotYetSent() {
        Rig rig;
        COMPLETE(rig.store().connect(QStringLiteral("/dev/ttyACM0")));
        Page page(rig.store());
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));

        // Picked and released before the throttle lets it go.
        QTest::mouseClick(&page.field(), Qt::LeftButton, {}, page.fieldPoint(0.2, 0.2));
        const auto dropped = QStringLiteral("led ") + page.panel->colour();
        // Nothing waits between the two clicks, so the throttle's timer gets no turn of the event
        // loop and the first colour is still pending at the second click.
        QVERIFY(page.panel->pendingColour().has_value());
        QTest::mouseClick(page.otherCard, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(page.panel->pendingColour(), std::nullopt);
        QVERIFY(!page.panel->isSendTimerRunning());

        QTest::mouseClick(&page.field(), Qt::LeftButton, {}, page.fieldPoint(0.6, 0.6));
        const auto sent = QStringLiteral("led ") + page.panel->colour();
        // The second colour serves as a marker: when it is heard as the sole led command, the
        // first cannot still be on its way. There is no led auto either, as the light was never
        // taken.
        QTRY_COMPARE_WITH_TIMEOUT(rig.ledCommands(), QStringList{sent}, patience);
        QVERIFY(!rig.ledCommands().contains(dropped));
    }

    void aFailedHoldShowsItsMessageAndLaterColoursGoOut() {
        Rig rig;
        COMPLETE(rig.store().connect(QStringLiteral("/dev/ttyACM0")));
        Page page(rig.store());
        rig.indicator().override = [](const QString& command) -> std::optional<Answer> {
            if (command == u"led #FF0000") {
                return Answer::say({QStringLiteral("usage: led #RRGGBB | led auto")});
            }
            return std::nullopt;
        };
        page.box().selectAll();
        QTest::keyClicks(&page.box(), QStringLiteral("ff0000"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.store().error().has_value(), patience);
        QCOMPARE(*rig.store().error(), QStringLiteral("usage: led #RRGGBB | led auto"));
        page.box().selectAll();
        QTest::keyClicks(&page.box(), QStringLiteral("0000ff"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ledCommands().contains(QStringLiteral("led #0000FF")), patience);
    }

    // The card as the window shows it, in both themes and languages and at two window widths, saved
    // into the build folder (colour-test-*.png) for a look.
    void pictures_data() { testing::addPictureRows(); }

    void pictures() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(int, width);
        applyTheme(*qApp, theme);
        const MessageCatalogue catalogue(language);
        catalogue.install();
        Rig rig;
        QWidget page;
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(20, 16, 20, 16);
        auto* panel = new ColourTestCard(rig.store(), ColourTestTiming{}, &page);
        layout->addWidget(panel);
        panel->picker()->setColour(QStringLiteral("#FF5A00"));
        page.resize(width, page.sizeHint().height());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto picture = testing::pictureAsFirstShown(page);
        // Saved before the pixel checks, so a failing row still leaves its picture to look at.
        QVERIFY(testing::savePicture(picture, QStringLiteral("colour-test")));

        const auto colours = ThemePalette::forTheme(theme);
        const auto& field = *panel->picker()->field();
        // Takes a point in a widget's own coordinates, moves it to the page's and reads the pixel
        // there, as the picture shows the whole page.
        const auto at = [&](const QWidget& widget, QPoint point) {
            return picture.pixelColor(widget.mapTo(&page, point));
        };
        const auto area = field.fieldRect();
        QCOMPARE(at(*panel, {4, panel->height() - 4}), colours.surface);
        const auto white = at(field, area.topLeft() + QPoint(1, 1));
        QVERIFY2(std::min({white.red(), white.green(), white.blue()}) > 240, qPrintable(white.name()));
        // The second row from the bottom: 1 - 128 / 130 leaves a value of about 4 of 255.
        QVERIFY(at(field, area.bottomLeft() + QPoint(1, -1)).value() < 8);
        QCOMPARE(at(field, area.topLeft() - QPoint(1, 1)), colours.line);
        // The pure hue at the right edge of the field's top.
        const auto hue = at(field, area.topRight() + QPoint(-1, 1));
        QVERIFY2(hue.red() > 245 && std::abs(hue.green() - 0x5A) < 12 && hue.blue() < 10,
                 qPrintable(hue.name()));
        // The picker's visible edge lines up with the card's title.
        const auto* title = panel->findChild<QLabel*>(QStringLiteral("cardTitle"));
        QCOMPARE(field.mapTo(panel, area.topLeft()).x(), title->mapTo(panel, QPoint(0, 0)).x());
        QCOMPARE(panel->picker()->hexBox()->text(), QStringLiteral("#FF5A00"));
        // The hue band 10 pixels below the field, the readout 10 below the band; the swatch and the box
        // 8 apart.
        const auto& picker = *panel->picker();
        const auto* slider = picker.hueSlider();
        // QRect's bottom is the last row inside, so + 1 gives the first row below and the distance
        // counts the pixels between.
        const int fieldBottom = field.mapTo(&picker, area.bottomLeft()).y() + 1;
        // The band is centred in the slider's height: a slider 8 pixels taller than its band has
        // the band 4 below its top.
        const int bandTop = slider->y() + (slider->height() - ColourPickerHueSlider::bandHeight) / 2;
        QCOMPARE(bandTop - fieldBottom, 10);
        const int readoutTop = std::min(picker.swatch()->y(), picker.hexBox()->y());
        QCOMPARE(readoutTop - (bandTop + ColourPickerHueSlider::bandHeight), 10);
        QCOMPARE(picker.hexBox()->x() - (picker.swatch()->x() + picker.swatch()->width()), 8);
        QCOMPARE(slider->width(), 220);
        QCOMPARE(picker.swatch()->size(), QSize(28, 28));
    }

private:
    std::unique_ptr<MessageCatalogue> catalogue_;
};

QTEST_MAIN(ColourTestCardTest)
#include "ColourTestCardTest.moc"
