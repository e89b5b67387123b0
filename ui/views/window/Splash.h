#pragma once

#include <QString>
#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;
class QSvgRenderer;

namespace quorvane {

struct SplashTiming {
    std::chrono::milliseconds fadeStart{2000};
    std::chrono::milliseconds fadeDuration{400};
};

// Covers its window above everything else with the theme's wordmark, centred at 64 % of the
// window's width but not wider than 440 pixels, on "#121212" (dark) or "#ffffff" (light). From
// `fadeStart` after it is made it fades out over `fadeDuration`, no longer catching the pointer,
// then deletes itself.
class Splash : public QWidget {
    Q_OBJECT

public:
    static constexpr double widthShare = 0.64;
    static constexpr int maximumPictureWidth = 440;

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

    QString theme_;
    QSvgRenderer* picture_;
    QGraphicsOpacityEffect* opacity_;
};

} // namespace quorvane
