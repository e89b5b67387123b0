/*
 * Checks that bytes arriving in arbitrary pieces become the right text. Each data row gets a fresh
 * decoder, so an incomplete character carries over between the reads of one row but not into the
 * next row. Malformed input yields U+FFFD, and the rows fix how many replacements each kind of
 * error gives, which depends on where a sequence stops being a valid prefix.
 */
#include "serial/Utf8StreamDecoder.h"

#include <QTest>

using namespace quorvane;

class Utf8StreamDecoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row's reads go through one decoder; the texts it gives are joined.
    void decodes_data() {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QString>("text");
        const QString fffd(QChar(0xFFFD));

        QTest::newRow("plain") << QList<QByteArray>{"id\r\n> "} << QStringLiteral("id\r\n> ");
        QTest::newRow("two, three and four bytes")
            << QList<QByteArray>{"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"} << QStringLiteral("é € 😀");
        QTest::newRow("a character split over two reads")
            << QList<QByteArray>{"a\xE2\x82", "\xAC"} << QStringLiteral("a€");
        QTest::newRow("a character one byte a read")
            << QList<QByteArray>{"\xF0", "\x9F", "\x98", "\x80", "!"} << QStringLiteral("😀!");
        // E2 announces three bytes and 82 is a valid second one, so the pair is a proper prefix
        // and collapses into one U+FFFD. The A that breaks it is kept as text. The literal is
        // split because a hex escape would otherwise take the A as another digit.
        QTest::newRow("a truncated sequence is one replacement") << QList<QByteArray>{"\xE2\x82"
                                                                                      "A"}
                                                                 << fffd + u'A';
        QTest::newRow("a truncated four-byte sequence is one replacement") << QList<QByteArray>{"\xF0\x9F\x98"
                                                                                                "A"}
                                                                           << fffd + u'A';
        // The same bytes as the row above, but the broken prefix spans reads, so the count of
        // replacements must not depend on where the reads are cut.
        QTest::newRow("truncated, then split over reads")
            << QList<QByteArray>{"\xF0\x9F", "\x98", "A"} << fffd + u'A';
        QTest::newRow("a lone continuation byte") << QList<QByteArray>{"a\x80"
                                                                       "b"}
                                                  << u'a' + fffd + u'b';
        QTest::newRow("an overlong form, byte by byte") << QList<QByteArray>{"\xC0\xAF"} << fffd + fffd;
        // After E0 the second byte must be A0 to BF. 80 is outside that, so E0 is replaced alone,
        // and 80 and AF then count as stray continuation bytes: three replacements, not one.
        QTest::newRow("an overlong three-byte form")
            << QList<QByteArray>{"\xE0\x80\xAF"} << fffd + fffd + fffd;
        // ED allows 80 to 9F as its second byte, which keeps out the surrogates U+D800 to U+DFFF.
        // A0 fails at once, so each of the three bytes is replaced.
        QTest::newRow("a surrogate") << QList<QByteArray>{"\xED\xA0\x80"} << fffd + fffd + fffd;
        // F4 allows a second byte up to 8F, the end of Unicode; 90 fails, giving one replacement
        // for each of the four bytes.
        QTest::newRow("past U+10FFFF") << QList<QByteArray>{"\xF4\x90\x80\x80"} << fffd + fffd + fffd + fffd;
        QTest::newRow("bytes that never lead") << QList<QByteArray>{"\xF5\xFF"} << fffd + fffd;
        QTest::newRow("a new lead byte ends the sequence before it")
            << QList<QByteArray>{"\xE2\xC3\xA9"} << fffd + QStringLiteral("é");
        QTest::newRow("a byte-order mark is a character")
            << QList<QByteArray>{"\xEF\xBB\xBFok"} << QString(QChar(0xFEFF)) + QStringLiteral("ok");
        // From the stream fuzz target: marks between line ends, one of them split over two reads.
        QTest::newRow("byte-order marks amid line ends, split")
            << QList<QByteArray>{"\xEF\xBB", "\xBF\r\xEF\xBB\xBF\r\n<"}
            << QString(QChar(0xFEFF)) + u'\r' + QChar(0xFEFF) + QStringLiteral("\r\n<");
        // The two pending bytes give no text and no replacement, since the next read could still
        // complete them.
        QTest::newRow("an unfinished character waits")
            << QList<QByteArray>{"ok\xE2\x82"} << QStringLiteral("ok");
    }
    void decodes() {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QString, text);
        Utf8StreamDecoder decoder;
        QString decoded;
        for (const auto& read : reads) {
            decoded += decoder.decode(read);
        }
        QCOMPARE(decoded, text);
    }
};

QTEST_GUILESS_MAIN(Utf8StreamDecoderTest)
#include "Utf8StreamDecoderTest.moc"
