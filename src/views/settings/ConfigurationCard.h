#pragma once

#include "ConfigurationTiming.h"
#include "device/DeviceModel.h"
#include "views/style/Card.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>

#include <array>

class QGridLayout;
class QLabel;
class QSlider;

namespace quorvane {

class Button;
class ColourField;
class DeviceStore;
class LevelRowLabel;
class SliderField;
class ValueBox;

// The second card: the thresholds, colours, brightness and response speed of the indicator. Every
// change goes into the store's draft at once, so the live level card previews it; the save button
// sends the changed fields and makes them permanent. Widgets are kept and refreshed from the store,
// so a drag in progress and the focus survive each redraw.
class ConfigurationCard : public Card {
    Q_OBJECT

public:
    static constexpr double thresholdStep = 0.5;
    static constexpr double thresholdGap = 1; // between neighbouring thresholds
    static constexpr int narrowWidth = 720;   // below this window width the groups stack
    static constexpr int groupGap = 28;
    static constexpr int columnGap = 14;
    static constexpr int sliderMinimumWidth = 80;
    static constexpr int footerBelowLine = 12;

    // The store must outlive the card.
    explicit ConfigurationCard(DeviceStore& store, ConfigurationTiming timing = {},
                               QWidget* parent = nullptr);

    // The row of each level: green has no threshold.
    QSlider* thresholdSlider(LevelName level) const;
    ValueBox* thresholdValue(LevelName level) const;
    ColourField* colourField(LevelName level) const;
    LevelRowLabel* rowLabel(LevelName level) const;
    SliderField* brightnessField() const { return brightness_; }
    SliderField* responseField() const { return response_; }
    Button* saveButton() const { return save_; }
    QLabel* orderWarning() const { return orderWarning_; }
    QLabel* coloursWarning() const { return coloursWarning_; }
    // The saved note, the unsaved count, or nothing.
    QString footerText() const;
    bool isSavedNoteShowing() const { return savedNoteShowing_; }
    bool isStacked() const { return stacked_; }

    void refresh();
    // The save button.
    QWidget* mainAction() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct LevelRow {
        LevelName level;
        LevelRowLabel* label = nullptr;
        QSlider* slider = nullptr; // none for green
        ValueBox* value = nullptr; // none for green
        QLabel* quiet = nullptr;   // green only
        ColourField* colour = nullptr;
    };

    static QCoro::Task<> saveFlow(QPointer<ConfigurationCard> card, QPointer<DeviceStore> store);

    QWidget* buildLevels();
    QWidget* buildLightAndResponse();
    QWidget* buildFooter();
    void arrange();
    void moveThreshold(LevelName level, double value);
    void moveResponse(double position);
    void showSavedNote();
    const LevelRow& row(LevelName level) const;

    DeviceStore& store_;
    const ConfigurationTiming timing_;
    QLabel* connectHint_;
    QWidget* settings_;
    QGridLayout* groups_;
    QWidget* levels_ = nullptr;
    QWidget* lightAndResponse_ = nullptr;
    QLabel* levelsHeading_ = nullptr;
    QLabel* lightHeading_ = nullptr;
    std::array<LevelRow, 4> rows_;
    QLabel* orderWarning_ = nullptr;
    QLabel* coloursWarning_ = nullptr;
    SliderField* brightness_ = nullptr;
    SliderField* response_ = nullptr;
    QLabel* note_ = nullptr;
    Button* save_ = nullptr;
    QTimer savedNoteTimer_;
    bool savedNoteShowing_ = false;
    // What the card shows depends on these alone; the store also changes with every reading.
    struct Shown {
        std::optional<DeviceConfig> draft;
        DeviceLimits limits;
        QList<ConfigField> dirty;
        bool enabled = false;
        bool savedNote = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::optional<Shown> shown_;
    bool stacked_ = false;
    bool arranged_ = false;
};

} // namespace quorvane
