/*
 * Converts between bytes and QString so that invalid UTF-8 survives as byte units. Decoding uses
 * Qt's decoder when the whole input is valid. Otherwise it walks sequences with
 * utf8SequenceLength, copying valid ones as code points and each bad byte as its unit. Encoding
 * uses toUtf8 unless a byte unit is present; otherwise it walks the units and writes pairs and
 * byte units by hand. isLoneSurrogate lets TextCase.cpp keep such units through case changes.
 */
#include "shared/text/LosslessUtf8.h"

#include <QStringDecoder>

namespace mb {

namespace {

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

unsigned char byteAt(QByteArrayView bytes, qsizetype at) {
    return static_cast<unsigned char>(bytes[at]);
}

} // namespace

qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at) {
    const unsigned char b = byteAt(bytes, at);
    if (b < 0x80)
        return 1;
    qsizetype len = 0;
    // Only the second byte gets a narrowed range; the bytes after it always take 80..BF.
    unsigned char lo = 0x80, hi = 0xbf; // the range of the second byte
    if (b >= 0xc2 && b <= 0xdf) {
        len = 2;
    } else if (b >= 0xe0 && b <= 0xef) {
        len = 3;
        if (b == 0xe0)
            lo = 0xa0; // no overlong forms
        else if (b == 0xed)
            hi = 0x9f; // no surrogates
    } else if (b >= 0xf0 && b <= 0xf4) {
        len = 4;
        if (b == 0xf0)
            lo = 0x90;
        else if (b == 0xf4)
            hi = 0x8f; // nothing above U+10FFFF
    } else {
        // C0, C1, F5..FF and the continuation bytes 80..BF start no sequence.
        return 0;
    }
    // The length is checked first, so a sequence cut short by the end, such as E2 as the last
    // byte, gives 0 without reading past it.
    if (at + len > bytes.size() || byteAt(bytes, at + 1) < lo || byteAt(bytes, at + 1) > hi)
        return 0;
    for (qsizetype k = 2; k < len; ++k)
        if (byteAt(bytes, at + k) < 0x80 || byteAt(bytes, at + k) > 0xbf)
            return 0;
    return len;
}

qsizetype firstInvalidUtf8(QByteArrayView bytes) {
    // Qt's check settles the common all-valid case without the walk.
    if (bytes.isValidUtf8())
        return -1;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype len = utf8SequenceLength(bytes, i);
        if (len == 0)
            return i;
        i += len;
    }
    return -1;
}

QString decodeUtf8(QByteArrayView bytes) {
    if (bytes.isValidUtf8()) {
        // A byte-order mark is a character like any other here.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        return decoder.decode(bytes);
    }
    // Every byte gives at most one unit (four bytes give two).
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    char16_t* const start = to;
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char b = byteAt(bytes, i);
        if (b < 0x80) {
            *to++ = b;
            ++i;
            continue;
        }
        const qsizetype len = utf8SequenceLength(bytes, i);
        if (len == 0) {
            *to++ = byteUnit(b);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits: 0x7f >> 2 = 0x1f for two bytes, >> 3 = 0x0f for
        // three, >> 4 = 0x07 for four.
        char32_t cp = b & (0x7f >> len);
        for (qsizetype k = 1; k < len; ++k)
            cp = (cp << 6) | (byteAt(bytes, i + k) & 0x3f);
        // Above U+FFFF the value is split into a pair: U+1F600 gives 0xF600 after the subtraction,
        // hence D83D then DE00.
        if (cp > 0xffff) {
            *to++ = char16_t(0xd800 + ((cp - 0x10000) >> 10));
            *to++ = char16_t(0xdc00 + ((cp - 0x10000) & 0x3ff));
        } else {
            *to++ = char16_t(cp);
        }
        i += len;
    }
    // Drops the unused tail of the buffer, since each multi-byte sequence gives fewer units than
    // bytes.
    out.truncate(to - start);
    return out;
}

int unitByte(QStringView text, qsizetype at) {
    const char16_t u = text[at].unicode();
    // Only U+DC80..U+DCFF can stand for a byte, because bytes 00..7F always decode as themselves.
    if (u < byteUnit(0x80) || u > byteUnit(0xff))
        return -1;
    // After a high surrogate the unit is the low half of a pair: D800 DC80 is U+10080, not byte
    // 0x80.
    if (at > 0 && isHighSurrogate(text[at - 1].unicode()))
        return -1;
    return u - 0xDC00;
}

bool isLoneSurrogate(QStringView text, qsizetype at) {
    const char16_t c = text[at].unicode();
    // A high surrogate is lone at the end or before a unit that is not low; a low one is lone at
    // the start or after a unit that is not high.
    if (isHighSurrogate(c))
        return at + 1 == text.size() || !isLowSurrogate(text[at + 1].unicode());
    if (isLowSurrogate(c))
        return at == 0 || !isHighSurrogate(text[at - 1].unicode());
    return false;
}

bool hasByteUnits(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (unitByte(text, i) >= 0)
            return true;
    return false;
}

QByteArray encodeUtf8(QStringView text) {
    if (!hasByteUnits(text))
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() + text.size() / 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            out.append(char(u));
        } else if (u < 0x800) {
            out.append(char(0xc0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3f)));
        } else if (isHighSurrogate(u) && i + 1 < n && isLowSurrogate(text[i + 1].unicode())) {
            const char32_t cp = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (text[i + 1].unicode() - 0xdc00);
            out.append(char(0xf0 | (cp >> 18)));
            out.append(char(0x80 | ((cp >> 12) & 0x3f)));
            out.append(char(0x80 | ((cp >> 6) & 0x3f)));
            out.append(char(0x80 | (cp & 0x3f)));
            ++i;
        } else if (const int byte = unitByte(text, i); byte >= 0) {
            out.append(char(byte));
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            out.append('?');
        } else {
            // Remaining units U+0800..U+FFFF outside the surrogates take three bytes: U+20AC gives
            // E2 82 AC.
            out.append(char(0xe0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3f)));
            out.append(char(0x80 | (u & 0x3f)));
        }
    }
    return out;
}

} // namespace mb
