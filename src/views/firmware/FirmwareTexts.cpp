#include "FirmwareTexts.h"

#include "views/i18n/MessageCatalogue.h"
#include "views/i18n/Messages.h"

namespace quorvane {

namespace {

constexpr double bytesPerKiB = 1024;

} // namespace

QString describeSlot(const FirmwareSlot& slot, const QLocale& numberLocale) {
    if (slot.present) {
        return message("slotDescription",
                       {{u"version", slot.version},
                        {u"security", QString::number(slot.securityVersion)},
                        {u"size", formatNumber(numberLocale, slot.imageSize / bytesPerKiB, 0)}});
    }
    if (slot.problem) {
        return message("slotNoneBecause", {{u"problem", *slot.problem}});
    }
    return message("slotNone");
}

QString describeSlot(const FirmwareSlot& slot, const MessageCatalogue& catalogue) {
    return describeSlot(slot, catalogue.numberLocale());
}

QString blockerText(const UpdateReason& reason) {
    switch (reason.code) {
    case UpdateReasonCode::NoBundledImage:
        return message("blockerNoBundledImage");
    case UpdateReasonCode::PreUpdateFirmware:
        return message("blockerPreUpdateFirmware");
    case UpdateReasonCode::NotBootloaderManaged:
        return message("blockerNotBootloaderManaged");
    case UpdateReasonCode::SecurityFloor:
        return message("blockerSecurityFloor", {{u"deviceMinimum", QString::number(reason.deviceMinimum)},
                                                {u"imageVersion", QString::number(reason.imageVersion)}});
    }
    return {};
}

QString phaseText(UpdatePhase phase) {
    switch (phase) {
    case UpdatePhase::Uploading:
        return message("phaseUploading");
    case UpdatePhase::Installing:
        return message("phaseChecking");
    case UpdatePhase::Reconnecting:
        return message("phaseInstalling");
    case UpdatePhase::Confirming:
    case UpdatePhase::Done:
        // The overlay goes once the update is done; until then it keeps the last phase's text.
        return message("phaseFinishing");
    }
    return {};
}

QString updatingFirmwareHeading(const QString& version) {
    return version.isEmpty() ? message("updatingFirmwareWithoutVersion")
                             : message("updatingFirmware", {{u"version", version}});
}

} // namespace quorvane
