/*
 * Checks the small numeric and colour helpers of the views against tables of input and expected
 * result. Qt Test pairs each slot with the `_data` slot of the same name and runs it once per row,
 * so a column's name and type must match the QFETCH that reads it. Three of the tests compare with
 * values written in the table; the colour mix is compared with what QPainter really paints. The
 * rows share no state.
 */
#include "views/style/ViewHelpers.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <limits>

using namespace quorvane;

class ViewHelpersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clampBounds_data();
    void clampBounds();
    void hexColours_data();
    void hexColours();
    void stepDecimals_data();
    void stepDecimals();
    void mixedColours_data();
    void mixedColours();
};

void ViewHelpersTest::clampBounds_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("expected");

    // When the bounds are crossed, the upper one wins whatever the value. Raising to the lower
    // bound first and cutting to the upper one last gives this: 5 with bounds 8 and 2 becomes 8,
    // then 2. The order matters, and std::clamp is no substitute, as its behaviour is undefined
    // when the lower bound exceeds the upper.
    QTest::newRow("inside") << 5.0 << 0.0 << 10.0 << 5.0;
    QTest::newRow("below") << -1.0 << 0.0 << 10.0 << 0.0;
    QTest::newRow("above") << 11.0 << 0.0 << 10.0 << 10.0;
    QTest::newRow("on the lower bound") << 0.0 << 0.0 << 10.0 << 0.0;
    QTest::newRow("on the upper bound") << 10.0 << 0.0 << 10.0 << 10.0;
    QTest::newRow("crossed bounds, value between") << 5.0 << 8.0 << 2.0 << 2.0;
    QTest::newRow("crossed bounds, value below both") << 1.0 << 8.0 << 2.0 << 2.0;
    QTest::newRow("crossed bounds, value above both") << 9.0 << 8.0 << 2.0 << 2.0;
    QTest::newRow("equal bounds") << 3.0 << 4.0 << 4.0 << 4.0;
}

void ViewHelpersTest::clampBounds() {
    QFETCH(double, value);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, expected);

    QCOMPARE(clamp(value, lower, upper), expected);
}

void ViewHelpersTest::hexColours_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // Valid is one hash and exactly six hex digits of either case, with nothing before or after.
    // The newline row catches a pattern whose end anchor also matches before a final line break,
    // and the full-width zero catches a digit test that accepts Unicode digits beyond ASCII.
    QTest::newRow("upper case") << "#35C07A" << true;
    QTest::newRow("lower case") << "#35c07a" << true;
    QTest::newRow("mixed case") << "#aBcDeF" << true;
    QTest::newRow("digits only") << "#000000" << true;
    QTest::newRow("no hash") << "35C07A" << false;
    QTest::newRow("five digits") << "#35C07" << false;
    QTest::newRow("seven digits") << "#35C07A0" << false;
    QTest::newRow("three-digit short form") << "#FFF" << false;
    QTest::newRow("letter past F") << "#35C07G" << false;
    QTest::newRow("leading blank") << " #35C07A" << false;
    QTest::newRow("trailing newline") << "#35C07A\n" << false;
    QTest::newRow("two hashes") << "##5C07A" << false;
    QTest::newRow("full-width digit") << QStringLiteral("#35C07\uFF10") << false;
    QTest::newRow("empty") << "" << false;
}

void ViewHelpersTest::hexColours() {
    QFETCH(QString, text);
    QFETCH(bool, valid);

    QCOMPARE(isHexColour(text), valid);
}

void ViewHelpersTest::stepDecimals_data() {
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");

    // The count reaches the first non-zero decimal place, not the last: 0.05 gives 2, but 0.25
    // gives 1. Zero, negative steps and NaN have no such place and give 0.
    QTest::newRow("1") << 1.0 << 0;
    QTest::newRow("5") << 5.0 << 0;
    QTest::newRow("0.5") << 0.5 << 1;
    QTest::newRow("0.1") << 0.1 << 1;
    QTest::newRow("0.25") << 0.25 << 1;
    QTest::newRow("0.05") << 0.05 << 2;
    QTest::newRow("0.01") << 0.01 << 2;
    QTest::newRow("0.001") << 0.001 << 3;
    QTest::newRow("0.9") << 0.9 << 1;
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("negative") << -0.5 << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void ViewHelpersTest::stepDecimals() {
    QFETCH(double, step);
    QFETCH(int, decimals);

    QCOMPARE(decimalsForStep(step), decimals);
}

// A mixed colour looks as the tint painted at that share over the ground does.
void ViewHelpersTest::mixedColours_data() {
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("tint");
    QTest::addColumn<double>("share");

    QTest::newRow("none of the tint") << QColor(0x20, 0x20, 0x20) << QColor(0xd1, 0x49, 0x3d) << 0.0;
    QTest::newRow("all of the tint") << QColor(0x20, 0x20, 0x20) << QColor(0xd1, 0x49, 0x3d) << 1.0;
    QTest::newRow("a band on the light ground")
        << QColor(0xff, 0xff, 0xff) << QColor(0x2f, 0x9e, 0x63) << 0.16;
    QTest::newRow("a zone on the dark ground")
        << QColor(0x1b, 0x1b, 0x1b) << QColor(0xd8, 0x91, 0x2f) << 0.55;
}

void ViewHelpersTest::mixedColours() {
    QFETCH(QColor, ground);
    QFETCH(QColor, tint);
    QFETCH(double, share);
    // RGB32 has no transparency, so the pixel read back is the finished blend over an opaque
    // ground.
    QImage painted(1, 1, QImage::Format_RGB32);
    painted.fill(ground);
    {
        // The painter lives in its own block so that it has ended before the pixel is read.
        QPainter painter(&painted);
        auto see = tint;
        see.setAlphaF(static_cast<float>(share));
        painter.fillRect(painted.rect(), see);
    }
    const QColor mixed = mixedColour(ground, tint, share);
    const QColor expected = painted.pixelColor(0, 0);
    // Either side may round differently, hence one step of slack per channel. For the light band,
    // red is 255 * 0.84 + 47 * 0.16 = 221.72, so 222 is expected and 221 would pass too.
    QVERIFY2(std::abs(mixed.red() - expected.red()) <= 1 && std::abs(mixed.green() - expected.green()) <= 1 &&
                 std::abs(mixed.blue() - expected.blue()) <= 1,
             qPrintable(mixed.name() + QStringLiteral(" against ") + expected.name()));
    QCOMPARE(mixed.alpha(), 255);
}

// No window is opened; filling a rectangle in a QImage works without a GUI application.
QTEST_GUILESS_MAIN(ViewHelpersTest)
#include "ViewHelpersTest.moc"
