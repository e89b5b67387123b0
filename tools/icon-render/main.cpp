// icon-render: draws an SVG picture into square PNG icons laid out as an icon theme's folders
// (<output>/<size>x<size>/apps/<name>.png), with Qt's own SVG renderer.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

#include <optional>

namespace {

int fail(const QString& message) {
    QTextStream(stderr) << "icon-render: " << message << Qt::endl;
    return 1;
}

std::optional<QList<int>> parseSizes(const QString& text) {
    QList<int> sizes;
    for (const auto& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        if (!ok || size < 1 || size > 4096) {
            return std::nullopt;
        }
        sizes.append(size);
    }
    return sizes;
}

QImage render(QSvgRenderer& renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("icon-render"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders an SVG picture into PNG icons of several sizes."));
    parser.addHelpOption();
    const QCommandLineOption svgOption(QStringLiteral("svg"), QStringLiteral("The picture to draw."),
                                       QStringLiteral("file"));
    const QCommandLineOption nameOption(QStringLiteral("name"),
                                        QStringLiteral("The icon's name, without extension."),
                                        QStringLiteral("name"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"), QStringLiteral("Folder that receives <size>x<size>/apps/<name>.png."),
        QStringLiteral("folder"));
    const QCommandLineOption sizesOption(QStringLiteral("sizes"),
                                         QStringLiteral("Edge lengths in pixels, separated by commas."),
                                         QStringLiteral("list"));
    parser.addOptions({svgOption, nameOption, outputOption, sizesOption});
    parser.process(application);

    for (const auto& option : {svgOption, nameOption, outputOption, sizesOption}) {
        if (parser.value(option).isEmpty()) {
            return fail(QStringLiteral("--%1 is required").arg(option.names().constFirst()));
        }
    }
    const auto sizes = parseSizes(parser.value(sizesOption));
    if (!sizes) {
        return fail(QStringLiteral("--sizes takes whole numbers from 1 to 4096 separated by commas"));
    }
    QSvgRenderer renderer(parser.value(svgOption));
    if (!renderer.isValid()) {
        return fail(QStringLiteral("cannot read the picture %1").arg(parser.value(svgOption)));
    }

    const QDir output(parser.value(outputOption));
    for (const int size : *sizes) {
        const auto folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!output.mkpath(folder)) {
            return fail(QStringLiteral("cannot make %1").arg(output.filePath(folder)));
        }
        const auto path = output.filePath(folder + QLatin1Char('/') + parser.value(nameOption) + ".png");
        // All or nothing, so an interrupted build never leaves a broken icon behind.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !render(renderer, size).save(&file, "PNG") ||
            !file.commit()) {
            return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        }
    }
    return 0;
}
