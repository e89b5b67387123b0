/*
 * Helpers shared by the widgets: arithmetic on numbers and colours, upkeep of what the style sheet
 * sets on a widget, and drawing of SVG pictures. They keep no state of their own; what lasts is
 * written to the widget passed in, as its class property or its opaque-paint attribute. The
 * svgPicture that takes a path only reads the file and hands its bytes to the other one.
 */
#include "ViewHelpers.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace quorvane {

double clamp(double value, double lower, double upper) {
    const auto raised = value < lower ? lower : value;
    return raised > upper ? upper : raised;
}

bool isHexColour(QStringView text) {
    if (text.size() != 7 || text.front() != u'#') {
        return false;
    }
    for (const auto character : text.mid(1)) {
        const auto digit = character.unicode();
        const bool hex = (digit >= u'0' && digit <= u'9') || (digit >= u'a' && digit <= u'f') ||
                         (digit >= u'A' && digit <= u'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

int decimalsForStep(double step) {
    // Written as !(step > 0) so that a NaN, for which that comparison is false, ends here too.
    if (!(step > 0) || !std::isfinite(step) || step >= 1) {
        return 0;
    }
    // The tolerance keeps a step such as 0.01, whose logarithm is held a hair off -2, at two.
    constexpr double tolerance = 1e-9;
    // The lower bound of 1 matters for a step a hair under 1, where the tolerance brings the
    // rounded result down to 0.
    return std::max(1, static_cast<int>(std::ceil(-std::log10(step) - tolerance)));
}

QColor mixedColour(const QColor& ground, const QColor& tint, double share) {
    const auto mix = [share](int back, int front) {
        // A channel of 100 behind and 200 in front, at a share of 0.25, gives 50 + 75 = 125.
        return static_cast<int>(std::lround(front * share + back * (1 - share)));
    };
    return {mix(ground.red(), tint.red()), mix(ground.green(), tint.green()),
            mix(ground.blue(), tint.blue())};
}

void keepOpaque(QWidget& widget, const QEvent& event, bool opaque) {
    const auto type = event.type();
    if (type == QEvent::Polish || type == QEvent::StyleChange || type == QEvent::EnabledChange) {
        widget.setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    }
}

void setStyleClass(QWidget* widget, const QString& classes) {
    if (widget->property("class").toString() == classes) {
        return;
    }
    widget->setProperty("class", classes);
    // Rules such as `*[class~="banner-error"] QLabel` style the children too.
    auto restyled = widget->findChildren<QWidget*>();
    restyled.prepend(widget);
    for (auto* each : restyled) {
        // A widget not yet polished reads its classes when it is; polishing it early would make
        // the sheet forget a font set on it afterwards.
        if (!each->testAttribute(Qt::WA_WState_Polished)) {
            continue;
        }
        // Unpolishing first drops what was set up for the old classes; polishing then matches the
        // rules again.
        each->style()->unpolish(each);
        each->style()->polish(each);
        each->update();
    }
}

QImage svgPicture(const QByteArray& svg, QSize deviceSize, qreal devicePixelRatio) {
    QBuffer source;
    source.setData(svg);
    QImageReader reader(&source, "svg");
    // Set before reading, so the vector picture is drawn at this size and not scaled afterwards.
    reader.setScaledSize(deviceSize);
    auto picture = reader.read();
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

QImage svgPicture(const QString& path, QSize deviceSize, qreal devicePixelRatio) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? svgPicture(file.readAll(), deviceSize, devicePixelRatio)
                                          : QImage();
}

qreal targetPixelRatio(const QPainter& painter) {
    // The engine knows the device that is painted on in the end, painter.device() the one the
    // painter was opened on.
    const auto* engine = painter.paintEngine();
    const auto* target = engine ? engine->paintDevice() : painter.device();
    return target ? target->devicePixelRatio() : 1.0;
}

} // namespace quorvane
