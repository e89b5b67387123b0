/*
 * Covers the JSON settings file from writing to refusal. Most cases start from one valid record,
 * turn it into JSON, change a single thing and expect a particular message. Parsing and limit
 * checking are separate steps: parseSettingsJson rejects wrong structure, types and formats by
 * throwing SettingsFileError, while checkSettings returns an optional problem for values that
 * parsed but do not suit the indicator's limits. The last tests go through real paths, where size
 * and readability matter as well.
 */
#include "settings/SettingsFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvane;

namespace {

// Must stay valid under defaultLimits(), with thresholds in rising order (62.5, 71, 85.5), because
// the other tests count on their one change being the sole problem. The 250 milliseconds show that
// fractions of a second survive a round trip.
SettingsRecord sampleRecord() {
    return SettingsRecord{QDateTime(QDate(2026, 12, 15), QTime(9, 30, 12, 250), Qt::UTC),
                          {QStringLiteral("E66038B713578C2A"), QStringLiteral("1.0.1")},
                          QStringLiteral("before firmware 1.0.1"),
                          {62.5, 71, 85.5, QStringLiteral("#00FF00"), QStringLiteral("#FF5A00"),
                           QStringLiteral("#FF0000"), QStringLiteral("#AA00FF"), 20, 12, 0.15}};
}

// The sample's JSON with one change: `path` ("config.averaging") set to `value`, or removed when
// `value` is undefined.
QByteArray sampleWith(const QString& path, const QJsonValue& value) {
    // Starting from settingsJson keeps the sample in step with the writer: a field added there
    // appears here too. Paths have one or two parts; a third would be ignored.
    auto root = QJsonDocument::fromJson(settingsJson(sampleRecord())).object();
    const auto parts = path.split(u'.');
    if (parts.size() == 1) {
        if (value.isUndefined()) {
            root.remove(parts[0]);
        } else {
            root.insert(parts[0], value);
        }
    } else {
        // toObject() gives a copy, so the changed inner object has to be put back into the root
        // below, or the edit would be lost.
        auto inner = root.value(parts[0]).toObject();
        if (value.isUndefined()) {
            inner.remove(parts[1]);
        } else {
            inner.insert(parts[1], value);
        }
        root.insert(parts[0], inner);
    }
    return QJsonDocument(root).toJson();
}

} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesAndReadsBackTheSameRecord() {
        QTemporaryDir folder;
        const auto path = folder.filePath(QStringLiteral("classroom.json"));
        writeSettingsFile(path, sampleRecord());
        // Equality covers the whole record, and passing the limits shows that the written file
        // satisfies them too.
        QCOMPARE(readSettingsFile(path, defaultLimits()), sampleRecord());

        // The documented form: colours as "#RRGGBB", numbers as numbers, the time in ISO 8601.
        const auto root = QJsonDocument::fromJson(settingsJson(sampleRecord())).object();
        // The round trip alone would still pass if writer and reader changed together; these
        // literal keys and values hold the format to what existing files contain.
        QCOMPARE(root.value(u"format").toString(), QStringLiteral("quorvane-settings"));
        QCOMPARE(root.value(u"formatVersion").toInt(), 1);
        QCOMPARE(root.value(u"savedAt").toString(), QStringLiteral("2026-12-15T09:30:12.250Z"));
        QCOMPARE(root.value(u"config").toObject().value(u"colorMax").toString(), QStringLiteral("#AA00FF"));
        QCOMPARE(root.value(u"config").toObject().value(u"threshOrange").toDouble(), 62.5);
    }

    void lowerCaseColoursAndOffsetTimesAreTaken() {
        auto json = sampleWith(QStringLiteral("config.colorGreen"), QStringLiteral("#00ff7f"));
        // 10:30:12.250 at +01:00 is the same instant as 09:30:12.250Z, so savedAt must compare
        // equal to the sample's. The replacement works on the exact text that the writer gives for
        // the time.
        json.replace("2026-12-15T09:30:12.250Z", "2026-12-15T10:30:12.250+01:00");
        const auto record = parseSettingsJson(json);
        // Colours are brought to upper case on reading, so two spellings of one colour compare
        // equal afterwards.
        QCOMPARE(record.config.colorGreen, QStringLiteral("#00FF7F"));
        QCOMPARE(record.savedAt, sampleRecord().savedAt);
    }

    // Every bad file is refused with its first problem, in words that name the field and the
    // allowed values.
    void refusesBadFiles_data() {
        // `message` is matched as a part of the error's text, so a row can give just the telling
        // words.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");

        QTest::newRow("not JSON") << QByteArray("colour=red\n")
                                  << QStringLiteral("not a settings file: not JSON");
        QTest::newRow("JSON, not an object") << QByteArray("[1, 2]") << QStringLiteral("not a settings file");
        QTest::newRow("another format") << sampleWith(QStringLiteral("format"), QStringLiteral("other-tool"))
                                        << QStringLiteral("\"format\" is not \"quorvane-settings\"");
        QTest::newRow("no format") << sampleWith(QStringLiteral("format"), QJsonValue::Undefined)
                                   << QStringLiteral("\"format\" is not \"quorvane-settings\"");
        // A newer version gets its own message, apart from version 0 below, which is no version at
        // all.
        QTest::newRow("a newer format version")
            << sampleWith(QStringLiteral("formatVersion"), 2)
            << QStringLiteral("format version 2, newer than this version reads (1)");
        QTest::newRow("format version 0") << sampleWith(QStringLiteral("formatVersion"), 0)
                                          << QStringLiteral("format version 0 is not a version");
        QTest::newRow("a missing setting")
            << sampleWith(QStringLiteral("config.smoothing"), QJsonValue::Undefined)
            << QStringLiteral("smoothing is missing");
        QTest::newRow("an extra setting") << sampleWith(QStringLiteral("config.volume"), 3)
                                          << QStringLiteral("volume is not a field of settings");
        QTest::newRow("an extra top-level field")
            << sampleWith(QStringLiteral("comment"), QStringLiteral("x"))
            << QStringLiteral("comment is not a field of settings");
        QTest::newRow("no device") << sampleWith(QStringLiteral("device"), QJsonValue::Undefined)
                                   << QStringLiteral("device is missing");
        QTest::newRow("a device without id") << sampleWith(QStringLiteral("device.id"), QJsonValue::Undefined)
                                             << QStringLiteral("device.id is missing");
        QTest::newRow("a number as text")
            << sampleWith(QStringLiteral("config.threshRed"), QStringLiteral("70"))
            << QStringLiteral("threshRed must be a number");
        // 12.5 lies within the range for averaging, so it is refused for its fraction and not by a
        // limit.
        QTest::newRow("a fraction where a whole number goes")
            << sampleWith(QStringLiteral("config.averaging"), 12.5)
            << QStringLiteral("averaging 12.5 is not a whole number");
        // 1e300 has no fractional part, but it is far beyond any integer type. It must be refused
        // before conversion, since casting such a double to an integer is undefined behaviour in
        // C++.
        QTest::newRow("a huge whole number") << sampleWith(QStringLiteral("config.brightness"), 1e300)
                                             << QStringLiteral("brightness 1e+300 is not a whole number");
        QTest::newRow("a colour by name")
            << sampleWith(QStringLiteral("config.colorRed"), QStringLiteral("red"))
            << QStringLiteral("colorRed red is not a #RRGGBB colour");
        QTest::newRow("a colour without #")
            << sampleWith(QStringLiteral("config.colorRed"), QStringLiteral("FF0000"))
            << QStringLiteral("colorRed FF0000 is not a #RRGGBB colour");
        QTest::newRow("a date that is not one")
            << sampleWith(QStringLiteral("savedAt"), QStringLiteral("yesterday"))
            << QStringLiteral("savedAt yesterday is not an ISO 8601 date and time");
        QTest::newRow("an unknown reason") << sampleWith(QStringLiteral("reason"), QStringLiteral("because"))
                                           << QStringLiteral("reason because is not");
        // A key given twice: which value was meant cannot be known, and the last must not win silently.
        const auto repeated = [](const QByteArray& first, const QByteArray& key) {
            // A QJsonObject holds one value per key, so a duplicate has to be made in the text.
            // For brightness, `"brightness": ` becomes `"brightness": 1, "brightness": `, with the
            // original value following. The pattern includes the space that indented QJsonDocument
            // output puts after the colon.
            auto json = settingsJson(sampleRecord());
            json.replace("\"" + key + "\": ", "\"" + first + "\": 1, \"" + key + "\": ");
            return json;
        };
        QTest::newRow("a setting given twice")
            << repeated("brightness", "brightness") << QStringLiteral("config.brightness is given twice");
        QTest::newRow("a field given twice")
            << repeated("reason", "reason") << QStringLiteral("reason is given twice");
        QTest::newRow("a setting given twice, once escaped")
            << repeated("bright\\u006eess", "brightness")
            << QStringLiteral("config.brightness is given twice");
        // The reason ends in a space with no version after it, which is why the expected message
        // has two spaces before "is not".
        QTest::newRow("a firmware reason without version")
            << sampleWith(QStringLiteral("reason"), QStringLiteral("before firmware "))
            << QStringLiteral("reason before firmware  is not");
    }
    void refusesBadFiles() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        try {
            parseSettingsJson(json);
            // Reached when parsing succeeds, so a bad file that is accepted fails the test instead
            // of passing unnoticed.
            QFAIL("the file was taken");
        } catch (const SettingsFileError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    // Values the indicator with these limits would not take, or that the card would refuse.
    void checksValuesAgainstTheIndicatorsLimits_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // The record is well formed and 80 is a whole number; it is just above the default maximum
        // of 64.
        QTest::newRow("averaging too long") << sampleWith(QStringLiteral("config.averaging"), 80)
                                            << QStringLiteral("averaging 80 is outside 1–64");
        QTest::newRow("averaging 0") << sampleWith(QStringLiteral("config.averaging"), 0)
                                     << QStringLiteral("averaging 0 is outside 1–64");
        QTest::newRow("too bright") << sampleWith(QStringLiteral("config.brightness"), 32)
                                    << QStringLiteral("brightness 32 is outside 0–31");
        QTest::newRow("a threshold below the scale") << sampleWith(QStringLiteral("config.threshOrange"), 20)
                                                     << QStringLiteral("threshOrange 20 is outside 30–130");
        QTest::newRow("smoothing 0") << sampleWith(QStringLiteral("config.smoothing"), 0)
                                     << QStringLiteral("smoothing 0 is outside 0.01–1");
        // Each threshold is within 30 to 130, but red at 90 exceeds the maximum threshold of 85.5,
        // so the order is what gets reported.
        QTest::newRow("red above max")
            << sampleWith(QStringLiteral("config.threshRed"), 90)
            << QStringLiteral("the thresholds 62.5 / 90 / 85.5 are not in the order");
        // The order is strict: orange and red both at 71 are refused as well.
        QTest::newRow("orange equal to red")
            << sampleWith(QStringLiteral("config.threshOrange"), 71)
            << QStringLiteral("the thresholds 71 / 71 / 85.5 are not in the order");
    }
    void checksValuesAgainstTheIndicatorsLimits() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        // This must not throw: values outside the limits still parse, and the check that follows
        // is what finds them.
        const auto record = parseSettingsJson(json);
        const auto problem = checkSettings(record.config, defaultLimits());
        QVERIFY(problem.has_value());
        QVERIFY2(describe(*problem).contains(message), qPrintable(describe(*problem)));
    }

    void limitsLearnedFromTheIndicatorCount() {
        auto limits = defaultLimits();
        // The value 80 that the default limit of 64 refuses passes here, so the check has to use
        // the limits it is handed and not fixed numbers.
        limits.averagingMax = 100;
        const auto record = parseSettingsJson(sampleWith(QStringLiteral("config.averaging"), 80));
        QCOMPARE(checkSettings(record.config, limits), std::nullopt);
    }

    void refusesFilesThatCannotBeSettings_data() {
        // These contents are written to a real file, because the size rule belongs to reading a
        // file and not to parsing its text.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // 50 MB of JSON white space around a valid record: refused by its size alone.
        QTest::newRow("a 50 MB file") << QByteArray(50 * 1000 * 1000, ' ') + settingsJson(sampleRecord())
                                      << QStringLiteral("larger than 1 MiB");
        // Zero bytes are not an empty settings object: JSON text needs at least one value, so this
        // fails as a syntax problem.
        QTest::newRow("an empty file") << QByteArray() << QStringLiteral("not JSON");
    }
    void refusesFilesThatCannotBeSettings() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const auto path = folder.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // The file is read twice, with limits here and without them below, so both ways of calling
        // are covered. The second read is the one whose message is compared.
        QVERIFY_THROWS_EXCEPTION(SettingsFileError, readSettingsFile(path, defaultLimits()));
        try {
            readSettingsFile(path);
        } catch (const SettingsFileError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void namesTheSystemsReasonForAFileItCannotRead() {
        try {
            readSettingsFile(QStringLiteral("/nonexistent/settings.json"));
            QFAIL("a missing file was read");
        } catch (const SettingsFileError& error) {
            // The kind lets callers tell a file that could not be opened from one with bad
            // content, without searching the message.
            QCOMPARE(error.problem().kind, SettingsProblem::Kind::Unreadable);
            // Just the fixed start is compared, since the operating system's own words after it
            // vary with platform and language.
            QVERIFY2(error.message().startsWith(QStringLiteral("cannot read the file: ")),
                     qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "SettingsFileTest.moc"
