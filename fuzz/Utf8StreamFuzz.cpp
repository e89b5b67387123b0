// The serial stream's UTF-8 decoding: the text must not depend on where the reads split the bytes.
#include "FuzzCheck.h"

#include "serial/Utf8StreamDecoder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QStringDecoder>

using namespace quorvane;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The first bytes choose the split points; the rest is the stream.
    const auto cuts = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 16));
    const auto rest = input.ConsumeRemainingBytes<char>();
    const QByteArrayView stream(rest.data(), static_cast<qsizetype>(rest.size()));

    // A final byte that ends any unfinished character, so that the two decoders also agree on it.
    const QByteArrayView end("\n");
    Utf8StreamDecoder whole;
    const QString expected = whole.decode(stream) + whole.decode(end);

    Utf8StreamDecoder pieces;
    QString text;
    qsizetype position = 0;
    for (const auto cut : cuts) {
        const qsizetype length = std::min<qsizetype>(cut % 8, stream.size() - position);
        text += pieces.decode(stream.sliced(position, length));
        position += length;
    }
    text += pieces.decode(stream.sliced(position));
    text += pieces.decode(end);
    check(text == expected, "decoding depends on where the input is split");

    // Well-formed input decodes as Qt's own decoder reads it (keeping a leading byte-order mark as
    // a character, as the stream does); ill-formed input never vanishes.
    QStringDecoder qtDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString reference = qtDecoder.decode(stream);
    if (reference.toUtf8() == stream) {
        check(expected.chopped(1) == reference, "well-formed UTF-8 decodes as written");
    } else {
        check(expected.contains(QChar(0xFFFD)), "ill-formed UTF-8 shows a replacement character");
    }
    return 0;
}
