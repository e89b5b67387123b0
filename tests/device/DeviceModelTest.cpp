/*
 * Pins the results of the device model's functions, from limits, field names and colour text to
 * level classification and the conversions between speed and averaging. Qt Test runs each private
 * slot as a test, and a slot with a matching _data slot once per row, handing over the columns by
 * name through QFETCH. Several slots share their name with the function they test, so they call it
 * with quorvane:: in front; inside the class the bare name would find the slot. The slots share no
 * state.
 */
#include "device/DeviceModel.h"
#include "device/Error.h"

#include <QTest>

using namespace quorvane;

namespace {

// Varies the three thresholds and keeps the other members fixed. It neither sorts nor checks its
// arguments, so tests can also build equal, reversed or NaN thresholds. The four colours differ
// from one another, which lets colorForEachLevel see which one was picked.
DeviceConfig bandsAt(double orange, double red, double max) {
    return DeviceConfig{orange, red, max, "#00FF00", "#FF5A00", "#FF0000", "#FF00FF", 16, 36, 0.1};
}

} // namespace

class DeviceModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultLimitsHoldTheDocumentedBounds() {
        // The members are threshold minimum and maximum, largest brightness, largest averaging,
        // then smoothing minimum and maximum. The outer parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        QCOMPARE(defaultLimits(), (DeviceLimits{30, 130, 31, 64, 0.01, 1}));
    }

    void fieldNamesInListingOrder() {
        QStringList names;
        for (const auto field : allConfigFields()) {
            names.append(configFieldName(field));
        }
        QCOMPARE(names, (QStringList{"threshOrange", "threshRed", "threshMax", "colorGreen", "colorOrange",
                                     "colorRed", "colorMax", "brightness", "averaging", "smoothing"}));
    }

    // A config must match itself in each field. After colorMax alone is changed, ColorMax must
    // differ and the rest still match, so comparing whole configs would fail here.
    void sameFieldLooksAtOneFieldOnly() {
        const auto base = bandsAt(60, 70, 80);
        for (const auto field : allConfigFields()) {
            QVERIFY(sameField(base, base, field));
        }
        auto changed = base;
        changed.colorMax = "#123456";
        for (const auto field : allConfigFields()) {
            QCOMPARE(sameField(base, changed, field), field != ConfigField::ColorMax);
        }
    }

    void valueRanges_data() {
        QTest::addColumn<ConfigField>("field");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("threshold") << ConfigField::ThreshRed << 30.0 << 130.0;
        QTest::newRow("brightness") << ConfigField::Brightness << 0.0 << 20.0;
        QTest::newRow("averaging") << ConfigField::Averaging << 1.0 << 32.0;
        QTest::newRow("smoothing") << ConfigField::Smoothing << 0.05 << 0.9;
    }

    // The bounds come from the indicator's limits, not from the defaults.
    void valueRanges() {
        QFETCH(ConfigField, field);
        QFETCH(double, low);
        QFETCH(double, high);
        DeviceLimits limits;
        limits.brightnessMax = 20;
        limits.averagingMax = 32;
        limits.smoothingMin = 0.05;
        limits.smoothingMax = 0.9;
        const auto range = valueRange(field, limits);
        // QVERIFY leaves the slot on failure, so the dereferences below are not reached with an
        // empty optional.
        QVERIFY(range);
        QCOMPARE(*range, (ValueRange{low, high}));
        QVERIFY(range->contains(low) && range->contains(high));
        // NaN compares false with both ends, so a range test written as "not below and not above"
        // would let it in; this line wants it outside.
        QVERIFY(!range->contains(high + 0.5) && !range->contains(qQNaN()));
        QVERIFY(numericValue(DeviceConfig{}, field));
    }

    void coloursHaveNoRange() {
        for (const auto field : allConfigFields()) {
            QCOMPARE(valueRange(field, defaultLimits()).has_value(), !isColorField(field));
            QCOMPARE(numericValue(DeviceConfig{}, field).has_value(), !isColorField(field));
        }
    }

    void thresholdsInOrder_data() {
        QTest::addColumn<double>("orange");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("ordered");
        QTest::newRow("ascending") << 60.0 << 70.0 << 80.0 << true;
        QTest::newRow("orange equals red") << 70.0 << 70.0 << 80.0 << false;
        QTest::newRow("red above max") << 60.0 << 85.0 << 80.0 << false;
        // A comparison with NaN is false, so order has to be confirmed by tests that succeed, not
        // by the absence of a descending pair.
        QTest::newRow("not a number") << qQNaN() << 70.0 << 80.0 << false;
    }

    void thresholdsInOrder() {
        QFETCH(double, orange);
        QFETCH(double, red);
        QFETCH(double, max);
        QFETCH(bool, ordered);
        QCOMPARE(quorvane::thresholdsInOrder(bandsAt(orange, red, max)), ordered);
    }

    // Where a threshold may move: a gap from its neighbours, inside the threshold range, never
    // an empty range even when the neighbours leave no room.
    void thresholdRoom_data() {
        QTest::addColumn<ConfigField>("field");
        QTest::addColumn<double>("orange");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("orange") << ConfigField::ThreshOrange << 60.0 << 70.0 << 80.0 << 30.0 << 69.0;
        QTest::newRow("red") << ConfigField::ThreshRed << 60.0 << 70.0 << 80.0 << 61.0 << 79.0;
        QTest::newRow("max") << ConfigField::ThreshMax << 60.0 << 70.0 << 80.0 << 71.0 << 130.0;
        // The neighbours give low 70 + 1 = 71 and high 71 - 1 = 70. High is below low, so the
        // range collapses onto low, 71 to 71.
        QTest::newRow("red squeezed") << ConfigField::ThreshRed << 70.0 << 70.5 << 71.0 << 71.0 << 71.0;
        // High would be 30.5 - 1 = 29.5, under the range minimum 30, so both ends become 30.
        QTest::newRow("orange below the range")
            << ConfigField::ThreshOrange << 20.0 << 30.5 << 80.0 << 30.0 << 30.0;
    }

    void thresholdRoom() {
        QFETCH(ConfigField, field);
        QFETCH(double, orange);
        QFETCH(double, red);
        QFETCH(double, max);
        QFETCH(double, low);
        QFETCH(double, high);
        QCOMPARE(quorvane::thresholdRoom(field, bandsAt(orange, red, max), defaultLimits(), 1),
                 (ValueRange{low, high}));
    }

    // The normal form is a hash and six upper-case hexadecimal digits. Whitespace at the ends is
    // dropped and a missing hash is added, so " ff5a00 " becomes #FF5A00.
    void normalizeColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare lower case with blanks around") << " ff5a00 "
                                                            << "#FF5A00";
        QTest::newRow("with hash") << "#abcdef"
                                   << "#ABCDEF";
        QTest::newRow("mixed case") << "#00Ff0a"
                                    << "#00FF0A";
        QTest::newRow("already normal") << "#FF5A00"
                                        << "#FF5A00";
        QTest::newRow("tab and line end around") << "\t#00ff00\r\n"
                                                 << "#00FF00";
    }
    void normalizeColor() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(quorvane::normalizeColor(text), expected);
    }

    void normalizeColorRefuses_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("two hashes") << "##FF5A00";
        QTest::newRow("three digits") << "#FFF";
        QTest::newRow("seven digits") << "#FF5A001";
        QTest::newRow("not hexadecimal") << "#GG5A00";
        QTest::newRow("blank after the hash") << " # FF5A00";
        QTest::newRow("trailing word") << "FF5A00 red";
        QTest::newRow("empty") << "";
        QTest::newRow("non-ASCII digits")
            << QString::fromUtf8("#\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4\xd9\xa5\xd9\xa6");
    }
    void normalizeColorRefuses() {
        QFETCH(QString, text);
        try {
            quorvane::normalizeColor(text);
            QFAIL("accepted a text that is no colour");
        } catch (const Error& error) {
            // The message repeats the text as it was passed in, before trimming, so the row with a
            // leading blank expects that blank in the message too.
            QCOMPARE(error.message(), QStringLiteral("not a #RRGGBB color: ") + text);
        }
    }

    // A threshold belongs to the band it opens: 60.0 is Orange while 59.9 is Green. The flag
    // beside the level name is true in the Max rows and false in the others.
    void classifyLevel_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<DeviceConfig>("config");
        QTest::addColumn<LevelClassification>("expected");
        const auto usual = bandsAt(60, 70, 80);
        QTest::newRow("below orange") << 59.9 << usual << LevelClassification{LevelName::Green, false};
        QTest::newRow("exactly orange") << 60.0 << usual << LevelClassification{LevelName::Orange, false};
        QTest::newRow("just below red") << 69.99 << usual << LevelClassification{LevelName::Orange, false};
        QTest::newRow("exactly red") << 70.0 << usual << LevelClassification{LevelName::Red, false};
        QTest::newRow("exactly max flashes") << 80.0 << usual << LevelClassification{LevelName::Max, true};
        QTest::newRow("far above") << 140.0 << usual << LevelClassification{LevelName::Max, true};
        QTest::newRow("negative level") << -3.5 << usual << LevelClassification{LevelName::Green, false};
        // With orange 80, red 70 and max 60, level 65 has reached max alone. Testing orange first
        // and stopping there would give Green, so the order of the tests shows in the result.
        QTest::newRow("thresholds out of order: max tested first")
            << 65.0 << bandsAt(80, 70, 60) << LevelClassification{LevelName::Max, true};
        // Level 75 has reached both 70 and 72 but not 90. Red is expected, so red has to be tested
        // before orange.
        QTest::newRow("thresholds out of order: red before orange")
            << 75.0 << bandsAt(70, 72, 90) << LevelClassification{LevelName::Red, false};
    }
    void classifyLevel() {
        QFETCH(double, level);
        QFETCH(DeviceConfig, config);
        QFETCH(LevelClassification, expected);
        QCOMPARE(quorvane::classifyLevel(level, config), expected);
    }

    void colorForEachLevel() {
        const auto config = bandsAt(60, 70, 80);
        QCOMPARE(colorForLevel(config, LevelName::Green), QString("#00FF00"));
        QCOMPARE(colorForLevel(config, LevelName::Orange), QString("#FF5A00"));
        QCOMPARE(colorForLevel(config, LevelName::Red), QString("#FF0000"));
        QCOMPARE(colorForLevel(config, LevelName::Max), QString("#FF00FF"));
        QCOMPARE(levelNameText(LevelName::Green), QString("green"));
        QCOMPARE(levelNameText(LevelName::Orange), QString("orange"));
        QCOMPARE(levelNameText(LevelName::Red), QString("red"));
        QCOMPARE(levelNameText(LevelName::Max), QString("max"));
    }

    // Speed 0 gives the most averaging and the smallest smoothing value, speed 1 the reverse. The
    // rows fit averaging = max - speed * (max - 1), rounded, and smoothing = min + speed * (max -
    // min).
    void settingsFromSpeed_data() {
        QTest::addColumn<double>("speed");
        QTest::addColumn<DeviceLimits>("limits");
        QTest::addColumn<int>("averaging");
        QTest::addColumn<double>("smoothing");
        const auto limits = defaultLimits();
        QTest::newRow("slowest") << 0.0 << limits << 64 << 0.01;
        QTest::newRow("fastest") << 1.0 << limits << 1 << 1.0;
        QTest::newRow("half: 32.5 rounds upward") << 0.5 << limits << 33 << 0.505;
        QTest::newRow("below 0 behaves as 0") << -0.2 << limits << 64 << 0.01;
        QTest::newRow("above 1 behaves as 1") << 1.7 << limits << 1 << 1.0;
        QTest::newRow("not a number behaves as 0") << std::nan("") << limits << 64 << 0.01;
        // Averaging is 9 - 0.25 * 8 = 7, and smoothing is 0.2 + 0.25 * 0.4 = 0.3.
        QTest::newRow("learned limits") << 0.25 << DeviceLimits{30, 130, 31, 9, 0.2, 0.6} << 7 << 0.3;
        QTest::newRow("single window") << 0.3 << DeviceLimits{30, 130, 31, 1, 0.01, 1} << 1 << 0.307;
    }
    void settingsFromSpeed() {
        QFETCH(double, speed);
        QFETCH(DeviceLimits, limits);
        QFETCH(int, averaging);
        QFETCH(double, smoothing);
        const auto settings = quorvane::settingsFromSpeed(speed, limits);
        QCOMPARE(settings.averaging, averaging);
        QCOMPARE(settings.smoothing, smoothing);
    }

    void speedFromAveraging_data() {
        QTest::addColumn<int>("averaging");
        QTest::addColumn<int>("averagingMax");
        QTest::addColumn<double>("speed");
        QTest::newRow("33 of 64") << 33 << 64 << 31.0 / 63.0;
        QTest::newRow("most averaging is slowest") << 64 << 64 << 0.0;
        QTest::newRow("one window is fastest") << 1 << 64 << 1.0;
        QTest::newRow("below the range clamps to 1") << 0 << 64 << 1.0;
        QTest::newRow("above the range clamps to 0") << 100 << 64 << 0.0;
        // Speed is otherwise (max - averaging) / (max - 1). A maximum of 1 makes that divisor
        // zero, so the answer must come without dividing.
        QTest::newRow("maximum 1 always fastest") << 40 << 1 << 1.0;
        QTest::newRow("maximum 0 always fastest") << 0 << 0 << 1.0;
    }
    void speedFromAveraging() {
        QFETCH(int, averaging);
        QFETCH(int, averagingMax);
        QFETCH(double, speed);
        auto limits = defaultLimits();
        limits.averagingMax = averagingMax;
        QCOMPARE(quorvane::speedFromAveraging(averaging, limits), speed);
    }

    // Going from averaging to speed and back must return the same whole number for 1 to 64. For 33
    // the speed is 31/63, and 64 - 31/63 * 63 = 33; the final rounding absorbs small
    // floating-point errors.
    void speedRoundTripsThroughAveraging() {
        const auto limits = defaultLimits();
        for (int averaging = 1; averaging <= limits.averagingMax; ++averaging) {
            const double speed = quorvane::speedFromAveraging(averaging, limits);
            QCOMPARE(quorvane::settingsFromSpeed(speed, limits).averaging, averaging);
        }
    }

    void brightnessPercent_data() {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("percent");
        QTest::newRow("16 of 31") << 16 << 31 << 52;
        QTest::newRow("off") << 0 << 31 << 0;
        QTest::newRow("full") << 31 << 31 << 100;
        QTest::newRow("half a percent rounds upward") << 1 << 8 << 13;
        // A maximum of 0 or less yields 0 percent, which keeps the division away from a zero
        // divisor.
        QTest::newRow("maximum 0") << 5 << 0 << 0;
        QTest::newRow("negative maximum") << 5 << -3 << 0;
    }
    void brightnessPercent() {
        QFETCH(int, brightness);
        QFETCH(int, maximum);
        QFETCH(int, percent);
        QCOMPARE(quorvane::brightnessPercent(brightness, maximum), percent);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include below supplies
// the meta-object code of a Q_OBJECT class declared in a source file.
QTEST_GUILESS_MAIN(DeviceModelTest)
#include "DeviceModelTest.moc"
