#pragma once

#include <QString>

#include <optional>

namespace quorvane {

// The last automatic firmware update that failed: the image version it was installing and why.
struct FirmwareUpdateFailure {
    QString version;
    // Without trailing whitespace or a final full stop; the card adds its own.
    QString reason;
    // The version the indicator came back with from the restart when it kept its previous firmware
    // (the new image did not take); none for a failure before or during the restart.
    std::optional<QString> keptVersion;

    friend bool operator==(const FirmwareUpdateFailure&, const FirmwareUpdateFailure&) = default;
};

// `text` without its trailing whitespace and without one full stop directly before it.
QString failureReason(const QString& text);

} // namespace quorvane
