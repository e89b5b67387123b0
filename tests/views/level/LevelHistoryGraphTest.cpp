// The history graph adds each reading to its line instead of drawing the line afresh: what it shows
// after following readings one at a time (gaps, readings scrolling out of the span, a fresh start)
// is what a graph drawn afresh from the same history shows, and a picked reading stays picked.
#include "views/level/LevelHistoryGraph.h"

#include "history/LevelRecorder.h"
#include "store/DeviceStore.h"
#include "support/ScriptedIndicator.h"
#include "support/TaskOutcome.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/level/LevelLine.h"
#include "views/level/LevelTicks.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <memory>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

namespace {

// A connected store whose level polls the test makes itself, on a clock the test moves.
struct Rig {
    Rig()
        : scripted(QStringLiteral("/nonexistent/none.qfw"), quietTiming())
        , recorder(*scripted.store, poll, [this] { return now; }) {}

    static DeviceStoreTiming quietTiming() {
        auto timing = quickStoreTiming();
        timing.levelPoll = 1h;
        timing.batteryPoll = 1h;
        return timing;
    }

    // A reading `after` the one before; none is a poll the indicator did not answer.
    void take(std::optional<double> dba, std::chrono::milliseconds after = poll) {
        now = now.addMSecs(after.count());
        Q_EMIT scripted.store->levelPolled(dba);
    }

    static std::unique_ptr<LevelHistoryGraph> graphOn(const LevelRecorder& recorder) {
        auto graph = std::make_unique<LevelHistoryGraph>(recorder);
        graph->setSpan(1min);
        graph->resize(400, LevelHistoryGraph::preferredHeight);
        return graph;
    }

