#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvane::testing {

// quorvane-sim (its path in the environment variable QUORVANE_SIM) serving on a link and a
// settings file of its own in a temporary folder, with what it prints collected.
class SimulatorProcess {
public:
    static constexpr int patience = 10000; // ms

    SimulatorProcess();
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // With `--link` and `--settings` in the temporary folder.
    void start();
    void start(const QStringList& arguments);
    // Writes a key of the simulated indicator's store before the simulator starts.
    void presetSetting(const QString& key, const QString& value);

    QString linkPath() const { return dir_.filePath(QStringLiteral("link")); }
    QString settingsPath() const { return dir_.filePath(QStringLiteral("sim.ini")); }
    // The line the simulator prints once it serves.
    QByteArray readyLine() const;
    bool isServing() const { return output == readyLine(); }

    QProcess process;
    QByteArray output; // standard output so far
    QByteArray notes;  // standard error so far

private:
    QTemporaryDir dir_;
};

} // namespace quorvane::testing
