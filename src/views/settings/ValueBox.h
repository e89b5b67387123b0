#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvane {

// A number in a box, right-aligned and at least 58 pixels wide, with an optional unit after it;
// dimmed while disabled.
class ValueBox : public QWidget {
    Q_OBJECT

public:
    explicit ValueBox(QWidget* parent = nullptr);

    QString value() const;
    void setValue(const QString& value);
    std::optional<QString> unit() const;
    void setUnit(const std::optional<QString>& unit);
    // The setting it shows, for assistive tools: "Brightness: 80 %".
    void setSettingName(const QString& name);

private:
    void name();

    QString settingName_;
    QLabel* number_;
    QLabel* unit_;
};

} // namespace quorvane
