#include "support/WindowRig.h"

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace quorvane;
using namespace quorvane::testing;

// What a screen reader reads of a scroll area in the window while its scroll bar comes and goes.
class ScrollAreaAccessibleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A reader counts a scroll area's children, then the content comes to fit and the scroll bar
    // hides before it asks for the last one: it gets none, never a read past the list.
    void childrenFollowTheScrollBar() {
        WindowRig rig;
        const auto window = rig.makeWindow();

        QScrollArea area;
        area.setWidgetResizable(true);
        auto* content = new QWidget;
        content->setMinimumHeight(2000);
        area.setWidget(content);
        area.resize(300, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTRY_VERIFY(area.verticalScrollBar()->isVisible());

        auto* readable = QAccessible::queryAccessibleInterface(&area);
        QVERIFY(readable);
        QCOMPARE(readable->childCount(), 2);
        auto* bar = readable->child(1);
        QVERIFY(bar);
        QCOMPARE(readable->indexOfChild(bar), 1);
        QCOMPARE(readable->child(0)->object(), area.viewport());

        content->setMinimumHeight(10);
        QTRY_VERIFY(!area.verticalScrollBar()->isVisible());
        QCOMPARE(readable->childCount(), 1);
        for (int index = 1; index < 4; ++index) {
            QCOMPARE(readable->child(index), nullptr);
        }
        QCOMPARE(readable->child(-1), nullptr);
        QCOMPARE(readable->indexOfChild(bar), -1);
        QCOMPARE(readable->child(0)->object(), area.viewport());
    }

    // The window's own scroll area is read the same way.
    void theWindowsScrollAreaIsReadSafely() {
        WindowRig rig;
        const auto window = rig.makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* scroller = window->findChild<QScrollArea*>(QStringLiteral("mainScroll"));
        QVERIFY(scroller);
        auto* readable = QAccessible::queryAccessibleInterface(scroller);
        QVERIFY(readable);
        const int count = readable->childCount();
        QCOMPARE(readable->child(count), nullptr);
        QCOMPARE(readable->child(count + 1), nullptr);
    }
};

QTEST_MAIN(ScrollAreaAccessibleTest)
#include "ScrollAreaAccessibleTest.moc"
