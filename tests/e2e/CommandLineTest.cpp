/*
 * Runs the configurator as a separate process and checks its exit code and what it prints for a
 * version query, a port listing and an unknown option. Each test makes its own call to
 * runConfigurator, which blocks until the process ends and hands back a Run. Nothing is shared
 * between tests, so they can run in any order.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// The configurator as a user starts it from a shell, with no display at all.
Run runConfigurator(const QStringList& arguments) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Both go, since an inherited platform choice such as "offscreen" would let a start that needs
    // a display pass unnoticed.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("QUORVANE_CONFIGURATOR"), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    // A process killed after the 30 seconds counts as a crash exit, so its code reads -1, never 0.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionNamesTheProduct() {
        const auto run = runConfigurator({QStringLiteral("--version")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output.trimmed(), QByteArray("Quorvane Configurator 1.0.4"));
    }

    void listPortsPrintsJsonWithEightKeysInOrder() {
        const auto run = runConfigurator(
            {QStringLiteral("--list-ports"), QStringLiteral("--port"), QStringLiteral("/tmp/some-path")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.errors.isEmpty(), run.errors.constData());

        QJsonParseError error{};
        const auto ports = QJsonDocument::fromJson(run.output, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(!ports.isEmpty());
        const auto offered = ports.first().toObject();
        QCOMPARE(offered[QStringLiteral("path")].toString(), QStringLiteral("/tmp/some-path"));
        QCOMPARE(offered[QStringLiteral("label")].toString(), QStringLiteral("/tmp/some-path"));
        QCOMPARE(offered[QStringLiteral("likelyQuorvane")].toBool(), true);
        // A missing key would read as undefined, which isNull() rejects, so "vid" must be present
        // and null.
        QVERIFY(offered[QStringLiteral("vid")].isNull());

        // Every object, in the text as printed, has exactly the eight keys in this order.
        const QList<QByteArray> keys{"path",         "label", "manufacturer", "product",
                                     "serialNumber", "vid",   "pid",          "likelyQuorvane"};
        // Parsed objects return their keys sorted, so order can only be checked in the raw text.
        // The position carries over from one object to the next: the second "path" must come after
        // the first "likelyQuorvane".
        qsizetype from = 0;
        for (qsizetype index = 0; index < ports.size(); ++index) {
            QCOMPARE(ports[index].toObject().keys().size(), keys.size());
            for (const auto& key : keys) {
                const auto at = run.output.indexOf("\"" + key + "\":", from);
                QVERIFY2(at >= 0, key.constData());
                from = at;
            }
        }
    }

    void unknownOptionFails() {
        const auto run = runConfigurator({QStringLiteral("--no-such-option")});
        QVERIFY(run.exitCode != 0);
        QVERIFY(run.errors.contains("no-such-option"));
    }
};

// The test itself runs without a GUI application, so it needs no display either.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
