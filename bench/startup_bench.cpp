// Starts a bare Qt window and `quorvane-configurator --mock` alternately, and measures for each
// start the time from exec to the first frame painted (each program writes the steady clock's
// reading to the FIFO that QUORVANE_FIRST_FRAME_FILE names once its first frame is painted), the
// processor time the process had used by then (all its threads, /proc/PID/task/*/schedstat), and
// the resident set of the process once it has settled (/proc/PID/smaps_rollup). Prints the median
// of each side and their ratios beside the goals, then ends each program with SIGTERM. Each round
// starts with another program than the last did, and the median of the rounds' own ratios is
// printed beside the ratio of the medians: it leaves out load that drifts between rounds.
//
// A third program runs in the same rounds for comparison, not for the goals: the bare window with
// one label and one button under a small style sheet, the part of the configurator's cost that any
// window showing text pays.
//
//     startup_bench [rounds, default 11] [configurator, default the one built beside it]
//
// Offscreen unless QT_QPA_PLATFORM names a platform; for a real X server:
//     xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/startup_bench
// The programs run with a home and XDG folders of their own under a temporary folder, so the
// user's settings are neither read nor written, and with every proxy variable naming a loopback
// port this benchmark holds closed, so the configurator's update check fails there without
// reaching the network.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double frameGoal = 1.2;
constexpr double memoryGoal = 1.3;
// How long a program may take to paint its first frame before the run is given up.
constexpr auto framePatience = 60s;
// The configurator's splash fades from 2 s to 2.4 s; the resident set is read from then on until
// it holds still.
constexpr auto settleFirst = 3s;
constexpr auto settleStep = 500ms;
constexpr auto settleLongest = 10s;
constexpr long long stillKiB = 64;

struct Program {
    const char* name;
    std::string path;
    std::vector<std::string> arguments;
    std::vector<double> frameMs;
    std::vector<double> processorMs;
    std::vector<double> residentMiB;
    std::vector<double> anonymousMiB;
    // A home of its own, kept over the rounds as a user's would be.
    QTemporaryDir home;
};

struct Start {
    double frameMs = 0;
    double processorMs = 0;
    double residentMiB = 0;
    double anonymousMiB = 0;
};

