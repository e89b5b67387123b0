// Times the upload of the built-in firmware image to quorvane-sim over a pseudo-terminal, side by side
// in one run: through the configurator's own path (DeviceChannel and the firmware commands over
// NativeSerialTransport and SerialBridge) and through a bare blocking write/read loop making the
// same exchanges, writing each line whole. The ratio of the two (channel / whole-line loop) is the
// headline, printed first; its goal is at most 1.1. A third column, the bare loop writing in
// 64-byte pieces, is for comparison only and not the floor: pieces are a cost of the writer.
//
//     upload_bench [repetitions] [path to quorvane-sim]

#include "device/DeviceChannel.h"
#include "device/Error.h"
#include "firmware/BundledFirmware.h"
#include "firmware/FirmwareCommands.h"
#include "serial/NativeSerialTransport.h"
#include "serial/SerialBridge.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

using namespace quorvane;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto patience = 10s;
// The channel's upload may take at most this many times the whole-line loop's.
constexpr double goalRatio = 1.1;
// The piece size of the third column: a USB full-speed packet, which a writer might cut lines to.
constexpr qsizetype smallPieceBytes = 64;

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The times this process (every thread of it, not quorvane-sim) has waited for something so far.
// Less at the mercy of other load than the wall clock: each is a hand-over between threads or
// processes that an exchange needed.
long waitsSoFar() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// The processor time this process (every thread of it) has taken so far, in milliseconds.
double processorSoFar() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One timed upload: its wall time, how often this process waited meanwhile and the processor
// time it took.
struct Timing {
    double ms = 0;
    long waits = 0;
    double processorMs = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The command lines of one whole upload, as the firmware commands send them.
std::vector<QByteArray> uploadLines(const FirmwareImage& image) {
    std::vector<QByteArray> lines{"fw begin " + image.headerBase64.toLatin1()};
    for (const auto& chunk : chunkFirmware(image.payload, 1024)) {
        lines.push_back(QStringLiteral("fw data %1 %2").arg(chunk.base64, chunk.crcHex).toLatin1());
    }
    lines.push_back("fw end");
    return lines;
}

// quorvane-sim on a link and a settings file of its own, with what it notes on standard error.
class Simulator {
public:
    explicit Simulator(const QString& program) {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { output_ += process_.readAllStandardOutput(); });
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { notes_ += process_.readAllStandardError(); });
        process_.start(program, {QStringLiteral("--link"), linkPath(), QStringLiteral("--settings"),
                                 dir_.filePath(QStringLiteral("sim.ini"))});
    }
    ~Simulator() {
        process_.terminate();
        process_.waitForFinished(10000);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    QString linkPath() const { return dir_.filePath(QStringLiteral("link")); }
    bool serving() const { return output_.startsWith("ready "); }
    qsizetype departures() const { return notes_.count("client disconnected"); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QByteArray output_;
    QByteArray notes_;
};

QCoro::Task<bool> waitUntil(std::function<bool()> condition) {
    QDeadlineTimer deadline(patience);
    while (!condition()) {
        if (deadline.hasExpired()) {
            co_return false;
        }
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// A plain serial client: raw terminal, blocking writes, reads until the prompt.
class BareClient {
public:
    explicit BareClient(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY)) {
        if (fd_ >= 0) {
            termios settings{};
            ::tcgetattr(fd_, &settings);
            ::cfmakeraw(&settings);
            ::cfsetspeed(&settings, B115200);
            ::tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    ~BareClient() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Sends one line, in writes of at most `pieceBytes`, and reads until the reply ends with the
    // prompt; false on a failure.
    bool exchange(const QByteArray& line, qsizetype pieceBytes) {
        const QByteArray out = line + '\n';
        for (qsizetype sent = 0; sent < out.size();) {
            const auto piece = std::min(pieceBytes, out.size() - sent);
            const auto written = ::write(fd_, out.constData() + sent, static_cast<size_t>(piece));
            if (written <= 0) {
                return false;
            }
            sent += written;
        }
        QByteArray reply;
        char buffer[2048];
        while (!reply.endsWith("> ")) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(patience).count())) <= 0) {
                return false;
            }
            const auto got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                return false;
            }
            reply.append(buffer, got);
        }
        return !reply.contains("fw error");
    }

