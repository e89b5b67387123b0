// Keeps the program's own window connected to the simulated indicator, built as `--mock` builds
// it, for a span, and prints the process's resident and proportional memory (/proc/self/smaps_rollup)
// and its open file descriptors (/proc/self/fd): once the window has settled, once a minute, and at
// the end, with the growth over the span. At the start and the end, the descriptors are those held
// through a whole minute, apart from those of Qt's pooled threads.
//
//     soak_bench [minutes, default 2] [seconds to settle once connected, default 20]
//
// The goal: the resident set and the process's own anonymous memory (its heap and stacks, as a
// proportional share) grow by at most 1 MiB, and no descriptor is open at the end that was not at
// the start. The whole proportional figure is printed too, but it moves with every other process
// that maps the same libraries. The platform is whatever QT_QPA_PLATFORM names; offscreen when it
// names none.

#include "SimulatedWindow.h"

#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <dirent.h>
#include <unistd.h>

using namespace quorvane;
using namespace quorvane::bench;
using namespace std::chrono_literals;

namespace {

constexpr long long goalKiB = 1024;

struct Footprint {
    long long residentKiB = -1;
    long long proportionalKiB = -1;
    long long anonymousKiB = -1; // proportional, anonymous memory only
    // Each open descriptor and what it leads to.
    std::map<int, std::string> descriptors;
};

long long fieldKiB(const QByteArray& rollup, const QByteArray& name) {
    for (const auto& line : rollup.split('\n')) {
        if (line.startsWith(name + ':')) {
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

Footprint footprint() {
    Footprint now;
    if (QFile rollup(QStringLiteral("/proc/self/smaps_rollup")); rollup.open(QIODevice::ReadOnly)) {
        const QByteArray text = rollup.readAll();
        now.residentKiB = fieldKiB(text, "Rss");
        now.proportionalKiB = fieldKiB(text, "Pss");
        now.anonymousKiB = fieldKiB(text, "Pss_Anon");
    }
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(listing)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            // The listing's own descriptor is not the window's.
            if (*end != '\0' || entry->d_name[0] == '.' || number == ::dirfd(listing)) {
                continue;
            }
            std::string target(4096, '\0');
            const auto path = "/proc/self/fd/" + std::string(entry->d_name);
            const auto length = ::readlink(path.c_str(), target.data(), target.size());
            target.resize(static_cast<size_t>(std::max<ssize_t>(length, 0)));
            now.descriptors.emplace(static_cast<int>(number), target);
        }
        ::closedir(listing);
    }
    return now;
}

// The footprint at the end of `span`, with only the descriptors open at each second of it. Qt's
// global thread pool keeps each of its threads, with a descriptor of its own, for 30 s after its
// last task: the idle ones are ended first, and those started again meanwhile do not count.
Footprint heldThroughout(std::chrono::seconds span) {
    QThreadPool::globalInstance()->waitForDone();
    Footprint held = footprint();
    for (auto passed = 0s; passed < span; passed += 1s) {
        runEventLoop(1s);
        Footprint now = footprint();
        std::erase_if(now.descriptors, [&held](const auto& entry) {
            const auto before = held.descriptors.find(entry.first);
            return before == held.descriptors.end() || before->second != entry.second;
        });
        held = std::move(now);
    }
    return held;
}

void print(const char* when, const Footprint& now) {
    std::printf(
        "%-10s resident %7lld KiB   proportional %7lld KiB (anonymous %7lld KiB)   descriptors %3zu\n", when,
        now.residentKiB, now.proportionalKiB, now.anonymousKiB, now.descriptors.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    preferOffscreen();
    QApplication application(argc, argv);
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const auto settling = std::chrono::seconds(argc > 2 ? std::max(0, std::atoi(argv[2])) : 20);

    SimulatedWindow::prepare(QStringLiteral("soak_bench"));
    SimulatedWindow simulated;
    auto& store = simulated.store();
    if (const char* failure = simulated.show()) {
        return fail(failure);
    }
    if (const char* failure = simulated.connect()) {
        return fail(failure);
    }
    runEventLoop(settling);

    const Footprint start = heldThroughout(1min);
    print("start", start);
    for (int minute = 1; minute < minutes; ++minute) {
        runEventLoop(1min);
        if (store.state() != ConnectionState::Connected) {
            return fail("the link was lost while soaking");
        }
        const auto label = QStringLiteral("minute %1").arg(minute).toLatin1();
        print(label.constData(), footprint());
    }
    const Footprint end = heldThroughout(1min);
    print("end", end);

    const long long residentGrowth = end.residentKiB - start.residentKiB;
    const long long anonymousGrowth = end.anonymousKiB - start.anonymousKiB;
    int newDescriptors = 0;
    for (const auto& [number, target] : end.descriptors) {
        if (const auto before = start.descriptors.find(number);
            before == start.descriptors.end() || before->second != target) {
            std::printf("  new descriptor %d -> %s\n", number, target.c_str());
            ++newDescriptors;
        }
    }
    for (const auto& [number, target] : start.descriptors) {
        if (const auto after = end.descriptors.find(number);
            after == end.descriptors.end() || after->second != target) {
            std::printf("  closed descriptor %d -> %s\n", number, target.c_str());
        }
    }
    std::printf("growth over %d min: resident %+lld KiB, proportional %+lld KiB (anonymous %+lld KiB), "
                "descriptors %+lld (%d new)\n",
                minutes, residentGrowth, end.proportionalKiB - start.proportionalKiB, anonymousGrowth,
                static_cast<long long>(end.descriptors.size()) -
                    static_cast<long long>(start.descriptors.size()),
                newDescriptors);
    const bool met = residentGrowth <= goalKiB && anonymousGrowth <= goalKiB && newDescriptors == 0;
    std::printf("goal: resident and anonymous growth at most %lld KiB, no new descriptors: %s\n", goalKiB,
                met ? "met" : "NOT met");
    simulated.window().close();
    return 0;
}
