#include "IDE/core/Utf8Text.h"

namespace mb {

namespace {

struct Sequence {
    int bytes;     // how many bytes it takes
    char32_t code; // the character; U+FFFD for an invalid byte
};

bool continuation(QByteArrayView bytes, qsizetype i, unsigned char low = 0x80, unsigned char high = 0xBF) {
    if (i >= bytes.size())
        return false;
    const auto b = static_cast<unsigned char>(bytes[i]);
    return b >= low && b <= high;
}

// One sequence as RFC 3629 allows it: no overlong forms, no surrogates,
// nothing beyond U+10FFFF. Anything else is one invalid byte.
Sequence sequenceAt(QByteArrayView bytes, qsizetype i) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80)
        return {1, b0};
    auto bits = [&](qsizetype k) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    };
    if (b0 >= 0xC2 && b0 <= 0xDF && continuation(bytes, i + 1))
        return {2, (char32_t(b0 & 0x1F) << 6) | bits(1)};
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned char low = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = b0 == 0xED ? 0x9F : 0xBF;
        if (continuation(bytes, i + 1, low, high) && continuation(bytes, i + 2))
            return {3, (char32_t(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2)};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char low = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = b0 == 0xF4 ? 0x8F : 0xBF;
        if (continuation(bytes, i + 1, low, high) && continuation(bytes, i + 2) && continuation(bytes, i + 3))
            return {4, (char32_t(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3)};
    }
    return {1, QChar::ReplacementCharacter};
}

} // namespace

QString decodeUtf8Lenient(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype units = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out[units++] = b;
            ++i;
            continue;
        }
        const Sequence s = sequenceAt(bytes, i);
        if (QChar::requiresSurrogates(s.code)) {
            out[units++] = QChar::highSurrogate(s.code);
            out[units++] = QChar::lowSurrogate(s.code);
        } else {
            out[units++] = static_cast<char16_t>(s.code);
        }
        i += s.bytes;
    }
    text.truncate(units);
    return text;
}

qsizetype Utf8Offsets::byteOffset(qsizetype utf16Index) {
    while (unit_ < utf16Index && byte_ < bytes_.size()) {
        const Sequence s = sequenceAt(bytes_, byte_);
        const int units = QChar::requiresSurrogates(s.code) ? 2 : 1;
        if (unit_ + units > utf16Index)
            break;
        unit_ += units;
        byte_ += s.bytes;
    }
    return byte_;
}

} // namespace mb
