/*
 * Checks how the slider field, value box, button and card behave on their own, with no store or
 * main window behind them. Each test builds its widgets anew, sets them through their public
 * setters, and reads back text, properties, style classes and geometry, so no state passes between
 * tests and their order does not matter. Keys and clicks go to the real inner widgets, with signal
 * spies counting what is reported. Only the focus and card layout tests show a widget, because
 * those results need a window on screen.
 */
#include "views/settings/SliderField.h"
#include "views/settings/ValueBox.h"
#include "views/style/Button.h"
#include "views/style/Card.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

using namespace quorvane;

namespace {

// Reads the box and not the field's number, so a readout that covers the value is seen as well.
QString shownValue(const SliderField& field) {
    return field.valueBox()->value();
}

// Finds the mark by its style class, which must be exactly "dirty-mark". Returns null when no
// label has it, so callers check the result before use.
QLabel* dirtyMark(const SliderField& field) {
    for (auto* label : field.findChildren<QLabel*>()) {
        if (label->property("class").toString() == u"dirty-mark") {
            return label;
        }
    }
    return nullptr;
}

} // namespace

class SharedControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sliderShowsTheStepsDecimals_data();
    void sliderShowsTheStepsDecimals();
    void sliderReportsKeyboardMovesOnTheStepGrid();
    void sliderKeepsAnOffGridValue();
    void sliderSettersKeepFocusAndWidgets();
    void sliderDirtyMark();
    void sliderToolTipAndAccessibleName();
    void buttonVariantsAndDisabledPointer();
    void buttonClicks();
    void valueBoxUnit();
    void cardHead();
};

void SharedControlsTest::sliderShowsTheStepsDecimals_data() {
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");

    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QLocale french(QLocale::French, QLocale::France);
    QTest::newRow("whole steps") << 1.0 << 50.0 << english << "50";
    // 62.5 is exact in binary, so this is a true tie: it must go up to 63, where rounding half to
    // even would give 62.
    QTest::newRow("whole steps round half up") << 5.0 << 62.5 << english << "63";
    QTest::newRow("half steps") << 0.5 << 62.0 << english << "62.0";
    QTest::newRow("half steps in French") << 0.5 << 62.5 << french << "62,5";
    // The step decides the decimals, not the value: 0.05 has two, so 0.3 is shown as "0.30".
    QTest::newRow("hundredths") << 0.05 << 0.3 << english << "0.30";
    QTest::newRow("grouped") << 1.0 << 1500.0 << english << "1,500";
}

void SharedControlsTest::sliderShowsTheStepsDecimals() {
    QFETCH(double, step);
    QFETCH(double, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);

    SliderField field;
    field.setLocale(locale);
    field.setRange(0, 2000, step);
    field.setValue(value);
    QCOMPARE(shownValue(field), shown);

    // A readout replaces the shown text only. Taking it away with nullopt must bring back the text
    // formatted from the value, which shows that the value was kept.
    field.setReadout(QStringLiteral("75 %"));
    QCOMPARE(shownValue(field), QStringLiteral("75 %"));
    field.setReadout(std::nullopt);
    QCOMPARE(shownValue(field), shown);
}

void SharedControlsTest::sliderReportsKeyboardMovesOnTheStepGrid() {
    SliderField field;
    field.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    field.setRange(0, 1, 0.1);
    field.setValue(0);
    QSignalSpy moves(&field, &SliderField::valueChanged);

    field.setValue(0.2);
    QCOMPARE(moves.size(), 0); // setting is not a move

    // With steps of 0.1 from 0, the value 0.2 is position 2; Right moves to position 3, which is
    // reported once as 0.3.
    QTest::keyClick(field.slider(), Qt::Key_Right);
    QCOMPARE(moves.size(), 1);
    // Exactly 0.3, not 0.1 added up three times.
    QCOMPARE(moves.last().first().toDouble(), 0.3);
    QCOMPARE(field.value(), 0.3);
    QCOMPARE(shownValue(field), QStringLiteral("0.3"));

    // End is the second move. Right at the maximum changes nothing and so must not be reported,
    // which keeps the count at 2 until Home.
    QTest::keyClick(field.slider(), Qt::Key_End);
    QCOMPARE(moves.last().first().toDouble(), 1.0);
    QTest::keyClick(field.slider(), Qt::Key_Right);
    QCOMPARE(moves.size(), 2); // already at the maximum
    QTest::keyClick(field.slider(), Qt::Key_Home);
    QCOMPARE(moves.last().first().toDouble(), 0.0);
}

