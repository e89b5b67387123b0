#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvane {

// A section of the main column: a head with the title (upper case, muted), an optional subtitle
// under it and optional actions at the right, then the body, which the card's owner fills
// through bodyLayout().
class Card : public QFrame {
    Q_OBJECT

public:
    explicit Card(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    std::optional<QString> subtitle() const;
    void setSubtitle(const std::optional<QString>& subtitle);
    // Places `action` at the right of the head, after those added before; the card takes it.
    void addHeadAction(QWidget* action);
    QWidget* body() const { return body_; }

    // The control that takes the keyboard when the one that held it in this card went away (a
    // button row hidden, a button disabled, the update overlay gone); none by default, and never a
    // danger button.
    virtual QWidget* mainAction() const { return nullptr; }
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }

private:
    QString title_;
    QLabel* titleLabel_;
    QLabel* subtitle_;
    QHBoxLayout* actions_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
};

} // namespace quorvane
