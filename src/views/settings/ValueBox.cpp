/*
 * Shows a number and an optional unit in two labels that also hold the state: value() and unit()
 * read them back, and a hidden unit label means there is no unit. Changes to the number, the unit
 * or the setting name end in name(), which rebuilds the accessible name from all three.
 */
#include "ValueBox.h"

#include "views/i18n/Messages.h"
#include "views/style/Style.h"
#include "views/style/ViewHelpers.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvane {

ValueBox::ValueBox(QWidget* parent)
    : QWidget(parent)
    , number_(new QLabel(this))
    , unit_(new QLabel(this)) {
    setStyleClass(this, QStringLiteral("value-box"));
    setStyleClass(number_, QStringLiteral("value-box-number"));
    setStyleClass(unit_, QStringLiteral("value-box-unit"));
    number_->setObjectName(QStringLiteral("valueBoxNumber"));
    unit_->setObjectName(QStringLiteral("valueBoxUnit"));
    number_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    number_->setMinimumWidth(metrics::valueBoxMinWidth);
    number_->setTextFormat(Qt::PlainText);
    unit_->setTextFormat(Qt::PlainText);
    unit_->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::valueBoxUnitGap);
    layout->addWidget(number_);
    layout->addWidget(unit_);
}

QString ValueBox::value() const {
    return number_->text();
}

void ValueBox::setValue(const QString& value) {
    number_->setText(value);
    name();
}

void ValueBox::setSettingName(const QString& name) {
    settingName_ = name;
    // The parameter hides the method of the same name, hence the explicit this.
    this->name();
}

void ValueBox::name() {
    const auto value = unit_->isHidden() ? number_->text() : number_->text() + u' ' + unit_->text();
    setAccessibleName(settingName_.isEmpty()
                          ? value
                          : message("settingValue", {{u"setting", settingName_}, {u"value", value}}));
}

std::optional<QString> ValueBox::unit() const {
    // isHidden tells whether the label was hidden explicitly; isVisible would also be false while
    // the window is not yet shown, and the unit would seem missing.
    return unit_->isHidden() ? std::nullopt : std::optional(unit_->text());
}

void ValueBox::setUnit(const std::optional<QString>& unit) {
    unit_->setText(unit.value_or(QString()));
    unit_->setVisible(unit.has_value());
    // The number is unchanged; this refreshes the accessible name, after the unit's visibility is
    // settled because name() tests it.
    setValue(number_->text());
}

} // namespace quorvane
