#pragma once

#include "FirmwareImage.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// One place in the indicator's flash that can hold a firmware. `version`, `securityVersion` and
// `imageSize` mean something only when `present`; `problem` only when not.
struct FirmwareSlot {
    bool present = false;
    QString version = {};
    quint32 securityVersion = 0;
    quint32 imageSize = 0;
    std::optional<QString> problem = {};

    friend bool operator==(const FirmwareSlot&, const FirmwareSlot&) = default;
};

enum class TrialState { None, Trial, Confirmed };

// The indicator's firmware state as its "fw info" reply describes it; a field that no reply line
// set keeps its default.
struct FirmwareStatus {
    FirmwareSlot running = {};
    FirmwareSlot golden = {};
    FirmwareSlot staged = {};
    TrialState state = TrialState::None;
    quint32 trials = 0;
    quint32 maxTrials = 3;
    QString bootloader = QStringLiteral("0.0");
    quint32 minSecurityVersion = 0;
    bool developmentKey = false;
    bool managed = false;
    bool pending = false;
    quint32 chunkBytes = 1024;

    friend bool operator==(const FirmwareStatus&, const FirmwareStatus&) = default;
};

enum class UpdateKind { Unavailable, Refused, Current, Update };

enum class UpdateReasonCode { NoBundledImage, PreUpdateFirmware, NotBootloaderManaged, SecurityFloor };

// Why no update happens. The two numbers are set for `SecurityFloor` only: the indicator's
// minimum security version and the image's security version.
struct UpdateReason {
    UpdateReasonCode code = UpdateReasonCode::NoBundledImage;
    quint32 deviceMinimum = 0;
    quint32 imageVersion = 0;

    friend bool operator==(const UpdateReason&, const UpdateReason&) = default;
};

// The verdict on the built-in image; `reason` is present for `Unavailable` and `Refused` only.
struct UpdateDecision {
    UpdateKind kind = UpdateKind::Unavailable;
    std::optional<UpdateReason> reason = {};

    friend bool operator==(const UpdateDecision&, const UpdateDecision&) = default;
};

// The names the indicator's and the card's texts use: "none", "trial", "confirmed";
// "unavailable", "refused", "current", "update"; "no-bundled-image", "pre-update-firmware",
// "not-bootloader-managed", "security-floor".
QString trialStateName(TrialState state);
QString updateKindName(UpdateKind kind);
QString updateReasonCodeName(UpdateReasonCode code);

// None when no line of the reply is a slot, state or boot line.
std::optional<FirmwareStatus> parseFirmwareStatus(const QStringList& lines);

// True when a line of the reply is a well-formed boot line.
bool hasBootLine(const QStringList& lines);

// True when the reply reads as a whole "fw info" answer: it has a well-formed boot line and a
// well-formed running slot line, and no line that begins as a slot, state or boot line is damaged
// (malformed, or carrying control characters). The parser alone skips such lines, which would
// read a damaged running line as an empty slot.
bool isWholeFirmwareStatus(const QStringList& lines);

// The message of the first "fw error: <message>" line.
std::optional<QString> findFirmwareError(const QStringList& lines);

// Negative when `a` is older than `b`, 0 when equal, positive when newer.
int compareVersions(const QString& a, const QString& b);

UpdateDecision decideUpdate(const std::optional<FirmwareImage>& image,
                            const std::optional<FirmwareStatus>& status);

} // namespace quorvane
