#pragma once

#include "LiveLevelTiming.h"
#include "views/style/Card.h"
#include "views/style/Style.h"

class QBoxLayout;
class QLabel;

namespace quorvane {

class DeviceStore;
class DomeWidget;
class LevelMeter;
class SteadyLabel;

// The first card: the dome in the colour the indicator would show for the live level, judged
// against the draft so that edits preview at once, the reading, and the meter. It keeps no state
// of its own and redraws from the store.
class LiveLevelCard : public Card {
    Q_OBJECT

public:
    // Below this window width the dome and the readout stack.
    static constexpr int narrowWidth = 720;
    static constexpr int columnGap = 20;
    static constexpr int readingFontPixels = metrics::liveReadingFontPixels;
    static constexpr int unitFontPixels = metrics::liveUnitFontPixels;
    static constexpr int unitGap = 6;
    static constexpr int mutedFontPixels = metrics::liveStatusFontPixels;
    static constexpr int meterGap = 12;

    // The store must outlive the card.
    explicit LiveLevelCard(DeviceStore& store, LiveLevelTiming timing = {}, QWidget* parent = nullptr);

    DomeWidget* dome() const { return dome_; }
    LevelMeter* meter() const { return meter_; }
    // The reading, "--", or the muted no-device / warming-up text.
    QString readoutText() const;
    bool isStacked() const { return stacked_; }

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrange();

    DeviceStore& store_;
    DomeWidget* dome_;
    SteadyLabel* reading_;
    QLabel* unit_;
    QLabel* status_;
    LevelMeter* meter_;
    QBoxLayout* columns_;
    QBoxLayout* readoutLine_;
    bool stacked_ = false;
    bool arranged_ = false;
};

} // namespace quorvane
