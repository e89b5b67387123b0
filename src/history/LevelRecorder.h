#pragma once

#include "LevelHistory.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvane {

class DeviceStore;

// Keeps the history of the store's level readings: each poll adds a reading in the zone the draft's
// thresholds give it, or a gap when the level was not ready or the poll missed; connecting starts
// the figures afresh and losing the link leaves a gap. It lives beside the store, so the history
// survives a theme or language change of the window.
class LevelRecorder : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // The store must outlive the recorder; `poll` is the store's level poll, which sizes the ring.
    LevelRecorder(DeviceStore& store, std::chrono::milliseconds poll,
                  Clock now = &QDateTime::currentDateTimeUtc, QObject* parent = nullptr);

    const LevelHistory& history() const { return history_; }
    QDateTime now() const { return now_(); }
    // Starts the figures and the graph afresh.
    void reset();

Q_SIGNALS:
    // A reading or a gap went in, or the history started afresh.
    void recorded();

private:
    void take(std::optional<double> dba);
    void follow();

    QPointer<DeviceStore> store_;
    std::chrono::milliseconds poll_;
    Clock now_;
    // When the last reading came: a reading much later than the next poll follows a gap.
    QDateTime lastReading_;
    LevelHistory history_;
    bool connected_ = false;
};

} // namespace quorvane
