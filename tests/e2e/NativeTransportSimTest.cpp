#include "DeviceChannel.h"
#include "NativeSerialTransport.h"
#include "SerialBridge.h"
#include "TaskOutcome.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quorvane;
using quorvane::testing::outcomeOf;

namespace {

constexpr int patience = 10000; // ms

// quorvane-sim serving on a link and a settings file of its own.
class Simulator {
public:
    Simulator() {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { output += process_.readAllStandardOutput(); });
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { notes += process_.readAllStandardError(); });
        process_.start(qEnvironmentVariable("QUORVANE_SIM"),
                       {QStringLiteral("--link"), linkPath(), QStringLiteral("--settings"),
                        dir_.filePath(QStringLiteral("sim.ini"))});
    }
    ~Simulator() {
        process_.terminate();
        process_.waitForFinished(patience);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    QString linkPath() const { return dir_.filePath(QStringLiteral("link")); }
    QByteArray readyLine() const { return "ready " + QFile::encodeName(linkPath()) + '\n'; }

    QByteArray output;
    QByteArray notes;

private:
    QTemporaryDir dir_;
    QProcess process_;
};

} // namespace

// Runs `task` to its end and binds its value to `name`, failing the test if it failed.
#define AWAIT(name, task)                                                                                    \
    const auto name##Outcome = outcomeOf(task);                                                              \
    QTRY_VERIFY_WITH_TIMEOUT(name##Outcome->done, patience);                                                 \
    QVERIFY2(name##Outcome->succeeded(), name##Outcome->describe());                                         \
    const auto& name = *name##Outcome->value

// Runs `task` to its end, failing the test if it failed.
#define COMPLETE(task)                                                                                       \
    do {                                                                                                     \
        const auto outcome = outcomeOf(task);                                                                \
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);                                                   \
        QVERIFY2(outcome->succeeded(), outcome->describe());                                                 \
    } while (false)

class NativeTransportSimTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savedSettingComesBackAfterReopening() {
        Simulator simulator;
        QTRY_COMPARE_WITH_TIMEOUT(simulator.output, simulator.readyLine(), patience);

        SerialBridge bridge;
        NativeSerialTransport transport(bridge);
        int chosenBrightness = 0;
        {
            AWAIT(opened, transport.open(simulator.linkPath()));
            QCOMPARE(opened.path, simulator.linkPath());
            DeviceChannel channel(transport);
            COMPLETE(channel.sync());
            AWAIT(identity, channel.identify());
            QVERIFY(!identity.id.isEmpty());
            QVERIFY(!identity.fw.isEmpty());

            AWAIT(before, channel.config());
            chosenBrightness = before.config.brightness == 7 ? 9 : 7;
            QVERIFY(chosenBrightness <= before.limits.brightnessMax);
            COMPLETE(channel.setBrightness(chosenBrightness));
            COMPLETE(channel.save());
            channel.dispose();
            COMPLETE(transport.close());
        }
        // The next open must be a start-up of its own.
        QTRY_VERIFY_WITH_TIMEOUT(simulator.notes.contains("client disconnected"), patience);

        COMPLETE(transport.open(simulator.linkPath()));
        DeviceChannel channel(transport);
        COMPLETE(channel.sync());
        AWAIT(after, channel.config());
        QCOMPARE(after.config.brightness, chosenBrightness);
        channel.dispose();
        COMPLETE(transport.close());
    }
};

QTEST_GUILESS_MAIN(NativeTransportSimTest)
#include "NativeTransportSimTest.moc"