    static constexpr auto poll = 700ms;
    ScriptedStore scripted;
    QDateTime now = QDateTime(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC);
    LevelRecorder recorder;
};

// A classroom's level: rises and falls, never twice the same in a row.
double levelAt(int reading) {
    return 50.0 + (reading * 37 % 23);
}

// Where the graph's left edge is, `shown` drawn before `now` with a span of a minute.
double xAt(const QWidget& graph, const QDateTime& shown, const QDateTime& now) {
    return (graph.width() - LevelHistoryGraph::rightInset) *
           (1 - static_cast<double>(shown.msecsTo(now)) / 60000);
}

// The graph as drawn from scratch without the draft's bands: one line segment a reading, a new
// stroke after each gap, and the newest reading's dot.
QImage drawnByHand(const LevelHistoryGraph& graph, const QDateTime& now) {
    QImage image(graph.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), graph.palette().color(QPalette::Base));
    const auto at = [&](const LevelSample& sample) {
        const double share = std::clamp((sample.dba - scaleBottomDba) / (90 - scaleBottomDba), 0.0, 1.0);
        return QPointF(xAt(graph, sample.at, now), (graph.height() - 1) * (1 - share));
    };
    QPainterPath line;
    for (const auto& point : graph.shownPoints()) {
        if (point.joined) {
            line.lineTo(at(point.sample));
        } else {
            line.moveTo(at(point.sample));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(graph.palette().color(QPalette::Text), 1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(line);
    painter.setBrush(graph.palette().color(QPalette::Text));
    painter.drawEllipse(at(graph.shownPoints().back().sample), 2.5, 2.5);
    return image;
}

// Pixels that differ right of `fromX`.
int differingPixels(const QImage& one, const QImage& other, int fromX) {
    int differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = std::max(0, fromX); x < one.width(); ++x) {
            differing += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

} // namespace

class LevelHistoryGraphTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        catalogue_ = std::make_unique<MessageCatalogue>(MessageCatalogue::english);
        catalogue_->install();
    }

    void followingTheReadingsShowsWhatDrawingAfreshShows_data() {
        QTest::addColumn<int>("readings");
        QTest::addColumn<int>("gapAt");
        QTest::addColumn<bool>("restart");

        QTest::newRow("within the span") << 60 << -1 << false;
        QTest::newRow("older readings scroll out") << 200 << -1 << false;
        QTest::newRow("a gap scrolls out") << 200 << 40 << false;
        QTest::newRow("a gap in sight") << 200 << 150 << false;
        QTest::newRow("started afresh") << 200 << -1 << true;
    }

    void followingTheReadingsShowsWhatDrawingAfreshShows() {
        QFETCH(int, readings);
        QFETCH(int, gapAt);
        QFETCH(bool, restart);
        Rig rig;
        COMPLETE(rig.scripted.store->connect(QStringLiteral("/dev/ttyACM0")));
        const auto following = Rig::graphOn(rig.recorder);
        for (int reading = 0; reading < readings; ++reading) {
            if (reading == gapAt) {
                rig.take(std::nullopt);
            }
            if (restart && reading == readings - 20) {
                rig.recorder.reset();
            }
            rig.take(levelAt(reading));
        }
        const auto afresh = Rig::graphOn(rig.recorder);

        QCOMPARE(following->shownPoints(), afresh->shownPoints());
        QCOMPARE(following->strokeCount(), afresh->strokeCount());
        QVERIFY(!following->shownPoints().empty());
        // Only left of the oldest reading shown may differ: the line that followed still comes in
        // from the reading that scrolled out.
        const int oldestX = static_cast<int>(std::ceil(
                                xAt(*following, following->shownPoints().front().sample.at, rig.now))) +
                            2;
        const QImage followed =
            following->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(
            differingPixels(followed, afresh->grab().toImage().convertToFormat(followed.format()), oldestX),
            0);
        // At a minute's span a reading is several pixels from the next, so nothing is left out.
        QCOMPARE(differingPixels(followed, drawnByHand(*following, rig.now), oldestX), 0);
    }

    // An hour's readings are several to a pixel column: the line keeps each column's first,
    // lowest, highest and last reading, in the order they came.
    void aColumnOfReadingsKeepsItsExtremes() {
        LevelLine line(0, 0.01); // a pixel every 100 ms
        const QList<QPointF> column{{0, 50}, {10, 40}, {20, 70}, {30, 60}, {40, 55}, {50, 45}};
        line.add(0, 50, true);
        for (qsizetype index = 1; index < column.size(); ++index) {
            line.add(static_cast<qint64>(column[index].x()), column[index].y(), false);
        }
        line.add(150, 52, false);
        line.add(230, 48, true);
        const auto path = line.path();
        QList<QPointF> points;
        QList<bool> moves;
        for (int index = 0; index < path.elementCount(); ++index) {
            const auto element = path.elementAt(index);
            points.append({element.x, element.y});
            moves.append(element.isMoveTo());
        }
        const QList<QPointF> expected{{0, 50}, {0.1, 40}, {0.2, 70}, {0.5, 45}, {1.5, 52}, {2.3, 48}};
        QCOMPARE(points.size(), expected.size());
        for (qsizetype index = 0; index < expected.size(); ++index) {
            QVERIFY2(qFuzzyCompare(points[index].x() + 1, expected[index].x() + 1) &&
                         qFuzzyCompare(points[index].y(), expected[index].y()),
                     qPrintable(QStringLiteral("point %1").arg(index)));
        }
        QCOMPARE(moves, (QList<bool>{true, false, false, false, false, true}));
    }

    void aPickedReadingStaysPickedAsOthersScrollOut() {
        Rig rig;
        COMPLETE(rig.scripted.store->connect(QStringLiteral("/dev/ttyACM0")));
        for (int reading = 0; reading < 100; ++reading) {
            rig.take(levelAt(reading));
        }
        const auto graph = Rig::graphOn(rig.recorder);
        graph->show();
        QTest::keyClick(graph.get(), Qt::Key_End);
        QTest::keyClick(graph.get(), Qt::Key_Left);
        const auto picked = graph->picked();
        QVERIFY(picked);
        const auto description = graph->accessibleDescription();

        rig.take(levelAt(100));
        rig.take(levelAt(101));
        QCOMPARE(graph->picked(), picked);
        QCOMPARE(graph->accessibleDescription(), description);

        // Once it has scrolled out of the span, nothing is picked.
        for (int reading = 102; reading < 200; ++reading) {
            rig.take(levelAt(reading));
        }
        QCOMPARE(graph->picked(), std::nullopt);
        QCOMPARE(graph->accessibleDescription(), QString());
    }

private:
    std::unique_ptr<MessageCatalogue> catalogue_;
};

QTEST_MAIN(LevelHistoryGraphTest)
#include "LevelHistoryGraphTest.moc"
