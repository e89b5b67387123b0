/*
 * Checks how Preferences chooses a language and a theme at start, stores them and toggles them,
 * and how SystemPreferences derives light or dark from the application's palette. Qt Test runs
 * init() before every test and every data row, so each begins with an empty directory and no
 * settings file. The tests hand the constructor a made-up system and a QSettings on that file,
 * then read the file back through a separate QSettings. Only the palette test asks for the real
 * system values.
 */
#include "views/window/Preferences.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorvane;

namespace {

// On an empty file this system leads to "en" and "dark", the starting point that the toggle and
// file tests count on.
const SystemPreferences englishUnknownScheme{.preferredLanguages = {QStringLiteral("en-GB")}};

} // namespace

class PreferencesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstStartFollowsTheSystem_data();
    void firstStartFollowsTheSystem();
    void storedValuesWin_data();
    void storedValuesWin();
    void togglesWriteBack();
    void aStartWithNothingNewLeavesTheFileAlone();
    void systemColourSchemeFromThePalette();

private:
    // Each call opens a new object on the same file and gives it to the caller. QSettings objects
    // of one process share what they know of a file, so a value set through one is seen by the
    // others at once. init() must have run first, as the path comes from directory_.
    std::unique_ptr<QSettings> settings() const {
        return std::make_unique<QSettings>(directory_->filePath(QStringLiteral("preferences.ini")),
                                           QSettings::IniFormat);
    }
    // A missing key reads as an empty string, so a comparison with a real value fails instead of
    // passing unnoticed.
    QString stored(QStringView key) const { return settings()->value(key.toString()).toString(); }

    // Replacing the pointer in init() deletes the previous directory together with its settings
    // file.
    std::unique_ptr<QTemporaryDir> directory_;
};

void PreferencesTest::init() {
    directory_ = std::make_unique<QTemporaryDir>();
    QVERIFY(directory_->isValid());
}

void PreferencesTest::firstStartFollowsTheSystem_data() {
    QTest::addColumn<QStringList>("preferredLanguages");
    QTest::addColumn<QString>("systemLanguage");
    // Qt Test checks cell types against the column: the rows must pass a std::optional<bool>, as a
    // bare bool would not match. Plain string literals are turned into QString.
    QTest::addColumn<std::optional<bool>>("prefersLight");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("theme");

    // The third state, neither light nor dark: the rows that use it expect "dark".
    const std::optional<bool> unknown;
    // The list outranks the single system language, and the region is dropped: "fr-CA" gives "fr"
    // although the system language is "en_US".
    QTest::newRow("Canadian French, no colour scheme")
        << QStringList{"fr-CA", "en-US"} << "en_US" << unknown << "fr"
        << "dark";
    QTest::newRow("upper-case French") << QStringList{"FR"} << "" << unknown << "fr"
                                       << "dark";
    // Only the first entry decides. "en-US" gives "en", though both the second entry and the
    // system language are French.
    QTest::newRow("French second") << QStringList{"en-US", "fr-FR"} << "fr_FR" << std::optional(true) << "en"
                                   << "light";
    // With an empty list the system language takes over, here in its underscore form: "fr_BE"
    // gives "fr".
    QTest::newRow("no list, French system language")
        << QStringList{} << "fr_BE" << std::optional(false) << "fr"
        << "dark";
    // A language that is neither French nor English ends in "en".
    QTest::newRow("no list, German") << QStringList{} << "de_DE" << unknown << "en"
                                     << "dark";
    QTest::newRow("nothing at all") << QStringList{} << "" << unknown << "en"
                                    << "dark";
}

void PreferencesTest::firstStartFollowsTheSystem() {
    QFETCH(QStringList, preferredLanguages);
    QFETCH(QString, systemLanguage);
    QFETCH(std::optional<bool>, prefersLight);
    QFETCH(QString, language);
    QFETCH(QString, theme);

    const Preferences preferences(
        {.preferredLanguages = preferredLanguages, .language = systemLanguage, .prefersLight = prefersLight},
        settings());
    QCOMPARE(preferences.language(), language);
    QCOMPARE(preferences.theme(), theme);
    // The first value is stored as well, so the next start no longer depends on the system.
    QCOMPARE(stored(Preferences::languageKey), language);
    QCOMPARE(stored(Preferences::themeKey), theme);
}

void PreferencesTest::storedValuesWin_data() {
    QTest::addColumn<QString>("storedLanguage");
    QTest::addColumn<QString>("storedTheme");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("theme");

    // The system below says French and light.
    QTest::newRow("stored English and dark") << "en"
                                             << "dark"
                                             << "en"
                                             << "dark";
    QTest::newRow("stored French and light") << "fr"
                                             << "light"
                                             << "fr"
                                             << "light";
    // "de" and "blue" are treated like missing values, so the system's "fr" and "light" are used
    // and also replace them in the file.
    QTest::newRow("unknown values count as none") << "de"
                                                  << "blue"
                                                  << "fr"
                                                  << "light";
    // Stored values must match exactly, unlike the system's languages, where "FR" is accepted as
    // French.
    QTest::newRow("case matters") << "EN"
                                  << "Dark"
                                  << "fr"
                                  << "light";
}

