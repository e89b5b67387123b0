#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A query the server does not answer in time gives nothing; the caller asks again.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString desktopEntryValue(const QString& key) {
    QFile file(QStringLiteral(QUORVANE_DESKTOP_ENTRY));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", QUORVANE_DESKTOP_ENTRY);
    }
    const auto match =
        QRegularExpression(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(file.readAll()));
    return match.captured(1);
}

} // namespace

// The configurator as a window system sees it: the dock groups the window with its launcher by
// WM_CLASS and shows the icon the window carries.
class DesktopEntryDisplayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowMatchesItsDesktopEntry() {
        const auto xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        const auto xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        QVERIFY2(!xwininfo.isEmpty() && !xprop.isEmpty(), "xwininfo and xprop (x11-utils) are needed");

        QTemporaryDir home;
        QProcess configurator;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        configurator.setProcessEnvironment(environment);
        configurator.start(qEnvironmentVariable("QUORVANE_CONFIGURATOR"), {QStringLiteral("--mock")});
        QVERIFY(configurator.waitForStarted());

        const auto stop = qScopeGuard([&configurator] {
            configurator.kill();
            configurator.waitForFinished();
        });

        // The window titled with the product name that has a class (Qt's 1x1 client leader has none).
        const QRegularExpression windowLine(
            QStringLiteral("^\\s*(0x[0-9a-f]+) \"Quorvane Configurator\": \\(\""),
            QRegularExpression::MultilineOption);
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(window = windowLine.match(run(xwininfo, {QStringLiteral("-root"), QStringLiteral("-tree")}))
                           .captured(1))
                 .isEmpty(),
            60000);

        QString properties;
        QTRY_VERIFY_WITH_TIMEOUT(
            (properties = run(xprop, {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS"),
                                      QStringLiteral("_NET_WM_ICON")}))
                .contains(QStringLiteral("WM_CLASS(STRING)")),
            60000);
        const auto wmClass =
            QRegularExpression(QStringLiteral("WM_CLASS\\(STRING\\) = \"([^\"]*)\", \"([^\"]*)\""))
                .match(properties);
        QVERIFY2(wmClass.hasMatch(), qPrintable(properties.left(500)));
        QCOMPARE(wmClass.captured(1), QStringLiteral("quorvane-configurator"));
        QCOMPARE(wmClass.captured(2), desktopEntryValue(QStringLiteral("StartupWMClass")));
        // The window carries an icon, in the sizes a dock and a task switcher ask for.
        for (const auto& size : {QStringLiteral("Icon (16 x 16)"), QStringLiteral("Icon (64 x 64)")}) {
            QVERIFY2(properties.contains(size), qPrintable(properties.left(500)));
        }
    }
};

QTEST_GUILESS_MAIN(DesktopEntryDisplayTest)
#include "DesktopEntryDisplayTest.moc"
