#include "shared/text/TextFile.h"

#include "shared/text/LosslessUtf8.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    content.format = {*marked, true};
    // The decoder drops the mark.
    QStringDecoder decoder(*marked);
    content.text = decoder.decode(bytes);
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