// A loopback port bound but never listening: connections to it are refused, and no other
// program can take it while this one holds it.
class ClosedPort {
public:
    ClosedPort()
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~ClosedPort() {
        if (socket_ >= 0) {
            ::close(socket_);
        }
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

long long fieldKiB(const QByteArray& text, const QByteArray& name) {
    for (const auto& line : text.split('\n')) {
        if (line.startsWith(name + ':')) {
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

QByteArray rollupOf(pid_t pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    return rollup.open(QIODevice::ReadOnly) ? rollup.readAll() : QByteArray();
}

// Processor time of all the process's threads so far; read at once after the first frame, it takes
// in the little the program did between writing its stamp and this reading.
double processorMsOf(pid_t pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    long long nanoseconds = 0;
    for (const auto& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly)) {
            nanoseconds += schedstat.readAll().split(' ').value(0).toLongLong();
        }
    }
    return static_cast<double>(nanoseconds) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool exited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

void end(pid_t pid) {
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + 10s;
    while (!exited(pid)) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// The environment of the programs: this one's, with the home, the XDG folders, the proxies and
// the first-frame file replaced.
std::vector<std::string> environmentFor(const QTemporaryDir& home, const QString& stampPath, int proxyPort) {
    const std::vector<std::string> replaced{
        "HOME=",           "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",
        "XDG_CACHE_HOME=", "XDG_STATE_HOME=",  "XDG_RUNTIME_DIR=",
        "http_proxy=",     "https_proxy=",     "all_proxy=",
        "HTTP_PROXY=",     "HTTPS_PROXY=",     "ALL_PROXY=",
        "no_proxy=",       "NO_PROXY=",        "QUORVANE_FIRST_FRAME_FILE=",
        "QT_QPA_PLATFORM="};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line(*entry);
        if (std::none_of(replaced.begin(), replaced.end(),
                         [&line](const std::string& prefix) { return line.starts_with(prefix); })) {
            environment.push_back(line);
        }
    }
    const auto folder = [&home](const char* name) {
        return home.filePath(QLatin1String(name)).toStdString();
    };
    environment.push_back("HOME=" + home.path().toStdString());
    environment.push_back("XDG_CONFIG_HOME=" + folder("config"));
    environment.push_back("XDG_DATA_HOME=" + folder("data"));
    environment.push_back("XDG_CACHE_HOME=" + folder("cache"));
    environment.push_back("XDG_STATE_HOME=" + folder("state"));
    environment.push_back("XDG_RUNTIME_DIR=" + folder("runtime"));
    const auto proxy = "http://127.0.0.1:" + std::to_string(proxyPort);
    for (const char* name :
         {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
        environment.push_back(std::string(name) + '=' + proxy);
    }
    environment.push_back("QUORVANE_FIRST_FRAME_FILE=" + stampPath.toStdString());
    const auto platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    environment.push_back("QT_QPA_PLATFORM=" + platform.toStdString());
    return environment;
}

// Starts `program` once; its start, or why it failed.
std::optional<Start> startOnce(const Program& program, int proxyPort, QString& failure) {
    const auto& home = program.home;
    const auto stampPath = home.filePath(QStringLiteral("first-frame"));
    const auto logPath = home.filePath(QStringLiteral("output.log"));
    QFile::remove(stampPath);
    if (::mkfifo(QFile::encodeName(stampPath).constData(), 0600) != 0) {
        failure = QStringLiteral("cannot make the first-frame FIFO");
        return std::nullopt;
    }
    // Opened before the program, so its write never waits for a reader.
    const int stamps = ::open(QFile::encodeName(stampPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const auto environment = environmentFor(home, stampPath, proxyPort);
    std::vector<char*> envp;
    for (const auto& line : environment) {
        envp.push_back(const_cast<char*>(line.c_str()));
    }
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(program.path.c_str())};
    for (const auto& argument : program.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto log = QFile::encodeName(logPath);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const auto started = Clock::now();
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::close(stamps);
        failure = QStringLiteral("cannot start ") + QString::fromStdString(program.path);
        return std::nullopt;
    }

    std::string stamp;
    pollfd waiting{.fd = stamps, .events = POLLIN, .revents = 0};
    while (stamp.find('\n') == std::string::npos && Clock::now() - started < framePatience) {
        if (::poll(&waiting, 1, 100) > 0 && (waiting.revents & POLLIN)) {
            char buffer[64];
            const auto got = ::read(stamps, buffer, sizeof buffer);
            if (got > 0) {
                stamp.append(buffer, static_cast<size_t>(got));
            }
        } else if (waiting.revents & POLLHUP) {
            // No writer left; wait for the next without spinning.
            std::this_thread::sleep_for(1ms);
        }
        if (stamp.empty() && exited(pid)) {
            ::close(stamps);
            QFile output(logPath);
            output.open(QIODevice::ReadOnly);
            failure = QStringLiteral("%1 ended before its first frame:\n%2")
                          .arg(QLatin1String(program.name), QString::fromUtf8(output.readAll()));
            return std::nullopt;
        }
    }
    ::close(stamps);
    if (stamp.find('\n') == std::string::npos) {
        end(pid);
        failure = QStringLiteral("%1 painted no first frame").arg(QLatin1String(program.name));
        return std::nullopt;
    }
    const auto painted = Clock::time_point(std::chrono::nanoseconds(std::stoll(stamp)));
    Start result;
    result.processorMs = processorMsOf(pid);
    result.frameMs = std::chrono::duration<double, std::milli>(painted - started).count();

    std::this_thread::sleep_for(settleFirst);
    auto rollup = rollupOf(pid);
    for (auto waited = 0ms; waited < settleLongest; waited += settleStep) {
        std::this_thread::sleep_for(settleStep);
        auto next = rollupOf(pid);
        const bool still = std::abs(fieldKiB(next, "Rss") - fieldKiB(rollup, "Rss")) <= stillKiB;
        rollup = std::move(next);
        if (still) {
            break;
        }
    }
    end(pid);
    if (rollup.isEmpty()) {
        failure = QStringLiteral("%1 ended before it settled").arg(QLatin1String(program.name));
        return std::nullopt;
    }
    result.residentMiB = static_cast<double>(fieldKiB(rollup, "Rss")) / 1024;
    result.anonymousMiB = static_cast<double>(fieldKiB(rollup, "Anonymous")) / 1024;
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    Program bare{"bare window", QUORVANE_BARE_WINDOW, {}, {}, {}, {}, {}};
    Program text{"text window", QUORVANE_TEXT_WINDOW, {}, {}, {}, {}, {}};
    Program configurator{
        "configurator", argc > 2 ? argv[2] : QUORVANE_CONFIGURATOR, {"--mock"}, {}, {}, {}, {}};
    const ClosedPort proxy;
    if (proxy.port() == 0 || !bare.home.isValid() || !text.home.isValid() || !configurator.home.isValid()) {
        std::fprintf(stderr, "startup_bench: cannot prepare the temporary home or the closed port\n");
        return 1;
    }
    std::printf("platform %s, %d rounds (after one unmeasured round of each)\n",
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"))), rounds);
    std::vector<double> frameRatios;
    std::vector<double> processorRatios;
    for (int round = 0; round <= rounds; ++round) {
        auto order = std::array{&bare, &configurator, &text};
        std::rotate(order.begin(), order.begin() + round % 3, order.end());
        if (round % 2) {
            std::reverse(order.begin(), order.end());
        }
        for (auto* program : order) {
            QString failure;
            const auto start = startOnce(*program, proxy.port(), failure);
            if (!start) {
                std::fprintf(stderr, "startup_bench: %s\n", qPrintable(failure));
                return 1;
            }
            if (round == 0) {
                continue;
            }
            program->frameMs.push_back(start->frameMs);
            program->processorMs.push_back(start->processorMs);
            program->residentMiB.push_back(start->residentMiB);
            program->anonymousMiB.push_back(start->anonymousMiB);
            std::printf("round %2d  %-12s first frame %7.1f ms (processor %6.1f ms)   resident %6.1f MiB "
                        "(anonymous %5.1f MiB)\n",
                        round, program->name, start->frameMs, start->processorMs, start->residentMiB,
                        start->anonymousMiB);
            std::fflush(stdout);
        }
        if (round > 0) {
            frameRatios.push_back(configurator.frameMs.back() / bare.frameMs.back());
            processorRatios.push_back(configurator.processorMs.back() / bare.processorMs.back());
        }
    }
    std::printf("\nmedians over %d rounds\n", rounds);
    for (const auto* program : {&bare, &text, &configurator}) {
        std::printf("  %-12s first frame %7.1f ms (processor %6.1f ms)   resident %6.1f MiB (anonymous %5.1f "
                    "MiB)\n",
                    program->name, median(program->frameMs), median(program->processorMs),
                    median(program->residentMiB), median(program->anonymousMiB));
    }
    const double frameRatio = median(configurator.frameMs) / median(bare.frameMs);
    const double memoryRatio = median(configurator.residentMiB) / median(bare.residentMiB);
    std::printf("first frame: %.2fx the bare window (goal at most %.1fx: %s)\n", frameRatio, frameGoal,
                frameRatio <= frameGoal ? "met" : "NOT met");
    std::printf("resident set: %.2fx the bare window (goal at most %.1fx: %s)\n", memoryRatio, memoryGoal,
                memoryRatio <= memoryGoal ? "met" : "NOT met");
    std::printf("  first frame, median of the rounds' own ratios: %.2fx; processor time to it: %.2fx "
                "(rounds' own: %.2fx)\n",
                median(frameRatios), median(configurator.processorMs) / median(bare.processorMs),
                median(processorRatios));
    const double textMemoryRatio = median(text.residentMiB) / median(bare.residentMiB);
    std::printf("the text window: resident set %.2fx the bare window, first frame %.2fx; the configurator "
                "against it: resident set %.2fx, first frame %.2fx\n",
                textMemoryRatio, median(text.frameMs) / median(bare.frameMs),
                median(configurator.residentMiB) / median(text.residentMiB),
                median(configurator.frameMs) / median(text.frameMs));
    return 0;
}
