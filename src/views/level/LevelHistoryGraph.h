#pragma once

#include "LevelLine.h"
#include "device/DeviceModel.h"
#include "history/LevelHistory.h"

#include <QDateTime>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

namespace quorvane {

class LevelRecorder;

// The levels of the last few minutes over the four zone bands in the draft's colours: a line per
// stretch of readings, never drawn across a gap, the newest reading at the right edge. A reading
// adds to the line rather than drawing it again, so a graph full of an hour's readings costs
// hardly more a reading than an empty one; a threshold edit moves the bands at once. Hovering,
// or Left/Right/Home/End with the keyboard, picks a reading whose time and level show as a
// tooltip and as the accessible description; it stays picked while older readings scroll out.
class LevelHistoryGraph : public QWidget {
    Q_OBJECT

public:
    static constexpr int preferredHeight = 120;
    static constexpr double bandOpacity = 0.16;
    // Room at the right for the newest reading's dot.
    static constexpr int rightInset = 4;

    // The recorder must outlive the graph.
    explicit LevelHistoryGraph(const LevelRecorder& recorder, QWidget* parent = nullptr);

    std::chrono::minutes span() const { return span_; }
    void setSpan(std::chrono::minutes span);
    // The bands follow the draft's thresholds and colours; none draws no bands.
    void setDraft(const std::optional<DeviceConfig>& draft);
    // The reading picked by the pointer or the keyboard, if any.
    std::optional<LevelSample> picked() const;
    // The points drawn now, oldest first.
    const std::vector<HistoryPoint>& shownPoints() const { return points_; }
    // The stretches of line drawn now: one per run of joined readings.
    int strokeCount() const { return strokes_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Draws the shown readings afresh.
    void rebuild();
    // Adds what the recorder took since, and lets go of what scrolled out of the span.
    void follow();
    void pointsChanged(std::size_t dropped);
    double spanMs() const;
    void pick(std::optional<std::size_t> index, const QPoint& at);
    double xOf(const QDateTime& time) const;
    double xOfMs(qint64 msecsSinceEpoch) const;
    double yOf(double dba) const;
    QString pointText(const LevelSample& sample) const;

    const LevelRecorder& recorder_;
    std::chrono::minutes span_{10};
    std::optional<DeviceConfig> draft_;
    double top_ = 90;
    qint64 endMs_ = 0;
    std::vector<HistoryPoint> points_;
    LevelLine line_;
    // Which start of the history the line follows, and how many of its readings it holds.
    quint64 seenGeneration_ = 0;
    qint64 seenReadings_ = 0;
    int strokes_ = 0;
    std::optional<std::size_t> picked_;
};

} // namespace quorvane
