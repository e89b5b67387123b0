// Measures the program's own window on the simulated indicator, built as `--mock` builds it, in
// one run:
//
//  1. the share of one core the whole process uses, averaged over a span: first with the window
//     open and nothing connected, then connected with the dome flashing (the level at or above the
//     "too loud" threshold); beside each, counts that other load on the machine does not sway: the
//     window's paint passes, the widgets painted and the process's waits (wake-ups) a second;
//     and, for the connected span, the toolkit's floor: a bare window of the same size that
//     repaints a disc as wide as the dome as many times a second as the window was painted,
//     measured in the same process once the window is closed and the indicator let go;
//  2. the event-loop work of each 1/60 s frame (the window thread's processor time inside the
//     frame) while the colour picker is dragged for one second, beside the second just before it
//     with no drag.
//
//     window_bench [seconds connected, default 60] [seconds unconnected, default 15]
//
// The platform is whatever QT_QPA_PLATFORM names; offscreen when it names none.

#include "SimulatedWindow.h"
#include "simulator/SimulatedIndicator.h"
#include "store/FirmwareUpdateProgress.h"
#include "views/colour/ColourTestCard.h"
#include "views/level/DomeWidget.h"

#include <QHash>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <sys/resource.h>
#include <time.h>

using namespace quorvane;
using namespace quorvane::bench;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto frame = std::chrono::microseconds(16667);

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Processor time of the whole process: every thread, the simulated indicator's included.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor time of the calling thread, the window's own.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Times the process gave up the processor to wait, every thread: its wake-ups.
long waits() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Counts the window's paint passes (each an update request the window answers by painting what
// changed and handing it to the platform) and the widgets painted in them.
class PaintTally : public QObject {
public:
    PaintTally() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintTally() override { QCoreApplication::instance()->removeEventFilter(this); }
    PaintTally(const PaintTally&) = delete;
    PaintTally& operator=(const PaintTally&) = delete;

    int passes = 0;
    int paints = 0;
    QHash<QString, int> painted;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (widget == nullptr) {
            return false;
        }
        if (event->type() == QEvent::UpdateRequest && widget->isWindow()) {
            ++passes;
        } else if (event->type() == QEvent::Paint) {
            ++paints;
            ++painted[QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName()];
        }
        return false;
    }
};

struct Span {
    double share = 0;  // of one core
    double passes = 0; // paint passes a second
    double paints = 0; // widgets painted a second
    double waits = 0;  // a second
    QHash<QString, int> painted;
};

// Runs the event loop for `span`: the share of one core the process used meanwhile, and the counts
// that do not depend on other load on the machine.
Span measureSpan(std::chrono::milliseconds span) {
    const PaintTally tally;
    const long waitsBefore = waits();
    const double processorBefore = processSeconds();
    const auto wallBefore = Clock::now();
    runEventLoop(span);
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    return {(processSeconds() - processorBefore) / wall, tally.passes / wall, tally.paints / wall,
            static_cast<double>(waits() - waitsBefore) / wall, tally.painted};
}

void printCounts(const Span& span) {
    std::printf("      paint passes %.2f/s, widgets painted %.2f/s, waits of the process %.1f/s\n",
                span.passes, span.paints, span.waits);
}

// The floor of the connected figure: a plain window that changes one disc as often as the
// configurator's window was painted, with nothing else running.
class BareRepaints : public QWidget {
public:
    BareRepaints(QSize size, int square, double passesPerSecond)
        : square_(square) {
        resize(size);
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(std::chrono::milliseconds(std::lround(1000 / std::max(1.0, passesPerSecond))));
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            lit_ = !lit_;
            update(QRect(QPoint(40, 40), QSize(square_, square_)));
        });
    }

    void start() { timer_.start(); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().window());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(lit_ ? QColor(0xd1493d) : QColor(0x2f9e63));
        painter.drawEllipse(QRect(QPoint(40, 40), QSize(square_, square_)));
    }

private:
    int square_;
    bool lit_ = false;
    QTimer timer_;
};

struct FrameWork {
    double median = 0;
    double worst = 0;
    int frames = 0;
};

FrameWork summarise(std::vector<double> work) {
    std::sort(work.begin(), work.end());
    return {work[work.size() / 2], work.back(), static_cast<int>(work.size())};
}

// Runs `frames` frames of 1/60 s, calling `step` at the start of each, and returns the window
// thread's processor time spent in each frame.
template <typename Step>
FrameWork measureFrames(int frames, Step step) {
    std::vector<double> work;
    auto frameStart = Clock::now();
    for (int index = 0; index < frames; ++index) {
        const double before = threadMilliseconds();
        step(index);
        const auto frameEnd = frameStart + frame;
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(frameEnd - Clock::now());
        if (remaining > 0ms) {
            runEventLoop(remaining);
        }
        work.push_back(threadMilliseconds() - before);
        frameStart = frameEnd;
    }
    return summarise(std::move(work));
}

} // namespace

