#pragma once

#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareStatus.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvane::cli {

// Why no update can happen, in one line.
QString updateReasonText(const UpdateReason& reason);
// "update available: 1.0.1", "up to date", or why no update can happen.
QString updateDecisionText(const UpdateDecision& decision, const std::optional<FirmwareImage>& image);
// The status and the verdict on `image` as `firmware status --json` prints them.
QJsonObject firmwareJson(const std::optional<FirmwareStatus>& status,
                         const std::optional<FirmwareImage>& image);

} // namespace quorvane::cli
