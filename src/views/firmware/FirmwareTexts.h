#pragma once

#include "firmware/FirmwareStatus.h"
#include "store/FirmwareUpdateProgress.h"

#include <QLocale>
#include <QString>

namespace quorvane {

class MessageCatalogue;

// The texts of the firmware card and the update overlay, in the language whose catalogue is
// installed (Messages.h).

// "v1.0.1 (security 1, 189 KiB)" for a present slot, its size in KiB rounded to a whole number and
// written in `numberLocale`; "none — <problem>" for an empty slot with a problem; else "none".
QString describeSlot(const FirmwareSlot& slot, const QLocale& numberLocale);
QString describeSlot(const FirmwareSlot& slot, const MessageCatalogue& catalogue);

// Why the built-in image is not installed, as the card fills it into its sentences.
QString blockerText(const UpdateReason& reason);

// The overlay's sentence for what the indicator is doing in `phase`.
QString phaseText(UpdatePhase phase);

// The overlay's heading: the version when there is one, else the form without it.
QString updatingFirmwareHeading(const QString& version);

} // namespace quorvane
