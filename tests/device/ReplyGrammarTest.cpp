/*
 * Feeds reply lines of the indicator to the parsers and compares what they read. The parsers
 * answer lines that do not fit with an empty or default result. Config replies pass through two
 * stages: parseConfig collects the fields found, their order and the limits learned from the range
 * texts, then completeConfig builds a full config from that or throws an Error naming the missing
 * fields. The tests of both stages start from usualConfigReply and replace or drop its lines by
 * index.
 */
#include "device/ReplyGrammar.h"
#include "device/Error.h"

#include <QTest>

using namespace quorvane;

// Names the optional to Qt's meta-type system for use as a test column. The macro has to stand
// outside a namespace.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Line positions matter: 0 thresholds, 1 colours, 2 brightness, 3 averaging, 4 smoothing. Tests
// below replace or drop lines by these numbers, and the usual-reply tests expect the fields in the
// order of allConfigFields, so inserting or moving a line breaks them.
const QStringList usualConfigReply{
    QStringLiteral("thresholds (dBA): orange=60.0 red=70.0 max=80.0"),
    QStringLiteral("colors: green=#00FF00 orange=#FF5A00 red=#FF0000 max=#FF00FF"),
    QStringLiteral("brightness: 16 (0..31)"),
    QStringLiteral("mic averaging: 36 windows (~3.6 s), range 1..64"),
    QStringLiteral("color smoothing: 0.10 per cycle (~4.4 s fade), range 0.01..1.00"),
};

// Two empty optionals are equal, and one empty against one filled is not. Filled ones are compared
// with a relative tolerance, which leaves no slack around an expected value of exactly 0.
bool sameNumber(std::optional<double> actual, std::optional<double> expected) {
    if (!actual || !expected) {
        return actual.has_value() == expected.has_value();
    }
    return qFuzzyCompare(*actual, *expected);
}

// A number too long for a double: read as one it would be infinite.
const QString fourHundredNines = QString(400, u'9');

QString describe(std::optional<double> value) {
    return value ? QString::number(*value) : QStringLiteral("none");
}

} // namespace

class ReplyGrammarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseIdentity_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fw");
        QTest::newRow("as written") << QStringList{"QUORVANE id=E66038B713578C2A fw=1.0.1"} << true
                                    << "E66038B713578C2A"
                                    << "1.0.1";
        QTest::newRow("trailing text ignored")
            << QStringList{"QUORVANE id=ABC fw=1.0.1 extra"} << true << "ABC"
            << "1.0.1";
        QTest::newRow("lower case is not an identity") << QStringList{"quorvane id=1 fw=2"} << false << ""
                                                       << "";
        QTest::newRow("surrounding whitespace trimmed")
            << QStringList{"  QUORVANE id=A fw=2\r"} << true << "A"
            << "2";
        QTest::newRow("tabs and runs of blanks") << QStringList{"QUORVANE\tid=A \t fw=2"} << true << "A"
                                                 << "2";
        // Whitespace before the name is trimmed, but a prompt character is not, so this line does
        // not match.
        QTest::newRow("must start the line") << QStringList{"> QUORVANE id=A fw=2"} << false << ""
                                             << "";
        QTest::newRow("blank after the name required") << QStringList{"QUORVANEid=A fw=2"} << false << ""
                                                       << "";
        // The id has to follow its equals sign directly. Skipping the blank would take "fw=2" for
        // the id.
        QTest::newRow("empty id") << QStringList{"QUORVANE id= fw=2"} << false << ""
                                  << "";
        QTest::newRow("empty fw") << QStringList{"QUORVANE id=A fw="} << false << ""
                                  << "";
        QTest::newRow("first matching line wins")
            << QStringList{"Quorvane indicator", "QUORVANE id=A fw=1", "QUORVANE id=B fw=2"} << true << "A"
            << "1";
        QTest::newRow("no lines") << QStringList{} << false << ""
                                  << "";
    }
    void parseIdentity() {
        QFETCH(QStringList, lines);
        QFETCH(bool, found);
        QFETCH(QString, id);
        QFETCH(QString, fw);
        const auto identity = quorvane::parseIdentity(lines);
        QCOMPARE(identity.has_value(), found);
        // The id and fw columns are placeholders in the rows that expect nothing, and an empty
        // optional must not be dereferenced.
        if (found) {
            QCOMPARE(*identity, (DeviceIdentity{id, fw}));
        }
    }

    // Voltage, percentage and a state word must all be present, or the result is a default
    // BatteryStatus. The last member is true for the exact word "charging" alone; another state
    // still leaves the line readable.
    void parseBattery_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<BatteryStatus>("expected");
        QTest::newRow("discharging") << QStringList{"battery: 3.914 V, 78.5 %, discharging"}
                                     << BatteryStatus{true, 3.914, 78.5, false};
        QTest::newRow("charging") << QStringList{"battery: 3.9 V, 80 %, charging"}
                                  << BatteryStatus{true, 3.9, 80.0, true};
        QTest::newRow("no optional whitespace")
            << QStringList{"battery:3.9V,80%,charging"} << BatteryStatus{true, 3.9, 80.0, true};
        QTest::newRow("state is case-sensitive")
            << QStringList{"battery: 3.9 V, 80 %, Charging"} << BatteryStatus{true, 3.9, 80.0, false};
        // An underscore belongs to the word, so this state is a different word, while the
        // exclamation mark in the next row ends it.
        QTest::newRow("state is the whole word")
            << QStringList{"battery: 3.9 V, 80 %, charging_slowly"} << BatteryStatus{true, 3.9, 80.0, false};
        QTest::newRow("punctuation ends the word")
            << QStringList{"battery: 3.9 V, 80 %, charging!"} << BatteryStatus{true, 3.9, 80.0, true};
        // The number read is 3.9, and the rest of the run, ".1", is passed over without spoiling
        // the line.
        QTest::newRow("second full stop ends a number")
            << QStringList{"battery: 3.9.1 V, 80 %, full"} << BatteryStatus{true, 3.9, 80.0, false};
        QTest::newRow("first battery line wins")
            << QStringList{"battery: 3.9 V, 80 %, full", "battery: 4.1 V, 99 %, charging"}
            << BatteryStatus{true, 3.9, 80.0, false};
        QTest::newRow("no battery line") << QStringList{"no battery"} << BatteryStatus{};
        // A full stop may be part of a number but is none by itself, so the percentage on this
        // line is lost too.
        QTest::newRow("volts without digits") << QStringList{"battery: . V, 80 %, full"} << BatteryStatus{};
        QTest::newRow("state missing") << QStringList{"battery: 3.9 V, 80 %,"} << BatteryStatus{};
        QTest::newRow("no lines") << QStringList{} << BatteryStatus{};
    }
    void parseBattery() {
        QFETCH(QStringList, lines);
        QFETCH(BatteryStatus, expected);
        QCOMPARE(quorvane::parseBattery(lines), expected);
    }

    void parseDba_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("as written") << QStringList{"dba: 57.3 dBA"} << std::optional(57.3);
        QTest::newRow("negative") << QStringList{"dba: -3.5 dBA"} << std::optional(-3.5);
        QTest::newRow("not ready") << QStringList{"dba: warming up..."} << std::optional<double>();
        QTest::newRow("no whitespace") << QStringList{"dba:57dBA"} << std::optional(57.0);
        QTest::newRow("unit is case-sensitive") << QStringList{"dba: 57 dba"} << std::optional<double>();
        QTest::newRow("unit must follow") << QStringList{"dba: 57 dB"} << std::optional<double>();
        QTest::newRow("second full stop ends the number")
            << QStringList{"dba: 1.2.3 dBA"} << std::optional(1.2);
        // A minus counts only at the front. The number ends at 3, and "-4" is skipped before the
        // unit is looked for.
        QTest::newRow("minus inside ends the number") << QStringList{"dba: 3-4 dBA"} << std::optional(3.0);
        QTest::newRow("leading full stop") << QStringList{"dba: .5 dBA"} << std::optional(0.5);
        QTest::newRow("only full stops") << QStringList{"dba: ... dBA"} << std::optional<double>();
        QTest::newRow("only a minus") << QStringList{"dba: - dBA"} << std::optional<double>();
        QTest::newRow("double minus") << QStringList{"dba: --3 dBA"} << std::optional<double>();
        // A double reaches about 1.8e308, so 400 nines would become infinite. Such a level must
        // count as none, because infinity would compare above each threshold.
        QTest::newRow("too long to be finite")
            << QStringList{"dba: " + fourHundredNines + " dBA"} << std::optional<double>();
        // The first line has the right shape but no digit. The search must go on to the next line
        // instead of ending there with no result.
        QTest::newRow("a line without a number does not hide the next")
            << QStringList{"dba: . dBA", "dba: 41.5 dBA"} << std::optional(41.5);
        QTest::newRow("first level line wins")
            << QStringList{"dba: warming up...", "dba: 40 dBA", "dba: 50 dBA"} << std::optional(40.0);
    }
    void parseDba() {
        QFETCH(QStringList, lines);
        QFETCH(std::optional<double>, expected);
        const auto level = quorvane::parseDba(lines);
        // sameNumber supplies the tolerance that a direct comparison of the optionals would lack,
        // and describe puts both values into the failure message.
        QVERIFY2(sameNumber(level, expected), qPrintable(describe(level) + " != " + describe(expected)));
    }

    void parseConfigOfTheUsualReply() {
        const auto reading = parseConfig(usualConfigReply);
        PartialDeviceConfig expected;
        expected.threshOrange = 60.0;
        expected.threshRed = 70.0;
        expected.threshMax = 80.0;
        expected.colorGreen = "#00FF00";
        expected.colorOrange = "#FF5A00";
        expected.colorRed = "#FF0000";
        expected.colorMax = "#FF00FF";
        expected.brightness = 16;
        expected.averaging = 36;
        expected.smoothing = 0.10;
        QCOMPARE(reading.found, expected);
        QCOMPARE(reading.order, allConfigFields());
        // These come from the range texts of the reply. They equal the default limits here, so
        // completeConfigLaysLearnedLimitsOverDefaults uses other numbers to tell the two sources
        // apart.
        QCOMPARE(reading.learned, (LearnedLimits{31, 64, 0.01, 1.0}));
    }

    // Each row holds one line, so its effect is seen alone. A line gives all its fields or none,
    // except that the max colour may be absent. LearnedLimits lists largest brightness, largest
    // averaging, smoothing minimum and smoothing maximum; an empty member means the line did not
    // state it.
    void parseConfigSingleLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<PartialDeviceConfig>("found");
        QTest::addColumn<LearnedLimits>("learned");
        PartialDeviceConfig colours;
        colours.colorGreen = "#00FF00";
        colours.colorOrange = "#FF5A00";
        colours.colorRed = "#FF0000";
        QTest::newRow("colours without max leave it unset")
            << "colors: green=#00FF00 orange=#FF5A00 red=#FF0000" << colours << LearnedLimits{};
        QTest::newRow("colour digits come out upper case")
            << "colors: green=#00ff00 orange=#ff5a00 red=#Ff0000" << colours << LearnedLimits{};
        // Four digits do not make a colour, so max is treated as absent. Since that part is
        // optional, the three colours before it are kept.
        QTest::newRow("a short max part is not there")
            << "colors: green=#00FF00 orange=#FF5A00 red=#FF0000 max=#FF00" << colours << LearnedLimits{};
        // Nothing has to follow red, so its first six digits are taken and "AB" is ignored as
        // trailing text.
        QTest::newRow("colour run longer than six digits")
            << "colors: green=#00FF00 orange=#FF5A00 red=#FF0000AB" << colours << LearnedLimits{};
        // Whitespace must follow green's six digits. The seventh digit breaks the match, and
        // orange and red are lost with it.
        QTest::newRow("green needs whitespace after six digits")
            << "colors: green=#00FF001 orange=#FF5A00 red=#FF0000" << PartialDeviceConfig{}
            << LearnedLimits{};

        PartialDeviceConfig brightness;
        brightness.brightness = 16;
        QTest::newRow("brightness") << "brightness: 16 (0..31)" << brightness
                                    << LearnedLimits{31, {}, {}, {}};
        QTest::newRow("brightness lower bound must be 0")
            << "brightness: 16 (1..31)" << PartialDeviceConfig{} << LearnedLimits{};

        PartialDeviceConfig averaging;
        averaging.averaging = 0;
        // The value 0 lies outside the range on its own line, yet it is read: parseConfig reports
        // what the line says and does not check it.
        QTest::newRow("averaging of 0 windows still read")
            << "mic averaging: 0 windows (~0.0 s), range 1..64" << averaging << LearnedLimits{{}, 64, {}, {}};
        // The row above holds its own copy of the object, so changing it here does not alter that
        // row.
        averaging.averaging = 12;
        // The seconds and the lower bound 7 must fit the pattern but are not kept; only 12 and the
        // upper bound 20 come out.
        QTest::newRow("averaging ignores seconds and lower bound")
            << "mic averaging: 12 windows(~1.2.3s),range 7..20 more" << averaging
            << LearnedLimits{{}, 20, {}, {}};

        PartialDeviceConfig smoothing;
        smoothing.smoothing = 0.25;
        QTest::newRow("smoothing range") << "color smoothing: 0.25 per cycle (~1.0 s fade), range 0.05..0.9"
                                         << smoothing << LearnedLimits{{}, {}, 0.05, 0.9};
        // The last pair of stops is the separator. That leaves "0.05." before it, which reads as
        // 0.05.
        QTest::newRow("smoothing range with a third full stop")
            << "color smoothing: 0.25 per cycle (~1.0 s fade), range 0.05...0.9" << smoothing
            << LearnedLimits{{}, {}, 0.05, 0.9};
        // Splitting at the last pair leaves "0.05..0.5" and "0.9". The first number ends at its
        // second full stop, giving 0.05. Splitting at the first pair would have given a maximum of
        // 0.5.
        QTest::newRow("smoothing range split at the last double stop")
            << "color smoothing: 0.25 per cycle (~1.0 s fade), range 0.05..0.5..0.9" << smoothing
            << LearnedLimits{{}, {}, 0.05, 0.9};
        QTest::newRow("smoothing range without maximum")
            << "color smoothing: 0.25 per cycle (~1.0 s fade), range 0.05.." << PartialDeviceConfig{}
            << LearnedLimits{};

        PartialDeviceConfig thresholds;
        thresholds.threshOrange = 55.5;
        thresholds.threshRed = 65.0;
        thresholds.threshMax = 75.0;
        QTest::newRow("thresholds with trailing text")
            << "thresholds (dBA):orange=55.5  red=65 max=75 extra" << thresholds << LearnedLimits{};
        QTest::newRow("thresholds need the blank before the parenthesis")
            << "thresholds(dBA): orange=55.5 red=65 max=75" << PartialDeviceConfig{} << LearnedLimits{};
        QTest::newRow("unknown line ignored")
            << "firmware: 1.0.1" << PartialDeviceConfig{} << LearnedLimits{};

        // A decimal needs a digit and a finite value; otherwise its line gives nothing.
        QTest::newRow("thresholds of only full stops")
            << "thresholds (dBA): orange=. red=.. max=80" << PartialDeviceConfig{} << LearnedLimits{};
        QTest::newRow("threshold too long to be finite")
            << "thresholds (dBA): orange=60 red=70 max=" + fourHundredNines << PartialDeviceConfig{}
            << LearnedLimits{};
        QTest::newRow("smoothing of only a full stop")
            << "color smoothing: . per cycle (~1.0 s fade), range 0.05..0.9" << PartialDeviceConfig{}
            << LearnedLimits{};
        // Once the last pair of stops is taken as separator, a single stop remains as lower bound.
        // It has no digit, so the valid 0.25 is dropped as well.
        QTest::newRow("smoothing range bound without digits")
            << "color smoothing: 0.25 per cycle (~1.0 s fade), range ...0.9" << PartialDeviceConfig{}
            << LearnedLimits{};
        // The seconds are not kept, but they still need a digit for the line to count.
        QTest::newRow("averaging seconds without digits")
            << "mic averaging: 12 windows (~. s), range 1..20" << PartialDeviceConfig{} << LearnedLimits{};
    }
    void parseConfigSingleLines() {
        QFETCH(QString, line);
        QFETCH(PartialDeviceConfig, found);
        QFETCH(LearnedLimits, learned);
        const auto reading = parseConfig({line});
        QCOMPARE(reading.found, found);
        QCOMPARE(reading.learned, learned);
    }

    // A field takes its place in the order when it first appears. The second colour line brings
    // max for the first time, so ColorMax goes to the end, while green, orange and red keep their
    // places although their values change.
    void parseConfigKeepsTheOrderOfFirstAppearance() {
        const QStringList lines{
            "color smoothing: 0.10 per cycle (~4.4 s fade), range 0.01..1.00",
            "colors: green=#00FF00 orange=#FF5A00 red=#FF0000",
            "thresholds (dBA): orange=60.0 red=70.0 max=80.0",
            "colors: green=#111111 orange=#222222 red=#333333 max=#444444",
        };
        const auto reading = parseConfig(lines);
        const QList<ConfigField> expectedOrder{
            ConfigField::Smoothing, ConfigField::ColorGreen,   ConfigField::ColorOrange,
            ConfigField::ColorRed,  ConfigField::ThreshOrange, ConfigField::ThreshRed,
            ConfigField::ThreshMax, ConfigField::ColorMax,
        };
        QCOMPARE(reading.order, expectedOrder);
        // A later line of a kind sets its fields again.
        QCOMPARE(reading.found.colorGreen, std::optional<QString>("#111111"));
        QCOMPARE(reading.found.colorMax, std::optional<QString>("#444444"));
        QVERIFY(!reading.found.brightness);
    }

    void rejectionPhrasesInOrder() {
        // The phrases are lower case; isRejection finds them in lines of other case, such as "FW
        // ERROR: bad chunk".
        QCOMPARE(rejectionPhrases(), (QStringList{"out of range", "must be", "usage:", "unknown command",
                                                  "save failed", "not detected", "fw error:"}));
    }

    void isRejection_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("out of range") << QStringList{"threshold out of range (30..130 dBA)"} << true;
        QTest::newRow("must be, any case") << QStringList{"Value MUST BE a number"} << true;
        QTest::newRow("usage") << QStringList{"Usage: set brightness <0..31>"} << true;
        QTest::newRow("unknown command") << QStringList{"Unknown command: frob"} << true;
        QTest::newRow("save failed") << QStringList{"save failed"} << true;
        QTest::newRow("not detected") << QStringList{"microphone not detected"} << true;
        QTest::newRow("fw error") << QStringList{"FW ERROR: bad chunk"} << true;
        QTest::newRow("phrase in a later line") << QStringList{"ok", "but out of range"} << true;
        QTest::newRow("acceptance") << QStringList{"threshold orange = 65.5"} << false;
        // Each line is searched by itself. Joining the lines with a blank before the search would
        // produce "out of range" and wrongly report a rejection.
        QTest::newRow("phrase split over lines") << QStringList{"out of", "range"} << false;
        QTest::newRow("no lines") << QStringList{} << false;
    }
    void isRejection() {
        QFETCH(QStringList, lines);
        QFETCH(bool, rejected);
        QCOMPARE(quorvane::isRejection(lines), rejected);
    }

    void completeConfigOfTheUsualReply() {
        const auto readout = completeConfig(parseConfig(usualConfigReply));
        QCOMPARE(readout.config,
                 (DeviceConfig{60.0, 70.0, 80.0, "#00FF00", "#FF5A00", "#FF0000", "#FF00FF", 16, 36, 0.10}));
        QCOMPARE(readout.limits, defaultLimits());
        QCOMPARE(readout.order, allConfigFields());
    }

    // Without a max colour, completeConfig uses the red one, #FF0000. ColorMax is then appended to
    // the order, so the list still has its full length and Brightness moves up to index 6, where
    // ColorMax stands in the usual reply.
    void completeConfigWithoutMaxColour() {
        QStringList lines = usualConfigReply;
        lines[1] = "colors: green=#00FF00 orange=#FF5A00 red=#FF0000";
        const auto readout = completeConfig(parseConfig(lines));
        QCOMPARE(readout.config.colorMax, QString("#FF0000"));
        QCOMPARE(readout.order.size(), allConfigFields().size());
        QCOMPARE(readout.order.last(), ConfigField::ColorMax);
        QCOMPARE(readout.order.at(6), ConfigField::Brightness);
    }

    // The reply states no range for thresholds, so 30 and 130 remain from the defaults, while 255,
    // 32, 0.02 and 0.5 replace the default values.
    void completeConfigLaysLearnedLimitsOverDefaults() {
        const QStringList lines{
            "thresholds (dBA): orange=60.0 red=70.0 max=80.0",
            "colors: green=#00FF00 orange=#FF5A00 red=#FF0000 max=#FF0000",
            "brightness: 100 (0..255)",
            "mic averaging: 36 windows (~3.6 s), range 1..32",
            "color smoothing: 0.10 per cycle (~4.4 s fade), range 0.02..0.50",
        };
        QCOMPARE(completeConfig(parseConfig(lines)).limits, (DeviceLimits{30, 130, 255, 32, 0.02, 0.5}));
    }

    // The dropped column holds indexes into usualConfigReply. The threshold line carries three
    // fields, so losing that one line puts three names into the message.
    void completeConfigNamesMissingFields_data() {
        QTest::addColumn<QList<int>>("dropped");
        QTest::addColumn<QString>("message");
        QTest::newRow("brightness and smoothing")
            << QList<int>{2, 4} << "incomplete config reply (missing brightness, smoothing)";
        QTest::newRow("thresholds") << QList<int>{0}
                                    << "incomplete config reply (missing threshOrange, threshRed, "
                                       "threshMax)";
        // The message lists the names in field order and leaves out colorMax even when the colour
        // line is gone, since that field has a fallback.
        QTest::newRow("everything") << QList<int>{0, 1, 2, 3, 4}
                                    << "incomplete config reply (missing threshOrange, threshRed, threshMax, "
                                       "colorGreen, colorOrange, colorRed, brightness, averaging, smoothing)";
    }
    // The hostile reply that once classified 120 dBA as green and saved "NaN" as a threshold.
    void completeConfigRefusesThresholdsWithoutDigits() {
        QStringList lines = usualConfigReply;
        // Orange and red have no digit and max would be infinite. parseConfig therefore takes
        // nothing from the line, and completeConfig reports the three fields as missing instead of
        // passing on unusable thresholds.
        lines[0] = "thresholds (dBA): orange=. red=.. max=" + fourHundredNines;
        try {
            completeConfig(parseConfig(lines));
            QFAIL("thresholds without a number were accepted");
        } catch (const Error& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("incomplete config reply (missing threshOrange, threshRed, "
                                    "threshMax)"));
        }
    }

    void completeConfigNamesMissingFields() {
        QFETCH(QList<int>, dropped);
        QFETCH(QString, message);
        QStringList lines;
        // Keeps the remaining lines in their original order, so a row differs from the usual reply
        // only by what it drops.
        for (int index = 0; index < usualConfigReply.size(); ++index) {
            if (!dropped.contains(index)) {
                lines.append(usualConfigReply.at(index));
            }
        }
        try {
            completeConfig(parseConfig(lines));
            // Reached only if completeConfig returned. QFAIL records the failure and leaves the
            // slot.
            QFAIL("an incomplete reply was accepted");
        } catch (const Error& error) {
            QCOMPARE(error.message(), message);
        }
    }
};

QTEST_GUILESS_MAIN(ReplyGrammarTest)
#include "ReplyGrammarTest.moc"
