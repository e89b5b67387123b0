#pragma once

#include <QPalette>
#include <QSize>
#include <QSizePolicy>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvane {

// A label for text that changes all the time, such as a live reading or running figures. A QLabel
// has the whole window laid out again with every new text; this one holds the label and passes
// that on only when the space the text needs has changed, so a new reading repaints the label alone.
class SteadyLabel : public QWidget {
    Q_OBJECT

public:
    explicit SteadyLabel(QWidget* parent = nullptr);

    // For its look: style class, alignment, wrapping, object name. The label takes this one's font.
    QLabel& label() const { return *label_; }
    QString text() const;
    void setText(const QString& text);
    // Fills the label's place with this colour of the palette, the surface it lies on, so that a
    // new text redraws the label alone and not everything behind it.
    void setSurface(QPalette::ColorRole surface);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the surrounding layout reads from the label (of a wrapped one, its height alone).
    struct Needs {
        QSize hint;
        QSize minimum;
        QSizePolicy policy;
        int height = -1;
        bool operator==(const Needs&) const = default;
    };
    Needs measure() const;

    // First, since the label made below already sends this events.
    std::optional<QPalette::ColorRole> surface_;
    QLabel* label_;
    Needs needs_;
};

} // namespace quorvane
