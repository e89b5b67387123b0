/*
 * Maps a decimal value onto an integer slider that counts steps, and back again. Setters store
 * what they are given, then run placeSlider and showValue as needed, so the slider's position, the
 * value box and the accessible description follow from the value, range, step, unit and readout. A
 * move of the slider runs the other way: its position becomes a value on the step grid, which is
 * shown and then emitted. The placing_ flag keeps the two directions apart.
 */
#include "SliderField.h"

#include "ValueBox.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/i18n/Messages.h"
#include "views/style/Style.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

SliderField::SliderField(QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(this))
    , dirtyMark_(new QLabel(QStringLiteral(" •"), this))
    , valueBox_(new ValueBox(this))
    , slider_(new QSlider(Qt::Horizontal, this))
    , hint_(new QLabel(this)) {
    setStyleClass(this, QStringLiteral("field"));
    setStyleClass(label_, QStringLiteral("field-label"));
    setStyleClass(dirtyMark_, QStringLiteral("dirty-mark"));
    setStyleClass(hint_, QStringLiteral("field-hint"));
    // Plain text keeps QLabel from detecting HTML in a label or hint and rendering it as markup.
    label_->setTextFormat(Qt::PlainText);
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    label_->setBuddy(slider_);
    dirtyMark_->setAccessibleName(QString());
    dirtyMark_->hide();
    hint_->hide();
    slider_->setFocusPolicy(Qt::StrongFocus);
    slider_->setObjectName(QStringLiteral("slider"));

    auto* labelLine = new QHBoxLayout;
    labelLine->setContentsMargins(0, 0, 0, 0);
    labelLine->setSpacing(0);
    labelLine->addWidget(label_);
    labelLine->addWidget(dirtyMark_);
    labelLine->addStretch(1);
    labelLine->addWidget(valueBox_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, metrics::sliderFieldBelow);
    layout->setSpacing(metrics::sliderBelowLabel);
    layout->addLayout(labelLine);
    layout->addWidget(slider_);
    layout->addWidget(hint_);

    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        // placeSlider makes the slider emit this signal too. Without the guard, setValue(2.4) with
        // minimum 0 and step 1 would put the slider at 2 and then overwrite value_ with 2.
        if (placing_) {
            return;
        }
        value_ = valueAt(position);
        showValue();
        // Emitted last, so a slot that reads value() or calls a setter finds the new value already
        // stored and shown.
        Q_EMIT valueChanged(value_);
    });
    placeSlider();
    showValue();
}

QString SliderField::label() const {
    return label_->text();
}

void SliderField::setLabel(const QString& label) {
    label_->setText(label);
    nameForTools();
}

// The slider says its setting and unit, the value box its setting and value.
void SliderField::nameForTools() {
    const auto label = label_->text();
    const auto unit = valueBox_->unit();
    slider_->setAccessibleName(unit ? message("settingWithUnit", {{u"setting", label}, {u"unit", *unit}})
                                    : label);
    valueBox_->setSettingName(label);
}

void SliderField::setValue(double value) {
    // Stored as given, not clamped or rounded: 120 in a range of 0 to 100 stays 120 in value(),
    // while the slider rests at its end.
    value_ = value;
    placeSlider();
    showValue();
}

void SliderField::setRange(double minimum, double maximum, double step) {
    minimum_ = minimum;
    maximum_ = maximum;
    // placeSlider divides by the step, so zero, negative, infinite and NaN steps all become 1.
    step_ = step > 0 && std::isfinite(step) ? step : 1;
    placeSlider();
    showValue();
}

void SliderField::setUnit(const std::optional<QString>& unit) {
    valueBox_->setUnit(unit);
    // Must follow the box's setUnit, because nameForTools reads the unit back from the box.
    nameForTools();
    showValue();
}

void SliderField::setReadout(const std::optional<QString>& readout) {
    readout_ = readout;
    showValue();
}

void SliderField::setHint(const std::optional<QString>& hint) {
    hint_->setText(hint.value_or(QString()));
    // Only an absent hint hides the line; an empty string still counts as a hint.
    hint_->setVisible(hint.has_value());
}

void SliderField::setSliderToolTip(const QString& toolTip) {
    slider_->setToolTip(toolTip);
}

void SliderField::setDirty(bool dirty) {
    dirty_ = dirty;
    dirtyMark_->setVisible(dirty);
    setStyleClass(this, dirty ? QStringLiteral("field field-dirty") : QStringLiteral("field"));
}

void SliderField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        showValue();
    }
}

void SliderField::placeSlider() {
    // The slider counts steps from the minimum; the value itself may lie between two of them.
    const auto steps = std::max(0.0, std::round((maximum_ - minimum_) / step_));
    // From 0.5 to 2 in steps of 0.5 there are 3 steps; a value of 1.2 lies 1.4 steps up and goes
    // to position 1.
    const auto position = std::round(clamp((value_ - minimum_) / step_, 0, steps));
    placing_ = true;
    // The range comes before the position, since QSlider clamps a new position to the range it has
    // at that moment.
    slider_->setRange(0, static_cast<int>(steps));
    slider_->setSingleStep(1);
    // A page is a tenth of the steps but at least one: 25 steps give 2, 5 steps give 1.
    slider_->setPageStep(std::max(1, static_cast<int>(steps / 10)));
    slider_->setValue(static_cast<int>(position));
    placing_ = false;
}

void SliderField::showValue() {
    // A readout replaces the formatted number only; the unit still follows it.
    const auto shown = readout_.value_or(formatNumber(locale(), value_, decimalsForStep(step_)));
    valueBox_->setValue(shown);
    // The slider counts steps; its description gives the value as the box shows it.
    const auto unit = valueBox_->unit();
    slider_->setAccessibleDescription(unit ? shown + u' ' + *unit : shown);
}

double SliderField::valueAt(int position) const {
    // Twelve significant digits drop the binary noise of the sum: 0.1 steps give 0.3, not
    // 0.30000000000000004.
    const auto exact = minimum_ + position * step_;
    return QString::number(exact, 'g', 12).toDouble();
}

} // namespace quorvane
