#pragma once

#include "device/DeviceModel.h"
#include "views/style/ThemePalette.h"

#include <QWidget>

class QLabel;

namespace quorvane {

class BatteryOutline;

// The battery of the connected indicator: an outline whose fill is as wide as the percentage, and
// the percentage beside it. Its classes ("battery battery-bad|warn|good", plus "battery-charging")
// follow the record; its tooltip lists the details in the active language.
class BatteryGauge : public QWidget {
    Q_OBJECT

public:
    explicit BatteryGauge(QWidget* parent = nullptr);

    void setStatus(const BatteryStatus& status);
    const BatteryStatus& status() const { return status_; }
    void setColours(const ThemePalette& colours);

    // The record's percent (0 when absent), bounded to 0..100.
    static double boundedPercent(const BatteryStatus& status);
    // "battery-bad" below 15, "battery-warn" below 40, else "battery-good".
    static QString levelClass(double percent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    BatteryStatus status_;
    ThemePalette colours_;
    BatteryOutline* outline_;
    QLabel* percentText_;
};

} // namespace quorvane
