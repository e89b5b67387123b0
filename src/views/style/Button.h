#pragma once

#include <QPushButton>
#include <QString>

namespace quorvane {

// A push button in one of the three looks of the style sheet ("btn btn-default", "btn-primary",
// "btn-danger"). A disabled button shows the not-allowed pointer. It never acts as a dialog's
// default button, so Enter in a field next to it does not press it.
class Button : public QPushButton {
    Q_OBJECT

public:
    enum class Variant { Default, Primary, Danger };

    explicit Button(const QString& label, Variant variant = Variant::Default, QWidget* parent = nullptr);

    Variant variant() const { return variant_; }
    void setVariant(Variant variant);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updatePointer();

    Variant variant_;
};

} // namespace quorvane
