/*
 * Runs the simulator as a child process and gathers its two output streams as they arrive. A
 * preset setting goes into the settings file before start, which passes that same file and the
 * link path to the program. Output grows only while the process's signals are being handled, so a
 * test has to run the event loop or wait on the process before it looks at isServing.
 */
#include "SimulatorProcess.h"

#include <QFile>
#include <QSettings>

#include <csignal>

#include <sys/prctl.h>

namespace quorvane::testing {

SimulatorProcess::SimulatorProcess() {
    QObject::connect(&process, &QProcess::readyReadStandardOutput,
                     [this] { output += process.readAllStandardOutput(); });
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [this] { notes += process.readAllStandardError(); });
    // Gone with the test even when the test crashes, so that no terminal is left served.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

SimulatorProcess::~SimulatorProcess() {
    // Asks politely first and kills only after ten seconds without an exit.
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(patience)) {
            process.kill();
            process.waitForFinished(patience);
        }
    }
}

void SimulatorProcess::start() {
    start({QStringLiteral("--link"), linkPath(), QStringLiteral("--settings"), settingsPath()});
}

void SimulatorProcess::start(const QStringList& arguments) {
    const auto program = qEnvironmentVariable("QUORVANE_SIM");
    if (program.isEmpty()) {
        qFatal("QUORVANE_SIM names no program: run the test through ctest");
    }
    process.start(program, arguments);
}

void SimulatorProcess::presetSetting(const QString& key, const QString& value) {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(key, value);
    // Puts the value on disk now, for the other process to read.
    settings.sync();
}

QByteArray SimulatorProcess::readyLine() const {
    return "ready " + QFile::encodeName(linkPath()) + '\n';
}

} // namespace quorvane::testing