void PreferencesTest::storedValuesWin() {
    QFETCH(QString, storedLanguage);
    QFETCH(QString, storedTheme);
    QFETCH(QString, language);
    QFETCH(QString, theme);

    // Both values have to be in the file before Preferences is constructed, because the choice is
    // made there.
    settings()->setValue(Preferences::languageKey.toString(), storedLanguage);
    settings()->setValue(Preferences::themeKey.toString(), storedTheme);

    const Preferences preferences({.preferredLanguages = {QStringLiteral("fr-FR")}, .prefersLight = true},
                                  settings());
    QCOMPARE(preferences.language(), language);
    QCOMPARE(preferences.theme(), theme);
    QCOMPARE(stored(Preferences::languageKey), language);
    QCOMPARE(stored(Preferences::themeKey), theme);
}

void PreferencesTest::togglesWriteBack() {
    Preferences preferences(englishUnknownScheme, settings());
    // The spies are attached after construction, so they count the toggles alone and not the first
    // choice of values.
    QSignalSpy languageChanges(&preferences, &Preferences::languageChanged);
    QSignalSpy themeChanges(&preferences, &Preferences::themeChanged);

    preferences.toggleLanguage();
    preferences.toggleTheme();
    QCOMPARE(preferences.language(), QStringLiteral("fr"));
    QCOMPARE(preferences.theme(), QStringLiteral("light"));
    QCOMPARE(stored(Preferences::languageKey), QStringLiteral("fr"));
    QCOMPARE(stored(Preferences::themeKey), QStringLiteral("light"));
    QCOMPARE(languageChanges.size(), 1);
    // The first argument of the first signal: it carries the new value, not the old one.
    QCOMPARE(languageChanges.first().first().toString(), QStringLiteral("fr"));
    QCOMPARE(themeChanges.size(), 1);
    QCOMPARE(themeChanges.first().first().toString(), QStringLiteral("light"));

    preferences.toggleLanguage();
    preferences.toggleTheme();
    QCOMPARE(preferences.language(), QStringLiteral("en"));
    QCOMPARE(preferences.theme(), QStringLiteral("dark"));

    // Leaves "en" and "light" stored, the opposite of the French and dark system below, so neither
    // value can come from the system by chance.
    preferences.toggleTheme();
    // The next start reads what the last toggle wrote, whatever the system says.
    const Preferences nextStart({.preferredLanguages = {QStringLiteral("fr-FR")}, .prefersLight = false},
                                settings());
    QCOMPARE(nextStart.language(), QStringLiteral("en"));
    QCOMPARE(nextStart.theme(), QStringLiteral("light"));
}

// A start that finds both values stored does not write the file again. A write is seen by a
// comment: the settings file is written out without the comments it was read with.
void PreferencesTest::aStartWithNothingNewLeavesTheFileAlone() {
    QFile file(directory_->filePath(QStringLiteral("preferences.ini")));
    const QByteArray comment = "; left by hand\n";
    // The file must be closed when this is called, as an open QFile cannot be opened again. A
    // failed QVERIFY in here leaves the lambda only, not the test.
    const auto markTheFile = [&] {
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write(comment) == comment.size());
        file.close();
    };
    const auto fileText = [&] {
        QByteArray text;
        if (file.open(QIODevice::ReadOnly)) {
            text = file.readAll();
            file.close();
        }
        return text;
    };
    { const Preferences firstStart(englishUnknownScheme, settings()); }
    // The block above has ended the first object, so its values are on disk before the comment is
    // appended after them.
    markTheFile();

    { const Preferences nextStart(englishUnknownScheme, settings()); }
    QVERIFY2(fileText().contains(comment), fileText().constData());

    // One value gone: written back, the other kept.
    settings()->remove(Preferences::themeKey.toString());
    // remove() makes QSettings rewrite the file, which drops the earlier comment, so a new one is
    // needed to detect the next write.
    markTheFile();
    const Preferences afterLoss(englishUnknownScheme, settings());
    // afterLoss is still alive here, so its write must have reached the disk without waiting for
    // its destruction.
    QVERIFY2(!fileText().contains(comment), fileText().constData());
    QCOMPARE(stored(Preferences::themeKey), QStringLiteral("dark"));
    QCOMPARE(stored(Preferences::languageKey), QStringLiteral("en"));
}

void PreferencesTest::systemColourSchemeFromThePalette() {
    // The offscreen platform knows no desktop colours: it hands over Qt's own palette.
    QCOMPARE(SystemPreferences::current().prefersLight, std::optional<bool>());

    const auto original = QApplication::palette();
    // The two colours are button and window background; QPalette works out the remaining ones from
    // them.
    QPalette darkDesktop(QColor(0x30, 0x30, 0x30), QColor(0x25, 0x25, 0x25));
    QApplication::setPalette(darkDesktop);
    QCOMPARE(SystemPreferences::current().prefersLight, std::optional(false));

    QPalette lightDesktop(QColor(0xf6, 0xf5, 0xf4), QColor(0xfa, 0xfa, 0xfa));
    QApplication::setPalette(lightDesktop);
    QCOMPARE(SystemPreferences::current().prefersLight, std::optional(true));
    QApplication::setPalette(original);
}

QTEST_MAIN(PreferencesTest)
#include "PreferencesTest.moc"