void SharedControlsTest::sliderKeepsAnOffGridValue() {
    SliderField field;
    field.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    field.setRange(30, 120, 0.5);
    field.setValue(62.3);
    QCOMPARE(shownValue(field), QStringLiteral("62.3"));
    QCOMPARE(field.value(), 62.3);
    // The thumb stands at the nearest step.
    QCOMPARE(field.slider()->value(), 65); // (62.5 - 30) / 0.5

    // A value beyond the range is kept and shown as it is, while the thumb stops at the end: (120
    // - 30) / 0.5 is position 180.
    field.setValue(500);
    QCOMPARE(field.slider()->value(), field.slider()->maximum());
    QCOMPARE(shownValue(field), QStringLiteral("500.0"));
}

// The setters must update the widgets that exist. If one of them rebuilt the slider, a user in the
// middle of a keyboard move would lose the focus.
void SharedControlsTest::sliderSettersKeepFocusAndWidgets() {
    SliderField field;
    field.setRange(0, 100, 1);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.activateWindow();
    field.slider()->setFocus();
    // Focus arrives only once the window system has activated the window, so it is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(field.slider()->hasFocus(), 10000);
    const auto* slider = field.slider();
    const auto* box = field.valueBox();

    field.setLabel(QStringLiteral("Brightness"));
    field.setRange(0, 200, 0.5);
    field.setValue(40);
    field.setDirty(true);
    field.setHint(QStringLiteral("lower is calmer"));
    field.setReadout(QStringLiteral("20 %"));

    QCOMPARE(field.slider(), slider);
    QCOMPARE(field.valueBox(), box);
    QVERIFY(field.slider()->hasFocus());
}

void SharedControlsTest::sliderDirtyMark() {
    SliderField field;
    auto* mark = dirtyMark(field);
    QVERIFY(mark);
    QCOMPARE(mark->text(), QStringLiteral(" •"));
    // The field is never shown here, so isVisible() would be false either way; isVisibleTo() tells
    // whether the mark would appear along with its field.
    QVERIFY(!mark->isVisibleTo(&field));
    QVERIFY(!field.property("class").toString().contains(u"field-dirty"));

    field.setDirty(true);
    QVERIFY(mark->isVisibleTo(&field));
    QCOMPARE(field.property("class").toString(), QStringLiteral("field field-dirty"));

    field.setDirty(false);
    QVERIFY(!mark->isVisibleTo(&field));
    QCOMPARE(field.property("class").toString(), QStringLiteral("field"));
}

void SharedControlsTest::sliderToolTipAndAccessibleName() {
    SliderField field;
    field.setLabel(QStringLiteral("Brightness"));
    field.setSliderToolTip(QStringLiteral("Calm from 60.0 dBA"));
    QCOMPARE(field.slider()->toolTip(), QStringLiteral("Calm from 60.0 dBA"));
    // The tip belongs to the slider alone; the field around it must have none.
    QCOMPARE(field.toolTip(), QString());
    QCOMPARE(field.slider()->accessibleName(), QStringLiteral("Brightness"));
    QCOMPARE(field.slider()->focusPolicy(), Qt::StrongFocus);
}

