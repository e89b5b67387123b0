// "Install from file…" on the firmware card, against a scripted indicator running 0.0.9 whose
// security floor is 1: what it installs, what it asks first, and what it refuses before sending.
#include "views/firmware/FirmwareFileButton.h"

#include "firmware/FirmwareImageWriter.h"
#include "support/TaskOutcome.h"
#include "support/WindowRig.h"
#include "views/firmware/FirmwareCard.h"

#include <QFile>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

constexpr int patience = 10000; // ms

// Every image takes its payload from the same arguments, so the rows built here differ only in
// version and security version unless a row cuts the bytes afterwards.
QByteArray imageBytes(const QString& version, quint32 securityVersion, qsizetype payloadBytes = 2500) {
    return writeFirmwareImage({.version = version, .securityVersion = securityVersion},
                              generatedFirmwarePayload(payloadBytes, 7));
}

} // namespace

class FirmwareFileButtonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Where asks is false the answer is never used. It is true in those rows, so a question asked
    // by mistake shows up in the count of questions.
    void installsOrRefusesAFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("answer");    // to the question, when one is asked
        QTest::addColumn<bool>("asks");      // whether the user is asked first
        QTest::addColumn<QString>("runs");   // the version running at the end
        QTest::addColumn<QString>("status"); // what the card says
        QTest::newRow("a newer image") << imageBytes(QStringLiteral("1.0.2"), 1) << true << false
                                       << QStringLiteral("1.0.2") << QString();
        QTest::newRow("the same version, confirmed")
            << imageBytes(QStringLiteral("0.0.9"), 1) << true << true << QStringLiteral("0.0.9") << QString();
        QTest::newRow("an older version, declined") << imageBytes(QStringLiteral("0.0.8"), 1) << false << true
                                                    << QStringLiteral("0.0.9") << QString();
        // The version is newer than 0.0.9, so security version 0 under the floor of 1 is the only
        // ground for refusal. The expected status ends at the colon because only the start of the
        // text is compared.
        QTest::newRow("below the security floor")
            << imageBytes(QStringLiteral("1.0.2"), 0) << true << false << QStringLiteral("0.0.9")
            << QStringLiteral("image.qfw is not installed: ");
        // 2000 bytes is less than the 2500 byte payload alone, so the image is cut short whatever
        // its header takes.
        QTest::newRow("truncated") << imageBytes(QStringLiteral("1.0.2"), 1).left(2000) << true << false
                                   << QStringLiteral("0.0.9") << QStringLiteral("Cannot use image.qfw: ");
        QTest::newRow("not an image") << QByteArray("hello") << true << false << QStringLiteral("0.0.9")
                                      << QStringLiteral("Cannot use image.qfw: ");
    }
    void installsOrRefusesAFile() {
        QFETCH(QByteArray, content);
        QFETCH(bool, answer);
        QFETCH(bool, asks);
        QFETCH(QString, runs);
        QFETCH(QString, status);

        WindowRig rig;
        auto& indicator = *rig.scripted.indicator;
        const auto path = rig.folder.filePath(QStringLiteral("image.qfw"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes; without it the button could read a file shorter than
        // the row's content.
        file.close();
        // Restarting on "fw install", it boots the image it was sent.
        indicator.installs = runs;

        auto window = rig.makeWindow();
        auto* panel = new FirmwareCard(window->store());
        int asked = 0;
        // The two callbacks stand in for the file dialog and the question, so no modal dialog
        // holds up the click.
        auto* button = new FirmwareFileButton(
            window->store(), [&path](QWidget*) { return path; },
            [&](QWidget*, const QString&, const QString&) {
                ++asked;
                return answer;
            });
        panel->addHeadAction(button);
        panel->bodyLayout()->insertWidget(0, button->statusLine());
        window->setCards(nullptr, nullptr, nullptr, panel);
        // The window must be shown, because isVisible() on the status line is true only when its
        // ancestors are visible too.
        window->show();

        const auto connected = outcomeOf(window->store().connect(indicatorPath));
        QTRY_VERIFY_WITH_TIMEOUT(connected->done, patience);
        // A disabled button ignores the click, so the test waits until connecting has enabled it.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), patience);
        QTest::mouseClick(button, Qt::LeftButton);
        // Read straight after the click without waiting: the button has to ask within the click
        // itself.
        QCOMPARE(asked, asks ? 1 : 0);
        QTRY_VERIFY_WITH_TIMEOUT(!window->store().busy() && !window->store().updateBlocking(), patience);
        // Rows that stay on 0.0.9 pass this at once, so for them the check of what was sent
        // carries the proof.
        QTRY_COMPARE_WITH_TIMEOUT(window->store().identity()->fw, runs, patience);
        const bool sent = indicator.count(QStringLiteral("fw install")) > 0;
        // The newer image is sent because runs is 1.0.2, and the confirmed same version because
        // asks and answer are both true. The declined one has answer false and the refused ones
        // asks false, so nothing may be sent.
        QCOMPARE(sent, runs != QStringLiteral("0.0.9") || (asks && answer));
        if (status.isEmpty()) {
            QCOMPARE(button->status(), QString());
        } else {
            QVERIFY2(button->status().startsWith(status), qPrintable(button->status()));
            QVERIFY(button->statusLine()->isVisible());
            // A refusal must come before the upload opens, so "fw begin" may not appear either.
            const auto heard = indicator.heardWithoutPolls().join(u'\n');
            QVERIFY2(!heard.contains(QStringLiteral("fw begin")), qPrintable(heard));
        }
    }
};

QTEST_MAIN(FirmwareFileButtonTest)
#include "FirmwareFileButtonTest.moc"