int main(int argc, char* argv[]) {
    preferOffscreen();
    QApplication application(argc, argv);
    const auto connectedSpan = std::chrono::seconds(argc > 1 ? std::max(1, std::atoi(argv[1])) : 60);
    const auto unconnectedSpan = std::chrono::seconds(argc > 2 ? std::max(1, std::atoi(argv[2])) : 15);

    SimulatedWindow::prepare(QStringLiteral("window_bench"));
    SimulatedWindow simulated;
    auto& window = simulated.window();
    auto& store = simulated.store();
    if (const char* failure = simulated.show()) {
        return fail(failure);
    }
    // The splash and the first layout are done with by now.
    QTest::qWait(3000);
    const auto unconnected = measureSpan(unconnectedSpan);

    if (const char* failure = simulated.connect()) {
        return fail(failure);
    }
    // Thresholds below the lowest level the simulated indicator ever reports (38 dBA), which holds
    // the level in the flashing zone for the whole measurement.
    DeviceConfigPatch lowThresholds;
    lowThresholds.threshOrange = 31;
    lowThresholds.threshRed = 32;
    lowThresholds.threshMax = 33;
    static_assert(33 < SimulatedIndicator::lowestLevel);
    store.updateDraft(lowThresholds);
    auto applying = store.apply();
    if (!waitFor([&] { return applying.isReady(); }) || !store.dirtyFields().isEmpty()) {
        return fail("the low thresholds were not applied");
    }
    auto* dome = window.findChild<DomeWidget*>();
    if (dome == nullptr || !waitFor([&] { return dome->isFlashing(); })) {
        return fail("the dome never flashed");
    }
    QTest::qWait(2000);
    const auto flashing = measureSpan(connectedSpan);
    if (store.state() != ConnectionState::Connected) {
        return fail(qPrintable(QStringLiteral("the link was lost while measuring: ") +
                               store.error().value_or(QString())));
    }
    if (!dome->isFlashing()) {
        return fail(qPrintable(QStringLiteral("the dome stopped flashing while measuring, at %1 dBA")
                                   .arg(store.dba().value_or(-1))));
    }

    std::printf("process, share of one core (all threads, the simulated indicator's included)\n");
    std::printf("  window open, nothing connected, %3llds:  %.2f %%\n",
                static_cast<long long>(unconnectedSpan.count()), unconnected.share * 100);
    printCounts(unconnected);
    std::printf("  connected, dome flashing,       %3llds:  %.2f %%  (goal: at most 0.5 %%)\n",
                static_cast<long long>(connectedSpan.count()), flashing.share * 100);
    printCounts(flashing);
    std::printf("      painted a second, connected:");
    auto painted = flashing.painted.keys();
    std::sort(painted.begin(), painted.end(), [&](const QString& left, const QString& right) {
        return flashing.painted.value(left) > flashing.painted.value(right);
    });
    for (const auto& widget : painted) {
        std::printf(" %s %.2f;", qPrintable(widget),
                    flashing.painted.value(widget) / static_cast<double>(connectedSpan.count()));
    }
    std::printf("\n");

    // The colour drag: around a circle in the picker's field, one move a frame for one second.
    auto* panel = window.findChild<ColourTestCard*>();
    auto* field = panel ? panel->findChild<QWidget*>(QStringLiteral("colourField")) : nullptr;
    if (field == nullptr) {
        return fail("the colour picker is missing");
    }
    const auto pointAt = [field](int index) {
        const double angle = 2 * std::numbers::pi * index / 60;
        const QPointF centre(field->width() / 2.0, field->height() / 2.0);
        const double radius = std::min(field->width(), field->height()) * 0.4;
        return (centre + QPointF(std::cos(angle), std::sin(angle)) * radius).toPoint();
    };
    const auto still = measureFrames(60, [](int) {});
    QTest::mousePress(field, Qt::LeftButton, {}, pointAt(0));
    auto* hexBox = panel->findChild<QLineEdit*>(QStringLiteral("hexBox"));
    QSet<QString> coloursShown;
    const auto dragging = measureFrames(60, [&](int index) {
        QTest::mouseMove(field, pointAt(index + 1));
        if (hexBox != nullptr) {
            coloursShown.insert(hexBox->text());
        }
    });
    const bool lightHeld = store.ledHeld();
    QTest::mouseRelease(field, Qt::LeftButton, {}, pointAt(60));
    // Leaves the light to the indicator again, as a press outside the card would.
    auto resuming = store.resumeLive();
    waitFor([&] { return resuming.isReady(); });

    std::printf("window thread, work per 1/60 s frame (processor time), 60 frames each\n");
    std::printf("  no drag:      median %5.2f ms, worst %5.2f ms\n", still.median, still.worst);
    std::printf("  colour drag:  median %5.2f ms, worst %5.2f ms  (goal: no frame over 8 ms)\n",
                dragging.median, dragging.worst);
    std::printf("  the drag showed %lld colours; the light was %s\n",
                static_cast<long long>(coloursShown.size()), lightHeld ? "held" : "not held");

    // The floor: the same number of passes a second from a bare window, alone in the process.
    auto letGo = store.disconnect();
    if (!waitFor([&] { return letGo.isReady(); })) {
        return fail("the simulated indicator was never let go");
    }
    const QSize windowSize = window.size();
    window.close();
    BareRepaints bare(windowSize, dome->width(), flashing.passes);
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) {
        return fail("the bare window was never shown");
    }
    QTest::qWait(2000);
    bare.start();
    const auto floor = measureSpan(connectedSpan);
    std::printf("floor: a bare %dx%d window repainting a %d-pixel disc as often, %3llds:  %.2f %%"
                "  (the window connected: %.2fx this)\n",
                windowSize.width(), windowSize.height(), dome->width(),
                static_cast<long long>(connectedSpan.count()), floor.share * 100,
                flashing.share / floor.share);
    printCounts(floor);
    return 0;
}
