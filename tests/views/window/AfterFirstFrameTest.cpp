/*
 * Checks when work handed to `afterFirstFrame` runs: after the window has painted, in the order it
 * was asked for, and not once the window is gone. Each test queues closures that write to a local
 * list or flag, lets the event loop turn, and then reads what was written. The closures hold
 * references to those locals, so the test must not return while one could still run.
 */
#include "views/window/AfterFirstFrame.h"

#include "support/FirstPaintProbe.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

// These tests need windows that really paint, so they depend on a platform that exposes them.
class AfterFirstFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The program asks for its fonts, its interior and its update check in this order; each must
    // find what the one before it made.
    void workRunsAfterThePaintInTheOrderAskedFor() {
        QWidget window;
        window.resize(200, 100);
        QStringList done;
        afterFirstFrame(window, [&done] { done << QStringLiteral("first"); });
        afterFirstFrame(window, [&done] { done << QStringLiteral("second"); });
        afterFirstFrame(window, [&done] { done << QStringLiteral("third"); });
        const FirstPaintProbe<qsizetype> probe(window, [&done] { return done.size(); });
        // The window is still hidden and has had no frame, so a turn of the event loop must not
        // start the work.
        QCoreApplication::processEvents();
        QVERIFY(done.isEmpty());

        window.show();
        QTRY_COMPARE(done.size(), 3);
        // The probe took the list's size during the first paint; 0 shows that the work came after
        // it and not within it.
        QCOMPARE(*probe.atFirstPaint, 0);
        QCOMPARE(done, (QStringList{"first", "second", "third"}));
    }

    void workAskedForWhileWorkRunsWaitsForTheNextFrame() {
        QWidget window;
        window.resize(200, 100);
        QStringList done;
        afterFirstFrame(window, [&window, &done] {
            done << QStringLiteral("first");
            afterFirstFrame(window, [&done] { done << QStringLiteral("next frame"); });
        });
        window.show();
        QTRY_COMPARE(done.size(), 1);
        // Gives the nested request a chance to run too early. Only the repaint asked for by
        // `update()` below may release it.
        QCoreApplication::processEvents();
        QCOMPARE(done.size(), 1);
        window.update();
        QTRY_COMPARE(done, (QStringList{"first", "next frame"}));
    }

    // Work may close the window for good; what follows it then is not run.
    void workThatDeletesTheWindowEndsTheRest() {
        // Held by pointer so that the first closure can destroy the window while the queue is
        // being worked through. Both requests are made before `show()`, when the window surely
        // still exists.
        auto window = std::make_unique<QWidget>();
        const QPointer<QWidget> watched(window.get());
        QStringList done;
        afterFirstFrame(*window, [&window, &done] {
            done << QStringLiteral("closing");
            window.reset();
        });
        afterFirstFrame(*window, [&done] { done << QStringLiteral("after"); });
        window->show();
        QTRY_VERIFY(watched.isNull());
        QCoreApplication::processEvents();
        QCOMPARE(done, QStringList{QStringLiteral("closing")});
    }

    void nothingRunsForAWindowGoneBeforeItsFrame() {
        bool ran = false;
        {
            QWidget window;
            afterFirstFrame(window, [&ran] { ran = true; });
        }
        // A second window brings a real frame and event loop turns, so that work left over from
        // the first one would have its chance to run.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }
};

QTEST_MAIN(AfterFirstFrameTest)
#include "AfterFirstFrameTest.moc"
