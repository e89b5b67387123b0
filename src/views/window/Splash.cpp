/*
 * Covers a window with a wordmark, then removes itself in two steps: a timer set in the
 * constructor calls startFading, and the end of that animation deletes the widget. Until then an
 * event filter on the window keeps the cover at the window's size and on top. Painting asks
 * wordmark() for the picture, which stays in drawn_ until the theme, the device width or the pixel
 * ratio changes.
 */
#include "Splash.h"

#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResource>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvane {

namespace {

QString pictureFor(const QString& theme) {
    return theme == u"light" ? QStringLiteral(":/pictures/wordmark-light-theme.svg")
                             : QStringLiteral(":/pictures/wordmark-dark-theme.svg");
}

QColor backgroundFor(const QString& theme) {
    return theme == u"light" ? QColor(0xff, 0xff, 0xff) : QColor(0x12, 0x12, 0x12);
}

// Whole pixels, as the build rounds them.
int wordmarkHeight(int width) {
    // Width 440 gives 440 * 64 / 324 = 86.9, so 87 rows; width 880 gives 173.8, so 174.
    return static_cast<int>(std::ceil(width * Splash::wordmarkSize.height() / Splash::wordmarkSize.width()));
}

// The build draws the wordmark at these widths only. Pixels stored uncompressed are drawn where they
// lie, without a copy.
QImage wordmarkPixels(const QString& theme, int width) {
    const QResource resource(theme == u"light"
                                 ? QStringLiteral(":/pictures/wordmark-light-theme-%1.argb32").arg(width)
                                 : QStringLiteral(":/pictures/wordmark-dark-theme-%1.argb32").arg(width));
    if (!resource.isValid()) {
        return {};
    }
    const auto height = wordmarkHeight(width);
    const auto bytesPerLine = static_cast<qsizetype>(width) * 4;
    // A picture is read in whole 32-bit pixels, so only aligned data is drawn in place.
    if (resource.compressionAlgorithm() == QResource::NoCompression &&
        reinterpret_cast<quintptr>(resource.data()) % alignof(quint32) == 0) {
        // At width 440 this expects 1760 * 87 = 153120 bytes. With fewer, the image would read
        // past the data; the null image makes wordmark() use the SVG instead.
        if (resource.size() != bytesPerLine * height) {
            return {};
        }
        // The image refers to the resource's bytes without owning them. They belong to the
        // registered resource, so they outlast the local `resource`.
        return QImage(resource.data(), width, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied);
    }
    const auto pixels = resource.uncompressedData();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Rows of 32-bit pixels have no padding in a QImage, so equal sizes mean that the copy below
    // fits exactly.
    if (image.isNull() || pixels.size() != image.sizeInBytes()) {
        return {};
    }
    std::memcpy(image.bits(), pixels.constData(), static_cast<size_t>(pixels.size()));
    return image;
}

} // namespace

Splash::Splash(QWidget* window, const QString& theme, SplashTiming timing)
    : QWidget(window)
    , theme_(theme)
    , opacity_(new QGraphicsOpacityEffect(this)) {
    setObjectName(QStringLiteral("splash"));
    // Opaque until it fades: nothing under it is painted while it covers the window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The effect is installed in startFading, so until the fade the splash is painted without the
    // offscreen step an effect needs.
    opacity_->setOpacity(1.0);
    // Decoration only: nothing to read out.
    setAccessibleName(QString());
    setGeometry(window->rect());
    window->installEventFilter(this);
    raise();
    show();
    // With the splash as context, the timer is dropped if the splash is destroyed first.
    QTimer::singleShot(timing.fadeStart, this, [this, timing] { startFading(timing.fadeDuration); });
}

Splash::~Splash() = default;

void Splash::setTheme(const QString& theme) {
    if (theme == theme_) {
        return;
    }
    theme_ = theme;
    // wordmark() compares width and pixel ratio but not the theme, so without this the old picture
    // would stay on the new background.
    drawn_ = {};
    update();
}

bool Splash::isFading() const {
    // startFading sets this attribute first, and it doubles as the record that the fade has begun.
    return testAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF Splash::pictureRect() const {
    // A window 500 wide gets a picture 320 wide; one 1000 wide would get 640, so it is held to 440
    // with 280 free on each side.
    const auto pictureWidth = std::min(width() * widthShare, static_cast<double>(maximumPictureWidth));
    const auto pictureHeight = pictureWidth * wordmarkSize.height() / wordmarkSize.width();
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

// ChildAdded arrives while the child is still being constructed, so raising waits for the next
// turn of the event loop.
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
    painter.fillRect(rect(), backgroundFor(theme_));
    const auto area = pictureRect();
    // Rounding happens in device pixels and is then divided back: a left edge of 280.5 at ratio
    // 1.5 is 420.75, becomes 421 and is drawn at 280.67.
    const auto ratio = targetPixelRatio(painter);
    // On whole device pixels, as the build drew it.
    painter.drawImage(QPointF(std::round(area.left() * ratio), std::round(area.top() * ratio)) / ratio,
                      wordmark(static_cast<int>(std::lround(area.width() * ratio)), ratio));
}

const QImage& Splash::wordmark(int deviceWidth, qreal devicePixelRatio) {
    if (drawn_.width() == deviceWidth && drawn_.devicePixelRatio() == devicePixelRatio) {
        return drawn_;
    }
    drawn_ = deviceWidth == maximumPictureWidth || deviceWidth == 2 * maximumPictureWidth
                 ? wordmarkPixels(theme_, deviceWidth)
                 : QImage();
    // Catches both a width that has no stored pixels, such as 660 at ratio 1.5, and stored pixels
    // that could not be used.
    if (drawn_.isNull()) {
        drawn_ =
            svgPicture(pictureFor(theme_), QSize(deviceWidth, wordmarkHeight(deviceWidth)), devicePixelRatio);
    }
    // Stored pixels start at ratio 1. Left so, they would be drawn at twice the size on a ratio of
    // 2, and the test at the top would miss on each paint.
    drawn_.setDevicePixelRatio(devicePixelRatio);
    return drawn_;
}

void Splash::startFading(std::chrono::milliseconds duration) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGraphicsEffect(opacity_);
    auto* fade = new QPropertyAnimation(opacity_, "opacity", this);
    fade->setDuration(static_cast<int>(duration.count()));
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // Deletion is deferred because the signal comes from the animation, a child that goes with the
    // splash.
    connect(fade, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    fade->start();
}

} // namespace quorvane
