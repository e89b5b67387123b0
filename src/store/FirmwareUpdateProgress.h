#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvane {

enum class UpdatePhase { Uploading, Installing, Reconnecting, Confirming, Done };

// "uploading", "installing", "reconnecting", "confirming" or "done".
QString updatePhaseName(UpdatePhase phase);

// Where a firmware update stands. `done` and `total` count payload bytes while uploading and
// installing, and are 0 in the later phases.
struct FirmwareUpdateProgress {
    UpdatePhase phase = UpdatePhase::Uploading;
    qint64 done = 0;
    qint64 total = 0;

    friend bool operator==(const FirmwareUpdateProgress&, const FirmwareUpdateProgress&) = default;
};

} // namespace quorvane
