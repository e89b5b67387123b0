/*
 * Drives a colour field the way a user does, by typing in its box and by picking in the dialog its
 * well opens, and checks that box, well, invalid mark and colourEdited signal agree. An incomplete
 * colour is still passed on while it is typed, but marks the field invalid. The last tests cover
 * blinking: when it runs, and which widgets it makes repaint. Tests that read colours from the
 * screen set the theme on the whole application first, so each sets the one it needs.
 */
#include "views/colour/ColourField.h"
#include "support/EventCounter.h"
#include "views/colour/ColourWell.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"
#include "views/style/ViewHelpers.h"

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace quorvane;

class ColourFieldTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingPassesOnOrRefuses_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<QStringList>("passedOn");
        QTest::addColumn<bool>("invalid");

        // The first key brings the missing # along and letters turn upper case. Four keys make
        // four edits, the last still two digits short, so the field stays invalid.
        QTest::newRow("lower case without #") << ""
                                              << "12ab"
                                              << "#12AB" << QStringList{"#1", "#12", "#12A", "#12AB"} << true;
        // A refused key leaves no trace: same text, no edit, and the full colour remains valid.
        QTest::newRow("a seventh digit") << "#112233"
                                         << "4"
                                         << "#112233" << QStringList{} << false;
        // Refusing the key does not mend what was there: "#12" is still incomplete.
        QTest::newRow("not a hexadecimal digit") << "#12"
                                                 << "G"
                                                 << "#12" << QStringList{} << true;
        // The fifth digit is passed on while still invalid; the sixth completes the colour and
        // clears the mark.
        QTest::newRow("completed") << "#12AB"
                                   << "cd"
                                   << "#12ABCD" << QStringList{"#12ABC", "#12ABCD"} << false;
    }
    void typingPassesOnOrRefuses() {
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, boxAfter);
        QFETCH(QStringList, passedOn);
        QFETCH(bool, invalid);

        ColourField field;
        field.setColour(shown);
        // Made after setColour, so what it records comes from the typing alone.
        QSignalSpy edits(&field, &ColourField::colourEdited);
        // Keys go in at the cursor, so it is put behind the text to append to it.
        field.box()->setCursorPosition(static_cast<int>(shown.size()));
        QTest::keyClicks(field.box(), typed);

        QStringList passed;
        for (const auto& edit : edits) {
            passed.append(edit.at(0).toString());
        }
        QCOMPARE(passed, passedOn);
        QCOMPARE(field.box()->text(), boxAfter);
        QCOMPARE(field.isInvalid(), invalid);
        // An incomplete colour shows black in the well.
        QCOMPARE(field.well()->colour(), invalid ? QColor(Qt::black) : QColor(boxAfter));
    }

    void invalidMarkFollowsTheColour_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light");
    }

    // The mark is what the box looks like: its border in the theme's colour for a bad value.
    void invalidMarkFollowsTheColour() {
        QFETCH(QString, theme);
        applyTheme(*qApp, theme);
        const QColor bad = ThemePalette::forTheme(theme).bad;
        // Samples the leftmost pixel at half height, which lies on the border, clear of the
        // corners and the text.
        const auto borderColour = [](ColourField& field) {
            const auto picture = field.box()->grab().toImage();
            return picture.pixelColor(0, picture.height() / 2);
        };

        ColourField field;
        field.setColour(QStringLiteral("#12"));
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QVERIFY(field.isInvalid());
        QCOMPARE(borderColour(field), bad);

        // The same field goes from bad to good and below to bad again, so a mark that is set once
        // and never refreshed fails.
        field.setColour(QStringLiteral("#FF5A00"));
        QVERIFY(!field.isInvalid());
        QVERIFY(borderColour(field) != bad);
        QCOMPARE(field.box()->text(), QStringLiteral("#FF5A00"));
        QCOMPARE(field.well()->colour(), QColor(QStringLiteral("#ff5a00")));

        // Focus does not hide the mark.
        field.setColour(QStringLiteral("#FF5"));
        field.box()->setFocus();
        // Focus arrives through the event loop, so the picture must not be taken before it is
        // there.
        QTRY_VERIFY(field.box()->hasFocus());
        QCOMPARE(borderColour(field), bad);
    }

    void wellPickerShowsEachColourAndCancelPutsBackWhatWasThere_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("after");
        QTest::newRow("chosen") << QStringLiteral("#FF5A00") << true << QStringLiteral("#00FF00");
        QTest::newRow("cancelled") << QStringLiteral("#FF5A00") << false << QStringLiteral("#FF5A00");
        // The old text itself has to come back: sent through QColor, "#12A" would be read as the
        // short form of #1122AA.
        QTest::newRow("cancelled over an incomplete colour")
            << QStringLiteral("#12A") << false << QStringLiteral("#12A");
    }
    void wellPickerShowsEachColourAndCancelPutsBackWhatWasThere() {
        QFETCH(QString, before);
        QFETCH(bool, chosen);
        QFETCH(QString, after);
        ColourField field;
        field.setColour(before);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QSignalSpy edits(&field, &ColourField::colourEdited);

        QTest::mouseClick(field.well(), Qt::LeftButton);
        // The dialog is a child of the well, so the search starts there, once the click has made
        // it.
        auto* picker = field.well()->findChild<QColorDialog*>();
        QVERIFY(picker);
        QTRY_VERIFY(picker->isVisible());
        // Browsing: every colour goes out at once.
        picker->setCurrentColor(QColor(0x12, 0x34, 0x56));
        // A second, different colour shows that the first was passed on as well, not just the one
        // browsing ended with.
        picker->setCurrentColor(QColor(0x00, 0xFF, 0x00));
        QCOMPARE(field.box()->text(), QStringLiteral("#00FF00"));
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits.at(0).at(0).toString(), QStringLiteral("#123456"));

        if (chosen) {
            picker->accept();
        } else {
            // Cancelling has to send one more edit with the old text, since listeners have already
            // been given #00FF00.
            picker->reject();
        }
        QCOMPARE(field.box()->text(), after);
        QCOMPARE(edits.last().at(0).toString(), after);
        // After cancelling over "#12A" the field must be invalid again, although the colours
        // browsed in between were complete.
        QCOMPARE(field.isInvalid(), !isHexColour(after));
    }

    void blinkingWellRunsItsTimerOnlyWhileShown() {
        ColourField field(std::chrono::milliseconds(20));
        field.setColour(QStringLiteral("#FF0000"));
        // Blinking is switched on before the field is shown; the well must stay fully opaque until
        // then.
        field.setBlinking(true);
        QCOMPARE(field.well()->opacity(), 1.0);
        field.show();
        QTRY_COMPARE_WITH_TIMEOUT(field.well()->opacity(), 0.25, 10000);
        // Hiding must bring full opacity back at once, even in the dim phase of 0.25, so the check
        // needs no wait.
        field.hide();
        QCOMPARE(field.well()->opacity(), 1.0);
    }

    // A blink redraws the well alone while it is enabled; disabled, it is see-through, so the
    // field under it is drawn again too.
    void blinkingRedrawsOnlyWhatShowsThroughTheWell_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void blinkingRedrawsOnlyWhatShowsThroughTheWell() {
        QFETCH(bool, enabled);
        applyTheme(*qApp, QStringLiteral("dark"));
        ColourField field(std::chrono::milliseconds(30));
        field.setAutoFillBackground(true);
        field.setColour(QStringLiteral("#FF0000"));
        field.setEnabled(enabled);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        // Lets paints left over from showing the field arrive before counting starts; they would
        // look like redraws caused by the blink.
        QTest::qWait(20);

        const testing::EventCounter paints(QEvent::Paint);
        field.setBlinking(true);
        // Four paints of the well span several blink steps, so a count of zero for the field means
        // it was spared, not that the test looked too early.
        QTRY_VERIFY(paints.of(field.well()) >= 4);
        // One comparison for both rows: enabled expects no paint of the field, disabled at least
        // one.
        QCOMPARE(paints.of(&field) > 0, !enabled);
    }
};

QTEST_MAIN(ColourFieldTest)
#include "ColourFieldTest.moc"
