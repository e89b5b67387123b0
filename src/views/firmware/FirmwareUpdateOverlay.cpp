#include "FirmwareUpdateOverlay.h"

#include "FirmwareTexts.h"
#include "FirmwareUpdateOverlayAccessible.h"
#include "store/DeviceStore.h"
#include "views/i18n/Messages.h"
#include "views/style/FocusReturn.h"
#include "views/style/Style.h"
#include "views/style/ViewHelpers.h"

#include <QAccessible>
#include <QEvent>
#include <QFrame>
#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

namespace {

constexpr int outerMargin = 24;
constexpr int cardPadding = 20;
constexpr int headingPixels = 16;
constexpr int headingBelow = 6;
constexpr int paragraphBelow = 10;
constexpr int barHeight = 6;
constexpr int barAbove = 4;
constexpr int barBelow = 12;
constexpr int barMaximum = 1000;
// Measured: Qt's radius 3 spreads an edge (10 % to 90 %) over about the same 5 pixels as a Gaussian
// blur with a 2-pixel standard deviation.
constexpr double blurRadius = 3;
// Far above the side margins' share, so the card takes its full width before they grow.
constexpr int cardStretch = 1000;

struct PhaseSpan {
    double start;
    double end;
};

PhaseSpan spanOf(UpdatePhase phase) {
    switch (phase) {
    case UpdatePhase::Uploading:
        return {0, 0.6};
    case UpdatePhase::Installing:
        return {0.6, 0.7};
    case UpdatePhase::Reconnecting:
        return {0.7, 0.95};
    case UpdatePhase::Confirming:
    case UpdatePhase::Done:
        break;
    }
    return {0.95, 1};
}

QLabel* paragraph(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    setStyleClass(label, QStringLiteral("muted small"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(0, metrics::paragraphAbove, 0, paragraphBelow);
    return label;
}

} // namespace

int updateProgressPermille(const FirmwareUpdateProgress& progress) {
    const auto span = spanOf(progress.phase);
    double share = 1;
    if (progress.phase == UpdatePhase::Uploading && progress.total > 0) {
        share =
            std::clamp(static_cast<double>(progress.done) / static_cast<double>(progress.total), 0.0, 1.0);
    }
    return static_cast<int>(std::lround((span.start + (span.end - span.start) * share) * barMaximum));
}

FirmwareUpdateOverlay::FirmwareUpdateOverlay(QWidget* parent)
    : QWidget(parent)
    , heading_(new QLabel(this))
    , phase_(paragraph(QStringLiteral("updatePhase"), this))
    , bar_(new QProgressBar(this))
    , keepPluggedIn_(paragraph(QStringLiteral("keepPluggedIn"), this))
    , blueProgress_(paragraph(QStringLiteral("blueProgress"), this)) {
    setObjectName(QStringLiteral("updateOverlay"));
    setStyleClass(this, QStringLiteral("overlay"));
    setFocusPolicy(Qt::StrongFocus);
    // The factory list is Qt's own; taking ours out first keeps it there once, however many overlays.
    QAccessible::removeFactory(&FirmwareUpdateOverlayAccessible::create);
    QAccessible::installFactory(&FirmwareUpdateOverlayAccessible::create);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("updateOverlayCard"));
    setStyleClass(card, QStringLiteral("card overlay-card"));
    card->setMaximumWidth(cardMaximumWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    heading_->setObjectName(QStringLiteral("upd-title"));
    setStyleClass(heading_, QStringLiteral("overlay-title"));
    heading_->setTextFormat(Qt::PlainText);
    heading_->setWordWrap(true);
    auto headingFont = heading_->font();
    headingFont.setPixelSize(headingPixels);
    headingFont.setWeight(QFont::Bold);
    heading_->setFont(headingFont);
    heading_->setContentsMargins(0, 0, 0, headingBelow);

    bar_->setObjectName(QStringLiteral("updateProgress"));
    bar_->setRange(0, barMaximum);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(barHeight);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(heading_);
    cardLayout->addWidget(phase_);
    cardLayout->addSpacing(barAbove);
    cardLayout->addWidget(bar_);
    cardLayout->addSpacing(barBelow);
    cardLayout->addWidget(keepPluggedIn_);
    cardLayout->addWidget(blueProgress_);
    heading_->setParent(card);
    phase_->setParent(card);
    bar_->setParent(card);
    keepPluggedIn_->setParent(card);
    blueProgress_->setParent(card);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(card, cardStretch);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);

    hide();
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    showTexts();
}

FirmwareUpdateOverlay::FirmwareUpdateOverlay(DeviceStore& store, QWidget* parent)
    : FirmwareUpdateOverlay(parent) {
    connect(&store, &DeviceStore::changed, this, [this, &store] { showFor(store); });
    showFor(store);
}

FirmwareUpdateOverlay::~FirmwareUpdateOverlay() {
    cover(false);
}

void FirmwareUpdateOverlay::setCoveredContent(QWidget* content) {
    const bool covering = isVisible();
    cover(false);
    content_ = content;
    if (covering) {
        cover(true);
    }
}

QWidget* FirmwareUpdateOverlay::coveredContent() const {
    // Content that holds the overlay would blur and disable the overlay too.
    const auto usable = [this](QWidget* content) { return content && !content->isAncestorOf(this); };
    if (usable(content_)) {
        return content_;
    }
    if (const auto* window = qobject_cast<QMainWindow*>(parentWidget());
        window && usable(window->centralWidget())) {
        return window->centralWidget();
    }
    return nullptr;
}

void FirmwareUpdateOverlay::setProgress(const FirmwareUpdateProgress& progress,
                                        const std::optional<QString>& version) {
    progress_ = progress;
    version_ = version;
    showTexts();
}

void FirmwareUpdateOverlay::showFor(const DeviceStore& store) {
    const auto& update = store.update();
    if (!store.updateBlocking() || !update) {
        hide();
        return;
    }
    const auto& image = store.bundledFirmware();
    setProgress(*update, image ? std::optional(image->version) : std::nullopt);
    show();
}

QString FirmwareUpdateOverlay::heading() const {
    return heading_->text();
}

QString FirmwareUpdateOverlay::phaseText() const {
    return phase_->text();
}

int FirmwareUpdateOverlay::barValue() const {
    return bar_->value();
}

bool FirmwareUpdateOverlay::showsBlueProgress() const {
    return !blueProgress_->isHidden();
}

bool FirmwareUpdateOverlay::event(QEvent* event) {
    if (event->type() == QEvent::ParentAboutToChange && parentWidget()) {
        parentWidget()->removeEventFilter(this);
    } else if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    }
    return QWidget::event(event);
}

