#include "shared/text/TextFile.h"

#include "shared/text/LosslessUtf8.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <utility>

namespace mb {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

} // namespace

TextFileContent decodeTextFile(QByteArrayView bytes) {
    TextFileContent content;
    const auto marked = QStringConverter::encodingForData(bytes);
    if (!marked || *marked == QStringConverter::Utf8) {
        content.format.byteOrderMark = bytes.startsWith(kUtf8Mark);
        content.text = decodeUtf8(content.format.byteOrderMark ? bytes.sliced(3) : bytes);
        return content;
    }
    // The decoder drops the mark. Bytes that only start like UTF-16 or
    // UTF-32 (a Latin-1 "\xFF\xFE" with an odd length, a value past
    // U+10FFFF) would not come back from what it decodes: they are read as
    // UTF-8 instead. (A lone surrogate of UTF-16 decodes and encodes as it
    // is.)
    const TextFormat format{*marked, true};
    QStringDecoder decoder(*marked);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || encodeTextFile(text, format) != bytes)
        return {decodeUtf8(bytes), TextFormat{}};
    content.format = format;
    content.text = std::move(text);
    return content;
}

QByteArray encodeTextFile(QStringView text, const TextFormat& format) {
    if (format.encoding == QStringConverter::Utf8)
        return (format.byteOrderMark ? QByteArray(kUtf8Mark) : QByteArray()) + encodeUtf8(text);
    QStringEncoder encoder(format.encoding, format.byteOrderMark ? QStringConverter::Flag::WriteBom
                                                                 : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

} // namespace mb
