#include "shared/text/TextFile.h"

#include "shared/text/LosslessUtf8.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace mb {

namespace {

using Encoding = QStringConverter::Encoding;

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

QByteArray encodeAsIs(QStringView text, const TextFormat& format) {
    if (format.encoding == QStringConverter::Utf8)
        return (format.byteOrderMark ? QByteArray(kUtf8Mark) : QByteArray()) + encodeUtf8(text);
    QStringEncoder encoder(format.encoding, format.byteOrderMark ? QStringConverter::Flag::WriteBom
                                                                 : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// The text after a UTF-16 or UTF-32 mark, when the rest decodes in that
// encoding and encodes back to the same bytes. The decoder drops the mark.
// Bytes that only start like a mark (a Latin-1 "\xFF\xFE" with an odd
// length, a value past U+10FFFF) would not come back from what it decodes.
// (A lone surrogate of UTF-16 decodes and encodes as it is.)
std::optional<QString> decodeMarked(QByteArrayView bytes, Encoding encoding) {
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || encodeAsIs(text, TextFormat{encoding, true}) != bytes)
        return std::nullopt;
    return text;
}

QString markBytes(Encoding encoding) {
    switch (encoding) {
    case QStringConverter::Utf16LE:
        return QStringLiteral("FF FE");
    case QStringConverter::Utf16BE:
        return QStringLiteral("FE FF");
    case QStringConverter::Utf32LE:
        return QStringLiteral("FF FE 00 00");
    case QStringConverter::Utf32BE:
        return QStringLiteral("00 00 FE FF");
    default:
        return QStringLiteral("EF BB BF");
    }
}

// Throws when the bytes written for the text would not read back in its
// format and, beyond UTF-8, as the text itself. UTF-8 needs no second look
// unless the bytes start like another encoding's mark.
void checkReadsBack(QByteArrayView bytes, QStringView text, const TextFormat& format) {
    const auto marked = QStringConverter::encodingForData(bytes);
    if (format.encoding == QStringConverter::Utf8 && (!marked || *marked == QStringConverter::Utf8))
        return;
    const TextFileContent back = decodeTextFile(bytes);
    if (back.format.encoding == format.encoding &&
        (format.encoding == QStringConverter::Utf8 || (back.format == format && back.text == text)))
        return;
    const QString why =
        back.format.encoding != format.encoding && marked && *marked != format.encoding
            ? QStringLiteral("its bytes would start with %1, a %2 byte-order mark")
                  .arg(markBytes(*marked), encodingName(*marked))
            : QStringLiteral("%1 cannot hold all of its characters").arg(encodingName(format.encoding));
    throw TextFileError(
        QStringLiteral("The text would not read back as written: %1.").arg(why).toStdString());
}

} // namespace

TextFileContent decodeTextFile(QByteArrayView bytes) {
    if (const auto marked = QStringConverter::encodingForData(bytes);
        marked && *marked != QStringConverter::Utf8) {
        if (auto text = decodeMarked(bytes, *marked))
            return {std::move(*text), TextFormat{*marked, true}};
        return {decodeUtf8(bytes), TextFormat{}};
    }
    TextFileContent content;
    content.format.byteOrderMark = bytes.startsWith(kUtf8Mark);
    content.text = decodeUtf8(content.format.byteOrderMark ? bytes.sliced(3) : bytes);
    return content;
}

QByteArray encodeTextFile(QStringView text, const TextFormat& format) {
    QByteArray bytes = encodeAsIs(text, format);
    checkReadsBack(bytes, text, format);
    return bytes;
}

QByteArray encodeUtf8TextFile(QByteArray utf8, const TextFormat& format) {
    if (format.encoding != QStringConverter::Utf8)
        return encodeTextFile(QString::fromUtf8(utf8), format);
    if (format.byteOrderMark)
        utf8.prepend(kUtf8Mark);
    checkReadsBack(utf8, {}, format);
    return utf8;
}

QString encodingName(QStringConverter::Encoding encoding) {
    switch (encoding) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return QStringLiteral("UTF-16");
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return QStringLiteral("UTF-32");
    default:
        return QStringLiteral("UTF-8");
    }
}

} // namespace mb
