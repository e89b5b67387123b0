/*
 * Compares the names, version, release date and icon that the program gives itself with those in
 * its packaging files. The constants of `ProgramIdentity` are the reference; the desktop entry,
 * metainfo and changelog are read from disk by small parsers and held against them. `initTestCase`
 * applies the identity to this process first, and the cases then read it back through Qt. File
 * locations and the project version come in as build macros.
 */
#include "app/DesktopIdentity.h"
#include "program/ProgramIdentity.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>

using namespace quorvane;

namespace {

const QString packagingDir = QStringLiteral(QUORVANE_SOURCE_DIR "/packaging");

// A missing file ends the run here through qFatal, so callers never mistake it for an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return file.readAll();
}

// The keys of the [Desktop Entry] group, as the desktop would read them.
QHash<QString, QString> desktopEntry(const QString& path) {
    QHash<QString, QString> keys;
    // Each group header sets this anew, so keys of a later group, such as a desktop action's own
    // Name, do not replace those of the main entry.
    bool inEntry = false;
    for (const auto& line : QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == u"[Desktop Entry]";
        } else if (inEntry && line.contains(QLatin1Char('='))) {
            // Splits at the first equals sign only: "Exec=tool --mode=fast" gives the key "Exec"
            // and the value "tool --mode=fast".
            const auto at = line.indexOf(QLatin1Char('='));
            keys.insert(line.left(at), line.mid(at + 1));
        }
    }
    return keys;
}

// What the metainfo names the application (untranslated), and its release.
struct Metainfo {
    // Keyed by element name: id, launchable and name.
    QHash<QString, QString> texts;
    QString releaseVersion;
    QString releaseDate;
};

Metainfo readMetainfo(const QString& path) {
    Metainfo metainfo;
    QXmlStreamReader reader(readFile(path));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto name = reader.name().toString();
        if (name == u"release") {
            metainfo.releaseVersion = reader.attributes().value(QStringLiteral("version")).toString();
            metainfo.releaseDate = reader.attributes().value(QStringLiteral("date")).toString();
        } else if ((name == u"id" || name == u"launchable" || name == u"name") &&
                   !reader.attributes().hasAttribute(QStringLiteral("xml:lang"))) {
            // Reads on to the closing tag. A child element inside is an error to the reader, which
            // ends the loop and is reported below.
            metainfo.texts.insert(name, reader.readElementText());
        }
    }
    // The loop also ends on malformed XML, since `atEnd()` is true after an error; without this
    // check a half-read file would pass for a complete one.
    if (reader.hasError()) {
        qFatal("%s: %s", qPrintable(path), qPrintable(reader.errorString()));
    }
    return metainfo;
}

// Gives the worst difference of any channel at any pixel: (10, 20, 30, 255) against (12, 20, 29,
// 255) gives 2. It walks the first image's area, so the other must be at least as large; the
// caller compares the sizes beforehand.
int largestChannelDifference(const QImage& one, const QImage& other) {
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    return largest;
}

} // namespace

// The running program, its desktop entry, its icons and its metainfo must name one another alike,
// or the dock shows a second, iconless button and software centres lose the application.
class DesktopIdentityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QCoreApplication::setApplicationName(QString(ProgramIdentity::productName));
        app::applyDesktopEntry();
        app::applyApplicationIcon();
    }

    void desktopEntryBelongsToTheRunningProgram() {
        const auto name = QGuiApplication::desktopFileName();
        QCOMPARE(name, QString(ProgramIdentity::identifier));
        // The desktop file name Qt reports has no suffix, and the same text serves as the file's
        // name and as its Icon key.
        const auto entry = desktopEntry(packagingDir + u'/' + name + QStringLiteral(".desktop"));
        QCOMPARE(entry.value(QStringLiteral("Icon")), name);
        // Compares the first word only, so arguments or field codes after the program name do not
        // matter.
        QCOMPARE(entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0),
                 QString(ProgramIdentity::packageName));
        // X11 names a Qt window's class after the application name; the dock matches it here.
        QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QCoreApplication::applicationName());
        QCOMPARE(entry.value(QStringLiteral("Name")), QString(ProgramIdentity::productName));
    }

    void windowIconIsTheInstalledIcon_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 32, 48, 64, 128, 256}) {
            QTest::addRow("%dx%d", size, size) << size;
        }
    }

    void windowIconIsTheInstalledIcon() {
        QFETCH(int, size);
        // Both "%1" are filled by the one size, so 48 gives "/48x48/apps/". A file that cannot be
        // loaded gives a null image, which fails the size comparison. Both pictures are brought to
        // one format so that their pixels compare directly.
        const auto installed = QImage(QStringLiteral(QUORVANE_ICON_DIR "/%1x%1/apps/%2.png")
                                          .arg(size)
                                          .arg(ProgramIdentity::identifier))
                                   .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(installed.size(), QSize(size, size));
        const auto shown = QGuiApplication::windowIcon()
                               .pixmap(QSize(size, size))
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), installed.size());
        // Both are the logo drawn by Qt's SVG renderer; allow for rounding only.
        QVERIFY2(largestChannelDifference(shown, installed) <= 2,
                 qPrintable(QStringLiteral("differs by %1").arg(largestChannelDifference(shown, installed))));
        // Not a blank picture: the middle shows the logo's dark dome.
        QVERIFY(qAlpha(installed.pixel(size / 2, size * 3 / 4)) == 255);
    }

    void everyFileGivesTheSameIdentityAndVersion() {
        const QString version(ProgramIdentity::version);
        QCOMPARE(QStringLiteral(QUORVANE_PROJECT_VERSION), version);

        const auto metainfo = readMetainfo(QStringLiteral(QUORVANE_METAINFO));
        QCOMPARE(metainfo.texts.value(QStringLiteral("id")), QString(ProgramIdentity::identifier));
        QCOMPARE(metainfo.texts.value(QStringLiteral("launchable")),
                 QString(ProgramIdentity::identifier) + QStringLiteral(".desktop"));
        QCOMPARE(metainfo.texts.value(QStringLiteral("name")), QString(ProgramIdentity::productName));
        QCOMPARE(metainfo.releaseVersion, version);

        // The package's newest entry is this version, released the day the metainfo gives.
        const auto changelog =
            QString::fromUtf8(readFile(QStringLiteral(QUORVANE_SOURCE_DIR "/debian/changelog")));
        // Without the multiline option "^" matches only at the start of the text, so this reads
        // the top entry: "name (1.0.4) ..." gives "name" and "1.0.4".
        const auto heading = QRegularExpression(QStringLiteral("^(\\S+) \\(([^)]+)\\)")).match(changelog);
        QVERIFY(heading.hasMatch());
        QCOMPARE(heading.captured(1), QString(ProgramIdentity::packageName));
        QCOMPARE(heading.captured(2), version);
        // Here "^" and "$" match at every line, and the first match is the sign-off closing the
        // top entry. The date is what follows the two spaces after the address.
        const auto signature =
            QRegularExpression(QStringLiteral("^ -- .*>  (.*)$"), QRegularExpression::MultilineOption)
                .match(changelog);
        QVERIFY(signature.hasMatch());
        const auto released = QDateTime::fromString(signature.captured(1), Qt::RFC2822Date);
        QVERIFY(released.isValid());
        // The parsed time keeps its written offset, so the day is the one in the changelog: 00:30
        // +0200 stays on that day, though UTC is still on the day before.
        QCOMPARE(released.date().toString(Qt::ISODate), metainfo.releaseDate);
    }
};

QTEST_MAIN(DesktopIdentityTest)
#include "DesktopIdentityTest.moc"
