#include "IDE/core/Utf8Text.h"

#include "shared/text/LosslessUtf8.h"

namespace mb {

QString decodeUtf8Lenient(QByteArrayView bytes) {
    QString text = decodeUtf8(bytes);
    if (bytes.isValidUtf8())
        return text;
    // The lossless reading gives each invalid byte a unit of its own; the
    // search shows it as the replacement character.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (unitByte(text, i) >= 0)
            text[i] = QChar::ReplacementCharacter;
    return text;
}

qsizetype Utf8Offsets::byteOffset(qsizetype utf16Index) {
    while (unit_ < utf16Index && byte_ < bytes_.size()) {
        const qsizetype length = utf8SequenceLength(bytes_, byte_);
        const int units = length == 4 ? 2 : 1; // beyond the first plane: a pair
        if (unit_ + units > utf16Index)
            break;
        unit_ += units;
        byte_ += length == 0 ? 1 : length; // an invalid byte is one unit
    }
    return byte_;
}

} // namespace mb
