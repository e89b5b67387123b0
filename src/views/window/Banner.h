#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace quorvane {

// A full-width strip under the top bar: its text at the left and, when it can be dismissed, a
// borderless "×" at the right whose accessible name is the catalogue's dismiss.
class Banner : public QFrame {
    Q_OBJECT

public:
    enum class Kind { Warning, Error };

    Banner(Kind kind, bool dismissible, QWidget* parent = nullptr);

    // The text as plain text.
    QString text() const;
    // `code`, where it occurs in `text`, shows as code: monospaced, each character as typed (so
    // "--mock" keeps its two hyphens apart).
    void setText(const QString& text, const QString& code = {});
    // The "×", or null when the banner cannot be dismissed.
    QPushButton* closeButton() const { return close_; }
    // Places `action` after the text, before the "×"; the banner takes it and styles it as its
    // action.
    void addAction(QPushButton* action);

Q_SIGNALS:
    void dismissed();

protected:
    void changeEvent(QEvent* event) override;
    // Escape in a banner that can be dismissed dismisses it, as its "×" does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retranslate();

    QString plain_;
    QLabel* text_;
    QPushButton* close_ = nullptr;
};

} // namespace quorvane
