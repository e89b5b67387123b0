#include "StandardCards.h"

#include "MainWindow.h"
#include "views/colour/ColourTestCard.h"
#include "views/firmware/FirmwareCard.h"
#include "views/firmware/FirmwareFileButton.h"
#include "views/firmware/FirmwareUpdateOverlay.h"
#include "views/level/LevelHistoryView.h"
#include "views/level/LiveLevelCard.h"
#include "views/settings/ConfigurationCard.h"
#include "views/settings/SettingsFileBar.h"

#include "views/style/Button.h"

#include <QVBoxLayout>

namespace quorvane {
namespace {

// A card's head comes before its body for the keyboard too: `stops` go just ahead of the card in
// the focus chain, after the last stop before it. (Qt orders only after a widget that takes the
// keyboard, and after everything inside it, so neither the card nor its frame will do.)
void putFirstInTabOrder(QWidget& card, std::initializer_list<QWidget*> stops) {
    QWidget* before = card.previousInFocusChain();
    while (before != &card && !(before->focusPolicy() & Qt::TabFocus)) {
        before = before->previousInFocusChain();
    }
    for (auto* stop : stops) {
        QWidget::setTabOrder(before, stop);
        before = stop;
    }
}

} // namespace

void addStandardCards(MainWindow& window) {
    DeviceStore& store = window.store();

    auto* liveLevel = new LiveLevelCard(store);
    liveLevel->bodyLayout()->addWidget(new LevelHistoryView(store, window.levelRecorder()));

    auto* configuration = new ConfigurationCard(store);
    auto* settingsFiles = new SettingsFileBar(store, window.settingsKeeper());
    configuration->addHeadAction(settingsFiles);
    configuration->bodyLayout()->insertWidget(0, settingsFiles->statusLine());

    auto* firmware = new FirmwareCard(store);
    auto* firmwareFile = new FirmwareFileButton(store);
    firmware->addHeadAction(firmwareFile);
    firmware->bodyLayout()->insertWidget(0, firmwareFile->statusLine());

    window.setCards(liveLevel, configuration, new ColourTestCard(store), firmware);
    window.setUpdateOverlay(new FirmwareUpdateOverlay(store));
    putFirstInTabOrder(*configuration, {settingsFiles->exportButton(), settingsFiles->importButton(),
                                        settingsFiles->restoreButton()});
    putFirstInTabOrder(*firmware, {firmwareFile});
}

} // namespace quorvane
