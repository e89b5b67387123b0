#include "views/style/SteadyLabel.h"
#include "views/style/Style.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvane;

namespace {

constexpr int patience = 5000; // ms

// Counts the layout requests that reach a widget.
class LayoutRequests : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            ++count;
        }
        return false;
    }
};

} // namespace

class SteadyLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A reading that needs the space the last one had repaints the label and lays out nothing;
    // one that needs more (wider, or another line) gets it.
    void asksForALayoutOnlyWhenItsSpaceChanges_data() {
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("needsMore");
        QTest::newRow("same digits, reordered")
            << false << QStringLiteral("10") << QStringLiteral("01") << false;
        QTest::newRow("wider") << false << QStringLiteral("10") << QStringLiteral("10000000") << true;
        QTest::newRow("wrapped, same line count")
            << true << QStringLiteral("12 34") << QStringLiteral("43 21") << false;
        QTest::newRow("wrapped, another line")
            << true << QStringLiteral("12") << QStringLiteral("12 34 56 78 90 12 34 56 78 90 12 34 56 78")
            << true;
    }

    void asksForALayoutOnlyWhenItsSpaceChanges() {
        QFETCH(bool, wrapped);
        QFETCH(QString, first);
        QFETCH(QString, next);
        QFETCH(bool, needsMore);

        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* steady = new SteadyLabel;
        steady->label().setWordWrap(wrapped);
        steady->setText(first);
        column->addWidget(steady);
        column->addStretch(1);
        window.resize(200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(steady->geometry().size(), steady->label().size(), patience);
        const QSize before = steady->size();

        LayoutRequests requests;
        window.installEventFilter(&requests);
        steady->setText(next);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(steady->label().text(), next);
        QCOMPARE(requests.count > 0, needsMore);
        if (needsMore) {
            const int needed = wrapped ? steady->label().heightForWidth(steady->width())
                                       : steady->label().sizeHint().width();
            QTRY_VERIFY_WITH_TIMEOUT((wrapped ? steady->height() : steady->width()) >= needed, patience);
        } else {
            QCOMPARE(steady->size(), before);
        }
        // The label always covers its holder.
        QCOMPARE(steady->label().geometry(), steady->rect());
    }

    // Under the window's style sheet a child does not inherit a font set on its parent; the label
    // must (the live reading lost its size).
    void theLabelTakesItsFontUnderAStyleSheet() {
        applyTheme(*qApp, QStringLiteral("dark"));
        QWidget window;
        auto* steady = new SteadyLabel;
        QFont big = window.font();
        big.setPixelSize(40);
        steady->setFont(big);
        steady->setText(QStringLiteral("59.3"));
        (new QVBoxLayout(&window))->addWidget(steady);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(steady->label().font().pixelSize(), 40);
        QVERIFY(steady->height() >= QFontMetrics(big).height());
    }
};

QTEST_MAIN(SteadyLabelTest)
#include "SteadyLabelTest.moc"
