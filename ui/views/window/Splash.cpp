/*
 * Lays an opaque child widget over a window, then fades it away on a timer. The constructor does
 * the whole setup: it sizes and shows the cover, filters the window's events so that it follows
 * resizes and stays above new children, and schedules `startFading`. Because the object ends its
 * own life after the fade, a plain pointer to it must not be used past that point.
 */
#include "Splash.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSvgRenderer>
#include <QTimer>

#include <algorithm>

namespace quorvane {

namespace {

// Any name other than "light" gets the dark picture; `backgroundFor` falls back the same way, so
// the two match.
QString pictureFor(const QString& theme) {
    return theme == u"light" ? QStringLiteral(":/pictures/wordmark-light-theme.svg")
                             : QStringLiteral(":/pictures/wordmark-dark-theme.svg");
}

QColor backgroundFor(const QString& theme) {
    return theme == u"light" ? QColor(0xff, 0xff, 0xff) : QColor(0x12, 0x12, 0x12);
}

} // namespace

Splash::Splash(QWidget* window, const QString& theme, SplashTiming timing)
    : QWidget(window)
    , theme_(theme)
    , picture_(new QSvgRenderer(pictureFor(theme), this))
    , opacity_(new QGraphicsOpacityEffect(this)) {
    setObjectName(QStringLiteral("splash"));
    // Opaque until it fades: nothing under it is painted while it covers the window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    opacity_->setOpacity(1.0);
    // Decoration only: nothing to read out.
    setAccessibleName(QString());
    setGeometry(window->rect());
    window->installEventFilter(this);
    raise();
    show();
    QTimer::singleShot(timing.fadeStart, this, [this, timing] { startFading(timing.fadeDuration); });
}

Splash::~Splash() = default;

void Splash::setTheme(const QString& theme) {
    if (theme == theme_) {
        return;
    }
    theme_ = theme;
    picture_->load(pictureFor(theme));
    update();
}

// The mouse attribute doubles as the fading flag: `startFading` sets it and it stays set until the
// splash is gone.
bool Splash::isFading() const {
    return testAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF Splash::pictureRect() const {
    const auto natural = picture_->defaultSize();
    // A picture without a size would make the division below divide by zero.
    if (natural.isEmpty()) {
        return {};
    }
    // A 500-pixel window gives a width of 320; a 1000-pixel one is capped at 440 instead of 640.
    // The height follows from the picture's own proportions.
    const auto pictureWidth = std::min(width() * widthShare, static_cast<double>(maximumPictureWidth));
    const auto pictureHeight = pictureWidth * natural.height() / natural.width();
    return {(width() - pictureWidth) / 2, (height() - pictureHeight) / 2, pictureWidth, pictureHeight};
}

bool Splash::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A style sheet that reaches the splash takes its opaque painting away; it paints every pixel.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    return handled;
}

bool Splash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        } else if (event->type() == QEvent::ChildAdded) {
            // Stay above whatever the window adds while the splash shows.
            QTimer::singleShot(0, this, [this] { raise(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Splash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), backgroundFor(theme_));
    picture_->render(&painter, pictureRect());
}

void Splash::startFading(std::chrono::milliseconds duration) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Attached only now, since a widget with an effect no longer counts as opaque and the window
    // beneath it has to be painted too.
    setGraphicsEffect(opacity_);
    auto* fade = new QPropertyAnimation(opacity_, "opacity", this);
    fade->setDuration(static_cast<int>(duration.count()));
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // Deletion is deferred because the animation sending this signal is itself a child of the
    // splash.
    connect(fade, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    fade->start();
}

} // namespace quorvane