void SharedControlsTest::buttonVariantsAndDisabledPointer() {
    Button plain(QStringLiteral("Retry update"));
    QCOMPARE(plain.property("class").toString(), QStringLiteral("btn btn-default"));
    // An auto-default button in a dialog can be pressed by Enter while the focus is elsewhere.
    QVERIFY(!plain.autoDefault());

    Button primary(QStringLiteral("Connect"), Button::Variant::Primary);
    QCOMPARE(primary.property("class").toString(), QStringLiteral("btn btn-primary"));
    // The new variant's class must replace the old one: "btn-primary" may not stay beside
    // "btn-danger".
    primary.setVariant(Button::Variant::Danger);
    QCOMPARE(primary.variant(), Button::Variant::Danger);
    QCOMPARE(primary.property("class").toString(), QStringLiteral("btn btn-danger"));

    QCOMPARE(primary.cursor().shape(), Qt::ArrowCursor);
    primary.setEnabled(false);
    QCOMPARE(primary.cursor().shape(), Qt::ForbiddenCursor);
    primary.setEnabled(true);
    QCOMPARE(primary.cursor().shape(), Qt::ArrowCursor);

    // Disabled through its parent too.
    QWidget row;
    // Nobody calls setEnabled() on this button, so the cursor has to follow the enabled state it
    // takes from its parent. The row owns the button.
    auto* inRow = new Button(QStringLiteral("Keep this firmware"), Button::Variant::Default, &row);
    row.setEnabled(false);
    QCOMPARE(inRow->cursor().shape(), Qt::ForbiddenCursor);
}

void SharedControlsTest::buttonClicks() {
    Button button(QStringLiteral("Save to device"), Button::Variant::Primary);
    QSignalSpy clicks(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
}

void SharedControlsTest::valueBoxUnit() {
    ValueBox box;
    box.setValue(QStringLiteral("62.5"));
    QCOMPARE(box.unit(), std::nullopt);
    box.setUnit(QStringLiteral("dBA"));
    // The unit is held apart from the value and joined to it, with a space, only in the accessible
    // name.
    QCOMPARE(box.value(), QStringLiteral("62.5"));
    QCOMPARE(box.unit(), std::optional(QStringLiteral("dBA")));
    QCOMPARE(box.accessibleName(), QStringLiteral("62.5 dBA"));
    box.setUnit(std::nullopt);
    QCOMPARE(box.unit(), std::nullopt);

    auto* number = box.findChild<QLabel*>(QStringLiteral("valueBoxNumber"));
    QVERIFY(number);
    // The minimum width and right alignment keep the number's right edge in place as its digits
    // change.
    QVERIFY(number->minimumWidth() >= 58);
    QVERIFY(number->alignment().testFlag(Qt::AlignRight));
}

void SharedControlsTest::cardHead() {
    Card card(QStringLiteral("Configuration"));
    card.resize(600, 200);
    auto* title = card.findChild<QLabel*>(QStringLiteral("cardTitle"));
    QVERIFY(title);
    QCOMPARE(card.title(), QStringLiteral("Configuration"));
    QCOMPARE(title->accessibleName(), QStringLiteral("Configuration"));
    // The title label holds markup, so a title's own "&" and "<" must be escaped, or "<response>"
    // would be read as a tag. The accessible name stays plain.
    QVERIFY(title->text().contains(u"uppercase"));
    card.setTitle(QStringLiteral("Light & <response>"));
    QVERIFY(title->text().contains(u"Light &amp; &lt;response&gt;"));
    QCOMPARE(card.subtitle(), std::nullopt);

    card.setSubtitle(QStringLiteral("saved to the device"));
    QCOMPARE(card.subtitle(), std::optional(QStringLiteral("saved to the device")));
    auto* action = new Button(QStringLiteral("Save to device"));
    card.addHeadAction(action);
    // The button was made without a parent; the card becomes its parent and thereby deletes it.
    QCOMPARE(action->parentWidget(), &card);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // The action sits at the right of the head, the title at the left.
    QVERIFY(action->geometry().left() > title->geometry().right());
    QVERIFY(action->geometry().right() > card.width() / 2);

    card.setSubtitle(std::nullopt);
    QCOMPARE(card.subtitle(), std::nullopt);
}

// The test class is declared in this .cpp, so its moc file is included at the end, after the
// declaration.
QTEST_MAIN(SharedControlsTest)
#include "SharedControlsTest.moc"
