// What one level reading costs the lesson's history (the graph and the figures under the live
// level) on the window's thread, at the start of a lesson and after an hour of it, in one run:
//
//  - "first minute": a minute of readings behind;
//  - "after an hour": the ring full, an hour of readings behind;
//
// each with the graph spanning 1, 10 and 60 minutes. A reading is taken as the program takes one
// (the store's level poll, one every 0.7 s, on a clock the benchmark moves), then painted. Printed:
// the window thread's processor time per reading (median of the rounds) and what that is as a share
// of one core at the store's poll rate. The goal: an hour behind costs no more than 1.5 times the
// first minute, so a tool left open all day stays as light as when it was opened.
//
//     history_bench [readings per round, default 200] [rounds, default 5]
//
// The history sits on the simulated indicator's store, connected; the platform is whatever
// QT_QPA_PLATFORM names, offscreen when it names none.

#include "SimulatedWindow.h"
#include "history/LevelHistory.h"
#include "history/LevelRecorder.h"
#include "store/DeviceStoreTiming.h"
#include "views/level/LevelHistoryView.h"

#include <QAbstractButton>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <ctime>

using namespace quorvane;
using namespace quorvane::bench;
using namespace std::chrono_literals;

namespace {

constexpr double goalRatio = 1.5;

double threadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A varied but repeatable level, as a classroom's.
double levelAt(long long reading) {
    return 45.0 + static_cast<double>((reading * 7919) % 300) / 10.0;
}

class Lesson {
public:
    explicit Lesson(DeviceStore& store)
        : store_(store)
        , recorder_(store, DeviceStoreTiming{}.levelPoll, [this] { return now_; })
        , view_(store, recorder_, [](QWidget*, const QString&) { return QString(); }) {
        view_.resize(720, 260);
        view_.show();
    }

    void take() {
        now_ = now_.addMSecs(DeviceStoreTiming{}.levelPoll.count());
        Q_EMIT store_.levelPolled(levelAt(++readings_));
    }

    // Readings behind, unpainted.
    void fill(std::chrono::seconds span) {
        const auto count = std::chrono::milliseconds(span).count() / DeviceStoreTiming{}.levelPoll.count();
        for (long long index = 0; index < count; ++index) {
            take();
        }
        QCoreApplication::sendPostedEvents();
        view_.repaint();
    }

    void chooseSpan(int index) {
        spanButton(index)->click();
        QCoreApplication::sendPostedEvents();
        view_.repaint();
    }

    // Processor time of the window's thread per reading, each taken and painted.
    double perReading(int readings) {
        const double before = threadMicroseconds();
        for (int index = 0; index < readings; ++index) {
            take();
            QCoreApplication::sendPostedEvents();
            view_.repaint();
        }
        return (threadMicroseconds() - before) / readings;
    }

    qsizetype kept() const { return recorder_.history().size(); }

private:
    QAbstractButton* spanButton(int index) {
        const std::array<QString, 3> names{QStringLiteral("historySpan1"), QStringLiteral("historySpan10"),
                                           QStringLiteral("historySpan60")};
        return view_.findChild<QAbstractButton*>(names[index]);
    }

    DeviceStore& store_;
    QDateTime now_ = QDateTime(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC);
    long long readings_ = 0;
    LevelRecorder recorder_;
    LevelHistoryView view_;
};

} // namespace

int main(int argc, char* argv[]) {
    preferOffscreen();
    QApplication application(argc, argv);
    const int readings = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    SimulatedWindow::prepare(QStringLiteral("history_bench"));
    SimulatedWindow simulated;
    if (const char* failure = simulated.show()) {
        return fail(failure);
    }
    if (const char* failure = simulated.connect()) {
        return fail(failure);
    }
    // The window's own polls stay out of the measurement: nothing else runs the event loop.
    simulated.window().hide();

    constexpr std::array spanNames{"1 min", "10 min", "60 min"};
    std::array<std::vector<double>, 3> firstMinute;
    std::array<std::vector<double>, 3> afterAnHour;
    for (int round = 0; round < rounds; ++round) {
        for (int span = 0; span < 3; ++span) {
            // One lesson at a time: every recorder on the store takes every reading.
            {
                Lesson starting(simulated.store());
                starting.fill(1min);
                starting.chooseSpan(span);
                firstMinute[span].push_back(starting.perReading(readings));
            }
            Lesson ending(simulated.store());
            ending.fill(LevelHistory::longestSpan);
            if (ending.kept() < 5000) {
                return fail("the hour of readings was not kept");
            }
            ending.chooseSpan(span);
            afterAnHour[span].push_back(ending.perReading(readings));
        }
    }

    const double pollSeconds = std::chrono::duration<double>(DeviceStoreTiming{}.levelPoll).count();
    std::printf("window thread, processor time per reading (taken and painted), median of %d rounds of %d\n",
                rounds, readings);
    std::printf("  graph span   first minute            after an hour           ratio\n");
    for (int span = 0; span < 3; ++span) {
        const double start = median(firstMinute[span]);
        const double hour = median(afterAnHour[span]);
        std::printf("  %-10s %8.0f us (%5.3f %%)   %8.0f us (%5.3f %%)   %5.2fx  (goal: at most %.1fx)\n",
                    spanNames[span], start, start / 1e6 / pollSeconds * 100, hour,
                    hour / 1e6 / pollSeconds * 100, hour / start, goalRatio);
    }
    return 0;
}