bool FirmwareUpdateOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        } else if (event->type() == QEvent::ChildAdded && isVisible()) {
            // Stay above whatever the window adds while the update runs.
            QTimer::singleShot(0, this, [this] { raise(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FirmwareUpdateOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    auto veil = palette().color(QPalette::Window);
    veil.setAlphaF(static_cast<float>(veilOpacity));
    painter.fillRect(rect(), veil);
}

void FirmwareUpdateOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        // Noted before the content is disabled, which moves the keyboard on.
        if (auto* focused = window()->focusWidget(); focused && focused != this && !isAncestorOf(focused)) {
            focusBefore_ = focused;
        }
        raise();
        cover(true);
        setFocus(Qt::OtherFocusReason);
    }
}

void FirmwareUpdateOverlay::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        const auto* focused = window()->focusWidget();
        const bool holdsFocus = focused && (focused == this || isAncestorOf(focused));
        cover(false);
        if (holdsFocus) {
            // After the store's change has reached every card, so a retry row that came back counts.
            QTimer::singleShot(0, this, [this, before = focusBefore_] {
                if (isHidden()) {
                    returnFocus(before, window());
                }
            });
        }
    }
    QWidget::hideEvent(event);
}

void FirmwareUpdateOverlay::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        showTexts();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void FirmwareUpdateOverlay::showTexts() {
    const auto progress = progress_.value_or(FirmwareUpdateProgress{});
    const auto title = updatingFirmwareHeading(version_.value_or(QString()));
    heading_->setText(title);
    setAccessibleName(title);
    phase_->setText(quorvane::phaseText(progress.phase));
    bar_->setValue(updateProgressPermille(progress));
    bar_->setAccessibleName(phase_->text());
    keepPluggedIn_->setText(message("keepPluggedIn"));
    blueProgress_->setText(message("blueProgress"));
    blueProgress_->setVisible(progress.phase == UpdatePhase::Reconnecting);
}

void FirmwareUpdateOverlay::cover(bool covering) {
    if (covering) {
        auto* content = coveredContent();
        if (!content || content == covered_) {
            return;
        }
        covered_ = content;
        if (!content->graphicsEffect()) {
            auto* blur = new QGraphicsBlurEffect;
            blur->setBlurRadius(blurRadius);
            // The content owns its effect from here on.
            content->setGraphicsEffect(blur);
            blur_ = blur;
        }
        if (content->isEnabled()) {
            content->setEnabled(false);
            disabledContent_ = true;
        }
        return;
    }
    if (covered_) {
        if (blur_ && covered_->graphicsEffect() == blur_) {
            covered_->setGraphicsEffect(nullptr);
        }
        if (disabledContent_) {
            covered_->setEnabled(true);
        }
    }
    covered_ = nullptr;
    disabledContent_ = false;
}

} // namespace quorvane
