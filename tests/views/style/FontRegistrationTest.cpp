// Roboto's three faces are there to draw with, and none is held twice: the program adds only the
// faces the system lacks. The suite runs this twice, with the system's fonts (which hold Roboto)
// and with a font configuration that holds no font at all (QUORVANE_SYSTEM_ROBOTO=absent).
#include "views/style/Style.h"

#include <QFontDatabase>
#include <QTest>

using namespace quorvane;

class FontRegistrationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyTheMissingFacesAreAdded();
};

void FontRegistrationTest::onlyTheMissingFacesAreAdded() {
    const bool systemHasRoboto = qEnvironmentVariable("QUORVANE_SYSTEM_ROBOTO") != u"absent";
    const QStringList faces{QStringLiteral("Regular"), QStringLiteral("Medium"), QStringLiteral("Bold")};
    const auto family = QStringLiteral("Roboto");
    for (const auto& face : faces) {
        QVERIFY2(QFontDatabase::styles(family).contains(face) == systemHasRoboto,
                 qPrintable(QStringLiteral("the system's fonts are not as this run expects: %1 %2")
                                .arg(face, systemHasRoboto ? u"missing" : u"present")));
    }

    QVERIFY(registerFonts());

    for (const auto& face : faces) {
        QVERIFY2(QFontDatabase::styles(family).contains(face), qPrintable(face));
    }
    // Added fonts are numbered from 0.
    int added = 0;
    while (!QFontDatabase::applicationFontFamilies(added).isEmpty()) {
        ++added;
    }
    QCOMPARE(added, systemHasRoboto ? 0 : 3);
}

QTEST_MAIN(FontRegistrationTest)
#include "FontRegistrationTest.moc"
