/*
 * Base64 coding done in slices, so that a stop flag can end the work between slices. Encoding
 * slices are whole 3-byte groups and decoding slices whole 4-letter groups, so the joined
 * per-slice results match a single pass over everything.
 */
#include "shared/crypto/Base64.h"

#include <algorithm>

namespace mb {

namespace {
// Whole groups (3 bytes, 4 letters), so that the blocks code as one piece would.
constexpr qsizetype kBytesPerBlock = qsizetype(kStopCheckBlock) / 3 * 3;
// The letters that one encoding slice becomes, so decoding slices also end on group boundaries.
constexpr qsizetype kLettersPerBlock = kBytesPerBlock / 3 * 4;
} // namespace

QString base64Encode(const QByteArray& bytes, StopFlag stop) {
    QByteArray letters;
    letters.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype at = 0; at < bytes.size(); at += kBytesPerBlock) {
        if (stopRequested(stop))
            return {};
        letters +=
            QByteArray::fromRawData(bytes.constData() + at, std::min(kBytesPerBlock, bytes.size() - at))
                .toBase64();
    }
    return QString::fromLatin1(letters);
}

QByteArray base64Decode(const QString& text, StopFlag stop) {
    QByteArray letters(text.size(), Qt::Uninitialized);
    char* out = letters.data();
    qsizetype count = 0;
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    // The first pass copies only alphabet letters, as single bytes, and checks the stop flag every
    // kStopCheckBlock characters.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i % kStopCheckBlock == 0 && stopRequested(stop))
            return {};
        const char16_t u = in[i];
        if (u == u'=')
            break;
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' ||
            u == u'/')
            out[count++] = static_cast<char>(u);
    }
    letters.truncate(count);
    QByteArray bytes;
    // Reserves rounding up: 10 letters leave room for 10/4*3+3 = 9 bytes, while at most 7 can be
    // decoded.
    bytes.reserve(count / 4 * 3 + 3);
    for (qsizetype at = 0; at < count; at += kLettersPerBlock) {
        if (stopRequested(stop))
            return {};
        bytes += QByteArray::fromBase64(
            QByteArray::fromRawData(letters.constData() + at, std::min(kLettersPerBlock, count - at)));
    }
    return bytes;
}

} // namespace mb
