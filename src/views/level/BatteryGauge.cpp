/*
 * Turns a battery record into a fill level, a percentage label, a tooltip and style classes. A
 * changed record, or a change of language or locale, runs refresh(), which derives everything from
 * status_ and ends by handing the outline its colours. setColours() can also be called alone, and
 * keeps the palette so that later refreshes can choose from it.
 */
#include "BatteryGauge.h"

#include "BatteryOutline.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/i18n/Messages.h"
#include "views/style/Style.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

namespace quorvane {

namespace {

constexpr double badBelow = 15;
constexpr double warnBelow = 40;

} // namespace

BatteryGauge::BatteryGauge(QWidget* parent)
    : QWidget(parent)
    , outline_(new BatteryOutline(this))
    , percentText_(new QLabel(this)) {
    setObjectName(QStringLiteral("batteryGauge"));
    percentText_->setObjectName(QStringLiteral("batteryPercent"));
    percentText_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::batteryTextGap);
    layout->addWidget(outline_, 0, Qt::AlignVCenter);
    layout->addWidget(percentText_, 0, Qt::AlignVCenter);
    // The palette has to be in place before refresh(), which passes colours_ back to setColours().
    setColours(ThemePalette::forTheme(u"dark"));
    refresh();
}

double BatteryGauge::boundedPercent(const BatteryStatus& status) {
    // An absent percent counts as 0, so such a record shows an empty battery in the battery-bad
    // style.
    return clamp(status.percent.value_or(0), 0, 100);
}

// 14.9 gives battery-bad, 15 gives battery-warn and 40 gives battery-good. The style classes and
// the fill colour both come from here, so they change at the same bounds.
QString BatteryGauge::levelClass(double percent) {
    if (percent < badBelow) {
        return QStringLiteral("battery-bad");
    }
    if (percent < warnBelow) {
        return QStringLiteral("battery-warn");
    }
    return QStringLiteral("battery-good");
}

void BatteryGauge::setStatus(const BatteryStatus& status) {
    if (status == status_) {
        return;
    }
    status_ = status;
    refresh();
}

void BatteryGauge::setColours(const ThemePalette& colours) {
    const auto level = levelClass(boundedPercent(status_));
    const auto fill = level == u"battery-bad"    ? colours.bad
                      : level == u"battery-warn" ? colours.warning
                                                 : colours.accent;
    outline_->setColours(colours.muted, fill);
    colours_ = colours;
}

void BatteryGauge::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        refresh();
    }
}

void BatteryGauge::refresh() {
    const double percent = boundedPercent(status_);
    // An unknown charging state is shown as not charging.
    const bool charging = status_.charging.value_or(false);
    const auto level = levelClass(percent);
    setStyleClass(this, QStringLiteral("battery ") + level +
                            (charging ? QStringLiteral(" battery-charging") : QString()));
    setStyleClass(percentText_, level == u"battery-bad" ? QStringLiteral("battery-percent small bad")
                                                        : QStringLiteral("battery-percent small muted"));

    const auto& numbers = locale();
    percentText_->setText(formatNumber(numbers, percent, 0) + u'%');
    QStringList details{formatNumber(numbers, percent, 0) + QStringLiteral(" %")};
    // Volts are listed only when the record has them, whereas an absent percentage is still
    // listed, as 0.
    if (status_.volts) {
        details << formatNumber(numbers, *status_.volts, 2) + QStringLiteral(" V");
    }
    if (charging) {
        details << message("charging");
    }
    const auto title = message("batteryTitle", {{u"details", details.join(QStringLiteral(" · "))}});
    setToolTip(title);
    // The outline says nothing to a screen reader; the title says it all.
    setAccessibleName(title);

    outline_->setLevel(percent);
    outline_->setCharging(charging);
    // The level may have crossed a bound, so the fill colour is chosen again from the kept
    // palette.
    setColours(colours_);
}

} // namespace quorvane
