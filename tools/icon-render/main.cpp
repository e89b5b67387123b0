// icon-render: draws an SVG picture with Qt's own SVG renderer, either into square PNG icons laid
// out as an icon theme's folders (<output>/<size>x<size>/apps/<name>.png, --sizes), or into bare
// premultiplied ARGB32 pixels of a given width and the picture's own proportions
// (<output>/<name>-<width>.argb32, --pixel-widths), which a program draws without decoding anything.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Returns the exit code 1, so that main can report a problem and leave with a single return
// statement.
int fail(const QString& message) {
    QTextStream(stderr) << "icon-render: " << message << Qt::endl;
    return 1;
}

// An empty list means the option was not given and no value means the text is malformed, so
// callers must tell the two apart. Order and duplicates are kept.
std::optional<QList<int>> parseSizes(const QString& text) {
    QList<int> sizes;
    // Splitting an empty text yields one empty part, which would fail as a number below; hence the
    // early return.
    if (text.isEmpty()) {
        return sizes;
    }
    for (const auto& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        // One bad part rejects the whole list: "16, 32" gives 16 and 32, while "16,,32" or
        // "16,5000" gives nothing.
        if (!ok || size < 1 || size > 4096) {
            return std::nullopt;
        }
        sizes.append(size);
    }
    return sizes;
}

// The picture is stretched to fill the square, so one that is not square itself comes out
// distorted.
QImage render(QSvgRenderer& renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the picture need not cover every pixel.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // Painting must be finished before the image is read for the conversion.
    painter.end();
    // PNG stores colours that are not multiplied by their alpha, so the premultiplied drawing is
    // converted back.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// In the machine's own pixel format, which the raster engine copies onto a window without
// converting it. The build runs this on the machine it builds for, so the byte order is the one
// the program reads.
QImage renderToWidth(QSvgRenderer& renderer, int width) {
    const QSizeF natural = renderer.defaultSize();
    // The height stays fractional to keep the proportions: a 200x75 picture at width 100 gets
    // 37.5.
    const double height = width * natural.height() / natural.width();
    // Rounding up gives the last, partly covered row a place: 37.5 becomes 38 rows. Rounding down
    // would cut it off.
    QImage image(width, static_cast<int>(std::ceil(height)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Draws to the exact height rather than the rounded one, so the picture is not stretched to
    // fill the last row.
    renderer.render(&painter, QRectF(0, 0, width, height));
    painter.end();
    return image;
}

// All or nothing, so an interrupted build never leaves a broken file behind.
std::optional<QString> writeAtomically(const QString& path, const std::function<bool(QIODevice&)>& write) {
    QSaveFile file(path);
    // The order matters: commit comes last and puts the finished file in place of the old one. If
    // an earlier step fails, commit is skipped and QSaveFile discards what was written.
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    // No value means success here; a value is the error message.
    return std::nullopt;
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
    const QCommandLineOption pixelWidthsOption(
        QStringLiteral("pixel-widths"),
        QStringLiteral("Widths in pixels of bare ARGB32 pictures (<output>/<name>-<width>.argb32), "
                       "separated by commas."),
        QStringLiteral("list"));
    parser.addOptions({svgOption, nameOption, outputOption, sizesOption, pixelWidthsOption});
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // arguments that parsed.
    parser.process(application);

    for (const auto& option : {svgOption, nameOption, outputOption}) {
        // Catches an option that is missing as well as one given with an empty value.
        if (parser.value(option).isEmpty()) {
            return fail(QStringLiteral("--%1 is required").arg(option.names().constFirst()));
        }
    }
    const auto sizes = parseSizes(parser.value(sizesOption));
    const auto pixelWidths = parseSizes(parser.value(pixelWidthsOption));
    if (!sizes || !pixelWidths) {
        return fail(QStringLiteral("--sizes and --pixel-widths take whole numbers from 1 to 4096 "
                                   "separated by commas"));
    }
    if (sizes->isEmpty() && pixelWidths->isEmpty()) {
        return fail(QStringLiteral("--sizes or --pixel-widths is required"));
    }
    // The picture is loaded once and the same renderer draws every size and width.
    QSvgRenderer renderer(parser.value(svgOption));
    if (!renderer.isValid()) {
        return fail(QStringLiteral("cannot read the picture %1").arg(parser.value(svgOption)));
    }

    const QDir output(parser.value(outputOption));
    // Stops at the first failure; icons already written stay in place.
    for (const int size : *sizes) {
        // Both markers take the same number, so 48 gives "48x48/apps".
        const auto folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!output.mkpath(folder)) {
            return fail(QStringLiteral("cannot make %1").arg(output.filePath(folder)));
        }
        const auto path = output.filePath(folder + QLatin1Char('/') + parser.value(nameOption) + ".png");
        const auto icon = render(renderer, size);
        if (const auto failure =
                writeAtomically(path, [&icon](QIODevice& file) { return icon.save(&file, "PNG"); })) {
            return fail(*failure);
        }
    }
    // The icon folders above are made one by one, but the bare pictures go straight into the
    // output folder, which may not exist yet when only --pixel-widths is given.
    if (!pixelWidths->isEmpty() && !output.mkpath(QStringLiteral("."))) {
        return fail(QStringLiteral("cannot make %1").arg(output.path()));
    }
    for (const int width : *pixelWidths) {
        const auto path =
            output.filePath(QStringLiteral("%1-%2.argb32").arg(parser.value(nameOption)).arg(width));
        const auto picture = renderToWidth(renderer, width);
        // A view, not a copy, so the picture must outlive the write. Rows of 32-bit pixels have no
        // padding: 100 by 38 pixels make 15200 bytes. The height is not stored, but follows from
        // the file size and the width.
        const auto pixels = QByteArrayView(picture.constBits(), picture.sizeInBytes());
        if (const auto failure = writeAtomically(path, [&pixels](QIODevice& file) {
                // A short write counts as a failure, so a truncated picture is never committed.
                return file.write(pixels.data(), pixels.size()) == pixels.size();
            })) {
            return fail(*failure);
        }
    }
    return 0;
}
