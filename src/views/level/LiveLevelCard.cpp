#include "LiveLevelCard.h"

#include "DomeWidget.h"
#include "LevelMeter.h"
#include "store/DeviceStore.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/i18n/Messages.h"
#include "views/style/SteadyLabel.h"
#include "views/style/ViewHelpers.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace quorvane {

namespace {

QFont pixelFont(const QFont& base, int pixels) {
    auto font = base;
    font.setPixelSize(pixels);
    return font;
}

} // namespace

LiveLevelCard::LiveLevelCard(DeviceStore& store, LiveLevelTiming timing, QWidget* parent)
    : Card(message("liveLevel"), parent)
    , store_(store)
    , dome_(new DomeWidget(timing))
    , reading_(new SteadyLabel)
    , unit_(new QLabel)
    , status_(new QLabel)
    , meter_(new LevelMeter(timing))
    , columns_(new QBoxLayout(QBoxLayout::LeftToRight))
    , readoutLine_(new QBoxLayout(QBoxLayout::LeftToRight)) {
    setObjectName(QStringLiteral("liveLevelPanel"));
    // It changes with every reading, and the space it needs hardly ever.
    reading_->label().setObjectName(QStringLiteral("liveReading"));
    reading_->setSurface(QPalette::AlternateBase);
    status_->setObjectName(QStringLiteral("liveStatus"));
    unit_->setObjectName(QStringLiteral("liveUnit"));
    unit_->setTextFormat(Qt::PlainText);
    status_->setTextFormat(Qt::PlainText);
    // Roboto's default figures are of even width, so the reading does not jitter as it changes.
    reading_->setFont(pixelFont(font(), readingFontPixels));
    unit_->setFont(pixelFont(font(), unitFontPixels));
    status_->setFont(pixelFont(font(), mutedFontPixels));
    setStyleClass(unit_, QStringLiteral("muted"));
    setStyleClass(status_, QStringLiteral("muted"));

    readoutLine_->setContentsMargins(0, 0, 0, 0);
    readoutLine_->setSpacing(unitGap);
    readoutLine_->addWidget(reading_, 0, Qt::AlignBottom);
    readoutLine_->addWidget(unit_, 0, Qt::AlignBottom);
    // Bottom-aligned, the two texts would differ by their descents; this puts them on one baseline.
    const int descentGap = QFontMetrics(reading_->font()).descent() - QFontMetrics(unit_->font()).descent();
    unit_->setContentsMargins(0, 0, 0, std::max(0, descentGap));
    readoutLine_->addWidget(status_);

    auto* readout = new QVBoxLayout;
    readout->setContentsMargins(0, 0, 0, 0);
    readout->setSpacing(meterGap);
    readout->addStretch(1);
    readout->addLayout(readoutLine_);
    readout->addWidget(meter_);
    readout->addStretch(1);

    columns_->setContentsMargins(0, 0, 0, 0);
    columns_->setSpacing(columnGap);
    columns_->addWidget(dome_);
    columns_->addLayout(readout, 1);
    bodyLayout()->addLayout(columns_);

    connect(&store_, &DeviceStore::changed, this, &LiveLevelCard::refresh);
    arrange();
    refresh();
}

QString LiveLevelCard::readoutText() const {
    return status_->isVisibleTo(this) ? status_->text() : reading_->text();
}

void LiveLevelCard::refresh() {
    const bool connected = store_.state() == ConnectionState::Connected;
    const auto& draft = store_.draft();
    const auto& dba = store_.dba();

    if (!connected || (store_.warmingUp() && !dba)) {
        status_->setText(connected ? message("warmingUp") : message("noDevice"));
        status_->show();
        reading_->hide();
        unit_->hide();
    } else {
        reading_->setText(dba ? formatNumber(locale(), *dba, 1) : QStringLiteral("--"));
        unit_->setText(message("dba"));
        status_->hide();
        reading_->show();
        unit_->show();
    }

    std::optional<QColor> domeColour;
    bool flashing = false;
    // What the light shows, in words: it changes with the zone, not with every reading, so a
    // screen reader hears each change of zone once (a name change of the dome).
    auto lightText = message("lightOff");
    if (draft && dba) {
        const auto level = classifyLevel(*dba, *draft);
        lightText = message("lightShows", {{u"level", message(levelLabelKey(level.level))}});
        // A colour still being typed in the configuration card shows as black, as its well does.
        const auto colour = colorForLevel(*draft, level.level);
        domeColour = isHexColour(colour) ? QColor(colour) : QColor(Qt::black);
        flashing = level.flashing;
    }
    if (dome_->accessibleName() != lightText) {
        dome_->setAccessibleName(lightText);
    }
    dome_->setColour(domeColour);
    dome_->setFlashing(flashing);

    meter_->setVisible(draft.has_value());
    if (draft) {
        meter_->setThresholds(*draft, message("dba"));
        meter_->setLevel(dba);
    } else {
        meter_->setLevel(std::nullopt);
    }
}

void LiveLevelCard::resizeEvent(QResizeEvent* event) {
    Card::resizeEvent(event);
    arrange();
}

void LiveLevelCard::changeEvent(QEvent* event) {
    Card::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        setTitle(message("liveLevel"));
        refresh();
    } else if (event->type() == QEvent::LocaleChange) {
        refresh();
    }
}

void LiveLevelCard::arrange() {
    const bool stacked = window()->width() < narrowWidth;
    if (arranged_ && stacked == stacked_) {
        return;
    }
    arranged_ = true;
    stacked_ = stacked;
    columns_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    columns_->setAlignment(dome_, stacked ? Qt::AlignHCenter : Qt::AlignVCenter);
    // Stacked, the readout line centres under the dome; side by side it starts at the left.
    readoutLine_->setAlignment(stacked ? Qt::AlignHCenter : Qt::AlignLeft);
    status_->setAlignment(stacked ? Qt::AlignHCenter : Qt::AlignLeft);
}

} // namespace quorvane
