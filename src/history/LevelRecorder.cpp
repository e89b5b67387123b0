#include "LevelRecorder.h"

#include "store/DeviceStore.h"

#include <algorithm>

namespace quorvane {

LevelRecorder::LevelRecorder(DeviceStore& store, std::chrono::milliseconds poll, Clock now, QObject* parent)
    : QObject(parent)
    , store_(&store)
    , poll_(poll)
    , now_(std::move(now))
    , history_(LevelHistory::capacityFor(poll)) {
    connect(&store, &DeviceStore::levelPolled, this, &LevelRecorder::take);
    connect(&store, &DeviceStore::changed, this, &LevelRecorder::follow);
}

void LevelRecorder::reset() {
    history_.reset();
    Q_EMIT recorded();
}

void LevelRecorder::take(std::optional<double> dba) {
    if (!dba || !store_ || !store_->draft()) {
        history_.noteGap();
        Q_EMIT recorded();
        return;
    }
    const auto at = now_();
    // Polls skipped while the store was busy (a save, an update) leave a gap too; a poll merely
    // late on a loaded computer does not.
    if (lastReading_.isValid() && lastReading_.msecsTo(at) > std::max<qint64>(3 * poll_.count(), 3000)) {
        history_.noteGap();
    }
    lastReading_ = at;
    history_.add(levelSample(at, *dba, *store_->draft()));
    Q_EMIT recorded();
}

void LevelRecorder::follow() {
    const bool connected = store_ && store_->state() == ConnectionState::Connected;
    if (connected == connected_) {
        return;
    }
    connected_ = connected;
    if (connected) {
        // A new lesson, or another indicator: the figures start afresh.
        history_.reset();
    } else {
        history_.noteGap();
    }
    Q_EMIT recorded();
}

} // namespace quorvane