private:
    int fd_ = -1;
};

QCoro::Task<std::optional<Timing>> timeChannelUpload(SerialBridge& bridge, Simulator& simulator,
                                                     FirmwareImage image) {
    NativeSerialTransport transport(bridge);
    auto opened = transport.open(simulator.linkPath());
    co_await opened;
    auto channel = std::make_shared<DeviceChannel>(transport);
    co_await channel->sync();
    std::optional<Timing> elapsed;
    try {
        const long waitsBefore = waitsSoFar();
        const double processorBefore = processorSoFar();
        const auto start = Clock::now();
        auto upload = uploadFirmware(channel, image);
        co_await upload;
        elapsed = Timing{milliseconds(Clock::now() - start), waitsSoFar() - waitsBefore,
                         processorSoFar() - processorBefore};
    } catch (const Error& error) {
        std::fprintf(stderr, "channel upload failed: %s\n", error.what());
    }
    channel->dispose();
    co_await transport.close();
    co_return elapsed;
}

std::optional<Timing> timeBareUpload(const Simulator& simulator, const std::vector<QByteArray>& lines,
                                     qsizetype pieceBytes) {
    BareClient client(simulator.linkPath());
    if (!client.isOpen() || !client.exchange(QByteArray(), pieceBytes)) {
        std::fprintf(stderr, "bare client could not reach the simulator\n");
        return std::nullopt;
    }
    const long waitsBefore = waitsSoFar();
    const double processorBefore = processorSoFar();
    const auto start = Clock::now();
    for (const auto& line : lines) {
        if (!client.exchange(line, pieceBytes)) {
            std::fprintf(stderr, "bare upload failed at: %.40s\n", line.constData());
            return std::nullopt;
        }
    }
    return Timing{milliseconds(Clock::now() - start), waitsSoFar() - waitsBefore,
                  processorSoFar() - processorBefore};
}

