#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;

namespace quorvane {

struct SplashTiming {
    std::chrono::milliseconds fadeStart{2000};
    std::chrono::milliseconds fadeDuration{400};
};

// Covers its window above everything else with the theme's wordmark, centred at 64 % of the
// window's width but not wider than 440 pixels, on "#121212" (dark) or "#ffffff" (light). From
// `fadeStart` after it is made it fades out over `fadeDuration`, no longer catching the pointer,
// then deletes itself. At 440 pixels, one or two device pixels per pixel, the wordmark comes from
// pixels drawn at build time (the first frame of every start); at any other size from its SVG.
class Splash : public QWidget {
    Q_OBJECT

public:
    static constexpr double widthShare = 0.64;
    static constexpr int maximumPictureWidth = 440;
    // The wordmark's own size, from its SVG.
    static constexpr QSizeF wordmarkSize{324, 64};

    Splash(QWidget* window, const QString& theme, SplashTiming timing = {});
    ~Splash() override;

    const QString& theme() const { return theme_; }
    void setTheme(const QString& theme);
    bool isFading() const;
    // Where the wordmark is drawn, in the splash's coordinates.
    QRectF pictureRect() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startFading(std::chrono::milliseconds duration);
    // The theme's wordmark `deviceWidth` device pixels wide: the build's pixels when it drew that
    // width, otherwise drawn from its SVG.
    const QImage& wordmark(int deviceWidth, qreal devicePixelRatio);

    QString theme_;
    QImage drawn_;
    QGraphicsOpacityEffect* opacity_;
};

} // namespace quorvane
