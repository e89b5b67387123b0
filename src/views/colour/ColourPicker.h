#pragma once

#include "HsvColour.h"

#include <QString>
#include <QWidget>

class QLineEdit;

namespace quorvane {

class ColourPickerField;
class ColourPickerHueSlider;
class ColourPickerSwatch;

// A colour picker 220 pixels wide: the saturation and value field, the hue slider, then a swatch and
// the hexadecimal box. Every pick in the field or on the slider, and every complete colour typed in
// the box, is passed on through `colourPicked` as "#RRGGBB" in upper case. The box takes "#" and up
// to six hexadecimal digits (upper-cased, "#" added); other edits are refused, an incomplete colour
// is shown but not passed on, and leaving the box with one shows the picker's colour again.
class ColourPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int pickerWidth = 220;

    explicit ColourPicker(const QString& colour = QStringLiteral("#FFFFFF"), QWidget* parent = nullptr);

    HsvColour hsv() const { return hsv_; }
    // The colour last passed on or taken, in upper case.
    const QString& lastColour() const { return lastColour_; }
    QString boxText() const;
    // A colour from outside: taken (without passing it on) when it is complete and differs, in upper
    // case, from the last colour.
    void setColour(const QString& colour);

    ColourPickerField* field() const { return field_; }
    ColourPickerHueSlider* hueSlider() const { return hueSlider_; }
    ColourPickerSwatch* swatch() const { return swatch_; }
    QLineEdit* hexBox() const { return hexBox_; }

Q_SIGNALS:
    void colourPicked(const QString& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void nameParts();
    void showColour();
    void showInBox(const QString& text);
    void passOn();
    void editBox(const QString& edited);

    HsvColour hsv_;
    QString lastColour_;
    // What the box shows; a refused edit puts it back.
    QString shownText_;
    ColourPickerField* field_;
    ColourPickerHueSlider* hueSlider_;
    ColourPickerSwatch* swatch_;
    QLineEdit* hexBox_;
};

} // namespace quorvane
