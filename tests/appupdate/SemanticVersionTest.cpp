/*
 * Checks that SemanticVersion::parse accepts proper versions and refuses everything in a table of
 * near misses, and that parsed versions compare by the Semantic Versioning rules. Both tests are
 * driven by tables, so a new rule needs only a new row.
 */
#include "appupdate/SemanticVersion.h"

#include <QTest>

using namespace quorvane;

class SemanticVersionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void precedence_data();
    void precedence();
    void rejectsWhatIsNotAVersion_data();
    void rejectsWhatIsNotAVersion();
};

void SemanticVersionTest::precedence_data() {
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("higher");
    QTest::newRow("patch") << "1.0.4"
                           << "1.0.5";
    // As text "1.0.10" would come first, because '1' sorts before '9'.
    QTest::newRow("numbers, not text") << "1.0.9"
                                       << "1.0.10";
    QTest::newRow("minor over patch") << "1.0.99"
                                      << "1.1.0";
    QTest::newRow("major over minor") << "1.99.0"
                                      << "2.0.0";
    // With equal numbers, the version with a pre-release part is the lower one.
    QTest::newRow("pre-release before release") << "1.0.5-rc.1"
                                                << "1.0.5";
    // The numbers decide first: 1.0.5 is above 1.0.4 whatever follows the hyphen.
    QTest::newRow("pre-release after the previous release") << "1.0.4"
                                                            << "1.0.5-alpha";
    // When all shared identifiers are equal, the longer list wins.
    QTest::newRow("shorter pre-release first") << "1.0.0-alpha"
                                               << "1.0.0-alpha.1";
    QTest::newRow("numeric before alphanumeric") << "1.0.0-alpha.1"
                                                 << "1.0.0-alpha.beta";
    QTest::newRow("alphanumeric in ASCII order") << "1.0.0-alpha.beta"
                                                 << "1.0.0-beta";
    // Compared as text, "11" would sort before "2".
    QTest::newRow("numeric identifiers as numbers") << "1.0.0-beta.2"
                                                    << "1.0.0-beta.11";
    // 4294967296 is 2 to the power of 32, the first number that does not fit 32 bits; it must be
    // accepted and kept apart from its neighbour.
    QTest::newRow("beyond 32 bits") << "4294967296.0.0"
                                    << "4294967297.0.0";
}

void SemanticVersionTest::precedence() {
    QFETCH(QString, lower);
    QFETCH(QString, higher);
    const auto low = SemanticVersion::parse(lower);
    const auto high = SemanticVersion::parse(higher);
    // Both must have parsed before they are dereferenced below.
    QVERIFY(low && high);
    QVERIFY(*low < *high);
    // The reverse comparison and inequality are checked too, so the operators have to agree with
    // each other.
    QVERIFY(*high > *low);
    QVERIFY(*low != *high);
}

void SemanticVersionTest::rejectsWhatIsNotAVersion_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("two parts") << "1.1";
    QTest::newRow("leading v") << "v1.1.0";
    // A part may be 0, but a longer number must not begin with it.
    QTest::newRow("leading zero") << "1.01.0";
    QTest::newRow("empty pre-release") << "1.1.0-";
    QTest::newRow("pre-release leading zero") << "1.1.0-rc.01";
    QTest::newRow("spaces") << " 1.1.0";
    // This is 2 to the power of 64, one more than an unsigned 64-bit number holds. It must be
    // refused, not wrapped round to 0.
    QTest::newRow("beyond 64 bits") << "18446744073709551616.0.0";
    // Found by the feed fuzz target: a pattern's "$" also matches before a final line feed.
    QTest::newRow("trailing line feed") << "1.1.0\n";
    // Here the line feed follows a pre-release part, so the end of that part has to be strict as
    // well.
    QTest::newRow("pre-release and a trailing line feed") << "1.0.0-alp\n";
}

void SemanticVersionTest::rejectsWhatIsNotAVersion() {
    QFETCH(QString, text);
    QVERIFY(!SemanticVersion::parse(text));
}

QTEST_GUILESS_MAIN(SemanticVersionTest)
#include "SemanticVersionTest.moc"
