/*
 * Puts the firmware status and the update decision into words and JSON. The decision itself comes
 * from decideUpdate(); the text functions only phrase it, while firmwareJson() asks for it itself
 * from the image and status it is given.
 */
#include "FirmwareText.h"

#include <QJsonValue>

namespace quorvane::cli {
namespace {

// An absent slot becomes null, so its version fields are not reported at all.
QJsonValue slotJson(const FirmwareSlot& slot) {
    if (!slot.present) {
        return QJsonValue::Null;
    }
    return QJsonObject{{QStringLiteral("version"), slot.version},
                       {QStringLiteral("securityVersion"), static_cast<qint64>(slot.securityVersion)}};
}

} // namespace

// Only the security case uses the two numbers of the reason: image version 2 against a minimum of
// 3 is reported as "2 is below the indicator's minimum 3". A code outside the enumeration gives an
// empty text.
QString updateReasonText(const UpdateReason& reason) {
    switch (reason.code) {
    case UpdateReasonCode::NoBundledImage:
        return QStringLiteral("no firmware image is built into this program");
    case UpdateReasonCode::PreUpdateFirmware:
        return QStringLiteral(
            "the indicator's firmware is older than the update system; it cannot be updated "
            "over USB");
    case UpdateReasonCode::NotBootloaderManaged:
        return QStringLiteral("the indicator's bootloader does not manage its firmware; it cannot be updated "
                              "over USB");
    case UpdateReasonCode::SecurityFloor:
        return QStringLiteral("refused: the image's security version %1 is below the indicator's minimum %2")
            .arg(reason.imageVersion)
            .arg(reason.deviceMinimum);
    }
    return {};
}

// Unavailable and Refused share the path below the switch, where the reason supplies the words. A
// decision without a reason gives an empty text.
QString updateDecisionText(const UpdateDecision& decision, const std::optional<FirmwareImage>& image) {
    switch (decision.kind) {
    case UpdateKind::Update:
        return QStringLiteral("update available: ") + (image ? image->version : QString());
    case UpdateKind::Current:
        return QStringLiteral("up to date");
    case UpdateKind::Unavailable:
    case UpdateKind::Refused:
        break;
    }
    return decision.reason ? updateReasonText(*decision.reason) : QString();
}

QJsonObject firmwareJson(const std::optional<FirmwareStatus>& status,
                         const std::optional<FirmwareImage>& image) {
    const auto decision = decideUpdate(image, status);
    QJsonObject object{
        {QStringLiteral("builtIn"), image ? QJsonValue(image->version) : QJsonValue::Null},
        {QStringLiteral("decision"), updateKindName(decision.kind)},
        {QStringLiteral("reason"),
         decision.reason ? QJsonValue(updateReasonCodeName(decision.reason->code)) : QJsonValue::Null},
    };
    // Without a status these keys are left out rather than set to null. The three keys above are
    // present either way, so a script can read the decision without testing for a status first.
    if (status) {
        object.insert(QStringLiteral("running"), slotJson(status->running));
        object.insert(QStringLiteral("golden"), slotJson(status->golden));
        object.insert(QStringLiteral("staged"), slotJson(status->staged));
        object.insert(QStringLiteral("state"), trialStateName(status->state));
        object.insert(QStringLiteral("minSecurityVersion"), static_cast<qint64>(status->minSecurityVersion));
        object.insert(QStringLiteral("bootloader"), status->bootloader);
    }
    return object;
}

} // namespace quorvane::cli
