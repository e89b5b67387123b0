#pragma once

#include <QWidget>

class QLabel;

namespace quorvane {

// The label cell of a level row: the level's name behind a 2-pixel bar at its left, which turns
// the warning colour while the row holds unsaved changes.
class LevelRowLabel : public QWidget {
    Q_OBJECT

public:
    static constexpr int barWidth = 2;
    static constexpr int textIndent = 8;
    // The bar runs the whole height of the cell, padding included.
    static constexpr int cellPadding = 9;

    explicit LevelRowLabel(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    bool isDirty() const { return dirty_; }
    void setDirty(bool dirty);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
    bool dirty_ = false;
};

} // namespace quorvane
