#pragma once

#include <QFrame>
#include <QString>

#include <chrono>
#include <optional>

class QLineEdit;

namespace quorvane {

class ColourWell;

// A colour well and its hexadecimal box side by side, for one colour of the settings. The box
// takes an optional "#" and up to six hexadecimal digits, so a colour may be incomplete while it
// is typed; the field is then marked invalid and its well shows black.
class ColourField : public QFrame {
    Q_OBJECT

public:
    static constexpr int boxWidth = 92;
    static constexpr int wellGap = 6;

    explicit ColourField(std::chrono::milliseconds flashPhase = std::chrono::milliseconds(350),
                         QWidget* parent = nullptr);

    QString colour() const { return colour_; }
    // Shows `colour` as given; the box keeps the cursor where the user left it.
    void setColour(const QString& colour);
    bool isInvalid() const { return invalid_; }
    // Which colour this is, for assistive tools ("Orange colour"): the well's name, with the colour
    // as its description, and the box's name ("Orange colour, hexadecimal").
    void setColourName(const QString& name);
    // The well blinks like the flashing dome.
    void setBlinking(bool blinking);

    ColourWell* well() const { return well_; }
    QLineEdit* box() const { return box_; }

Q_SIGNALS:
    // An accepted edit or a colour picked in the well: "#" and up to six upper-case digits.
    void colourEdited(const QString& colour);

private:
    void takeEdit(const QString& text);
    void markInvalid(bool invalid);

    ColourWell* well_;
    QLineEdit* box_;
    QString colour_;
    bool invalid_ = false;
    // What the field held when the well's picker began to show its colours here.
    std::optional<QString> colourBeforePicker_;
};

} // namespace quorvane