QCoro::Task<int> run(int repetitions, QString simulatorProgram) {
    BundledFirmware bundled;
    const auto image = co_await bundled.load();
    if (!image) {
        std::fprintf(stderr, "the built-in image did not load\n");
        co_return 1;
    }
    const auto lines = uploadLines(*image);
    Simulator simulator(simulatorProgram);
    auto started = waitUntil([&] { return simulator.serving(); });
    if (!co_await started) {
        std::fprintf(stderr, "quorvane-sim did not start (%s)\n", qPrintable(simulatorProgram));
        co_return 1;
    }
    SerialBridge bridge;
    std::vector<double> channelTimes;
    std::vector<double> bareTimes;
    std::vector<double> bareInPiecesTimes;
    std::vector<double> channelWaits;
    std::vector<double> bareWaits;
    std::vector<double> channelProcessor;
    std::vector<double> bareProcessor;
    qsizetype departures = 0;
    const auto simulatorSawTheClientLeave = [&]() -> QCoro::Task<bool> {
        auto left = waitUntil([&] { return simulator.departures() > departures; });
        const bool seen = co_await left;
        departures = simulator.departures();
        co_return seen;
    };
    // Alternating, so that all three see the same machine load, and each round starting with
    // another of them, so that none always comes first after a client left. The next client
    // starts afresh only once the simulator saw the one before leave.
    for (int round = 0; round < repetitions; ++round) {
        std::optional<Timing> viaChannel;
        std::optional<Timing> viaBareLoop;
        std::optional<Timing> viaBareLoopInPieces;
        for (int turn = 0; turn < 3; ++turn) {
            switch ((round + turn) % 3) {
            case 0:
                viaChannel = co_await timeChannelUpload(bridge, simulator, *image);
                break;
            case 1:
                viaBareLoop = timeBareUpload(simulator, lines, std::numeric_limits<qsizetype>::max());
                break;
            default:
                viaBareLoopInPieces = timeBareUpload(simulator, lines, smallPieceBytes);
                break;
            }
            const bool timed = (round + turn) % 3 == 0   ? viaChannel.has_value()
                               : (round + turn) % 3 == 1 ? viaBareLoop.has_value()
                                                         : viaBareLoopInPieces.has_value();
            if (!timed || !co_await simulatorSawTheClientLeave()) {
                co_return 1;
            }
        }
        channelTimes.push_back(viaChannel->ms);
        bareTimes.push_back(viaBareLoop->ms);
        bareInPiecesTimes.push_back(viaBareLoopInPieces->ms);
        channelWaits.push_back(static_cast<double>(viaChannel->waits));
        bareWaits.push_back(static_cast<double>(viaBareLoop->waits));
        channelProcessor.push_back(viaChannel->processorMs);
        bareProcessor.push_back(viaBareLoop->processorMs);
        std::printf("round %d: channel %.1f ms, whole-line loop %.1f ms, loop in %lld-byte pieces %.1f ms\n",
                    round + 1, viaChannel->ms, viaBareLoop->ms, static_cast<long long>(smallPieceBytes),
                    viaBareLoopInPieces->ms);
    }
    const double channelMedian = median(channelTimes);
    const double bareMedian = median(bareTimes);
    const double bareInPiecesMedian = median(bareInPiecesTimes);
    const double channelBest = *std::min_element(channelTimes.begin(), channelTimes.end());
    const double bareBest = *std::min_element(bareTimes.begin(), bareTimes.end());
    const double ratio = channelMedian / bareMedian;
    std::printf("\nUPLOAD: channel / whole-line loop = %.2f (goal <= %.2f: %s)\n", ratio, goalRatio,
                ratio <= goalRatio ? "met" : "not met");
    std::printf("  medians: channel %.1f ms, whole-line loop %.1f ms; best rounds: %.1f / %.1f ms = %.2f\n",
                channelMedian, bareMedian, channelBest, bareBest, channelBest / bareBest);
    // Each round's two uploads ran moments apart, so their ratio leaves out the load that drifts
    // from round to round.
    std::vector<double> roundRatios;
    for (std::size_t round = 0; round < channelTimes.size(); ++round) {
        roundRatios.push_back(channelTimes[round] / bareTimes[round]);
    }
    std::printf("  median of the rounds' own ratios: %.2f\n", median(roundRatios));
    std::printf("  %zu exchanges per upload (fw begin, %zu x fw data, fw end), %d rounds\n", lines.size(),
                lines.size() - 2, repetitions);
    const auto exchanges = static_cast<double>(lines.size());
    std::printf("  waits of this process per exchange (median): channel %.2f, whole-line loop %.2f\n",
                median(channelWaits) / exchanges, median(bareWaits) / exchanges);
    std::printf("  processor time of this process per exchange (median): channel %.1f us, whole-line loop "
                "%.1f us\n",
                median(channelProcessor) * 1e3 / exchanges, median(bareProcessor) * 1e3 / exchanges);
    // Writing in small pieces costs a system call per piece and wakes the reader per piece: a
    // cost of the writer, so this loop is no floor to measure against.
    std::printf("  for comparison only, not the floor: the loop writing %lld-byte pieces, median %.1f ms "
                "(channel / it = %.2f)\n",
                static_cast<long long>(smallPieceBytes), bareInPiecesMedian,
                channelMedian / bareInPiecesMedian);
    co_return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 11;
    const QString simulatorProgram =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(QUORVANE_SIM_PROGRAM);
    int exitCode = 1;
    QTimer::singleShot(0, &app, [&] {
        [](int count, QString program, int* result) -> QCoro::Task<> {
            *result = co_await run(count, std::move(program));
            QCoreApplication::quit();
        }(repetitions, simulatorProgram, &exitCode);
    });
    app.exec();
    return exitCode;
}
