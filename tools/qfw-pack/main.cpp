// qfw-pack: writes a .qfw firmware image from a payload and the header values.

#include "device/Error.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareImageWriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <limits>

namespace {

using quorvane::Error;

// Callers narrow the result with a cast, so the maximum they pass must fit the type they cast to.
quint64 unsignedOption(const QCommandLineParser& parser, const QString& name, quint64 maximum) {
    bool ok = false;
    const auto text = parser.value(name);
    const auto value = text.toULongLong(&ok);
    // An empty text, a minus sign or trailing letters clear the flag; the maximum catches numbers
    // that parse but are too large, such as 256 for --key-id.
    if (!ok || value > maximum) {
        // The user's text is filled in last, so a percent marker inside it is not taken for a
        // placeholder.
        throw Error(QStringLiteral("--%1 takes a whole number from 0 to %2, not \"%3\"")
                        .arg(name)
                        .arg(maximum)
                        .arg(text));
    }
    return value;
}

// Spaces around the numbers are allowed, but there must be exactly three of them, each from 0 to
// 255.
std::array<quint8, 3> threeBytes(const QCommandLineParser& parser, const QString& name) {
    const auto parts = parser.value(name).split(QLatin1Char(','));
    std::array<quint8, 3> bytes{};
    // The count is checked first because the loop uses the same index for the parts and the fixed
    // array.
    bool valid = parts.size() == qsizetype(bytes.size());
    // The flag also ends the loop, so a later good part cannot hide an earlier bad one.
    for (qsizetype index = 0; valid && index < parts.size(); ++index) {
        const auto value = parts[index].trimmed().toUInt(&valid);
        valid = valid && value <= 0xFF;
        // An oversized value is cut here, 300 to 44, but the flag is already false and the
        // function throws instead of returning it.
        bytes[index] = static_cast<quint8>(value);
    }
    if (!valid) {
        throw Error(
            QStringLiteral("--%1 takes three bytes such as 1,0,1, not \"%2\"").arg(name, parser.value(name)));
    }
    return bytes;
}

// An empty file opens normally and gives an empty payload; only a failure to open throws.
QByteArray readPayload(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // All or nothing: a failed build must not leave half an image for the next one to pick up.
    QSaveFile file(path);
    // The commit is reached only after every byte was accepted, and until then a file already at
    // the path is left alone.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
}

void requireOption(const QCommandLineParser& parser, const QString& name) {
    // Asks whether the option was on the command line, not whether it has a value: a default does
    // not count, and an empty text passes.
    if (!parser.isSet(name)) {
        throw Error(QStringLiteral("--%1 is required").arg(name));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qfw-pack"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a Quorvane firmware image (.qfw)."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Options with a default can be read without a check; those without one are either required
    // below or belong to the choice between --payload and --generate.
    parser.addOptions({
        {{QStringLiteral("o"), QStringLiteral("output")},
         QStringLiteral("The image file to write."),
         QStringLiteral("file")},
        {QStringLiteral("payload"), QStringLiteral("The program to carry, read from a file."),
         QStringLiteral("file")},
        {QStringLiteral("generate"),
         QStringLiteral("Carry a generated stand-in program of this many bytes instead."),
         QStringLiteral("bytes")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the generated program (default 1)."),
         QStringLiteral("number"), QStringLiteral("1")},
        {QStringLiteral("image-version"), QStringLiteral("Version text, at most 16 bytes of UTF-8."),
         QStringLiteral("text")},
        {QStringLiteral("security-version"), QStringLiteral("Security version (default 0)."),
         QStringLiteral("number"), QStringLiteral("0")},
        {QStringLiteral("build-epoch"), QStringLiteral("Build time in seconds since 1970-01-01 00:00 UTC."),
         QStringLiteral("seconds")},
        {QStringLiteral("key-id"), QStringLiteral("Key identifier (default 0)."), QStringLiteral("number"),
         QStringLiteral("0")},
        {QStringLiteral("bytes-24-26"),
         QStringLiteral("The three header bytes at offset 24 (default 0,0,0)."), QStringLiteral("a,b,c"),
         QStringLiteral("0,0,0")},
    });
    // Ends the program itself for --help, --version and unknown options, so none of these reach
    // the error handling below.
    parser.process(application);

    try {
        requireOption(parser, QStringLiteral("output"));
        requireOption(parser, QStringLiteral("image-version"));
        requireOption(parser, QStringLiteral("build-epoch"));
        // The two flags are equal when both options are given or neither is, so one comparison
        // rejects both cases.
        if (parser.isSet(QStringLiteral("payload")) == parser.isSet(QStringLiteral("generate"))) {
            throw Error(QStringLiteral("give exactly one of --payload and --generate"));
        }

        constexpr quint64 uint32Max = std::numeric_limits<quint32>::max();
        // The size and the seed are read only when a program is generated; with --payload they are
        // not looked at.
        const auto payload =
            parser.isSet(QStringLiteral("payload"))
                ? readPayload(parser.value(QStringLiteral("payload")))
                : quorvane::generatedFirmwarePayload(
                      static_cast<qsizetype>(unsignedOption(parser, QStringLiteral("generate"), uint32Max)),
                      unsignedOption(parser, QStringLiteral("seed"), std::numeric_limits<quint64>::max()));

        // The opaque blocks follow from the payload, so the same inputs give the same file.
        const auto payloadCrc = quorvane::crc32(payload);
        // The casts lose nothing because each maximum matches its field. The checksum is widened
        // before the shift, which would otherwise push out its top byte, and the freed low byte
        // takes the block's offset so that the two seeds differ: 0x12345678 gives 0x1234567830 and
        // 0x12345678C0.
        const quorvane::FirmwareImageFields fields{
            .version = parser.value(QStringLiteral("image-version")),
            .securityVersion =
                static_cast<quint32>(unsignedOption(parser, QStringLiteral("security-version"), uint32Max)),
            .buildEpoch =
                static_cast<quint32>(unsignedOption(parser, QStringLiteral("build-epoch"), uint32Max)),
            .keyId = static_cast<quint8>(unsignedOption(parser, QStringLiteral("key-id"), 0xFF)),
            .bytes24To26 = threeBytes(parser, QStringLiteral("bytes-24-26")),
            .opaqueBlockAt48 = quorvane::generatedOpaqueBlock((quint64{payloadCrc} << 8) | 48),
            .opaqueBlockAt192 = quorvane::generatedOpaqueBlock((quint64{payloadCrc} << 8) | 192),
        };
        const auto image = quorvane::writeFirmwareImage(fields, payload);
        // Whatever we write must read back as a valid image.
        quorvane::parseFirmwareImage(image);
        // Comes last, so an error thrown by any step above leaves an existing output file as it
        // was.
        writeFile(parser.value(QStringLiteral("output")), image);
    } catch (const Error& error) {
        // Option mistakes and file errors all arrive here as Error, which gives them the same
        // message form and exit code.
        QTextStream(stderr) << "qfw-pack: " << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
