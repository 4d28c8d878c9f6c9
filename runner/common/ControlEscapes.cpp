#include "runner/common/ControlEscapes.h"

#include <algorithm>

namespace mb {

bool isEscapedControl(char16_t c) {
    return (c < 0x20 && c != u'\t') || (c >= 0x7f && c <= 0x9f) ||
           // Line and paragraph separators, bidirectional embeddings, overrides and isolates.
           c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

QString escapeControls(const QString& text) {
    const auto needs = [](QChar c) { return isEscapedControl(c.unicode()); };
    if (std::none_of(text.begin(), text.end(), needs))
        return text;
    static constexpr char kHex[] = "0123456789abcdef";
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!isEscapedControl(c)) {
            out += ch;
        } else if (c == u'\r') {
            out += QLatin1String("\\r");
        } else if (c == u'\n') {
            out += QLatin1String("\\n");
        } else if (c < 0x80) {
            out += QLatin1String("\\x");
            out += QLatin1Char(kHex[c >> 4]);
            out += QLatin1Char(kHex[c & 0xf]);
        } else {
            out += QLatin1String("\\u");
            for (int shift = 12; shift >= 0; shift -= 4)
                out += QLatin1Char(kHex[(c >> shift) & 0xf]);
        }
    }
    return out;
}

namespace {

// Length of the valid UTF-8 sequence at bytes[i], 0 when none starts there
// (a stray or missing continuation byte, an overlong form, a surrogate, or a
// value beyond U+10FFFF).
qsizetype utf8SequenceAt(const QByteArray& bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char b = at(i);
    if (b < 0x80)
        return 1;
    qsizetype len = 0;
    unsigned char lo = 0x80, hi = 0xbf; // range of the second byte
    if (b >= 0xc2 && b <= 0xdf) {
        len = 2;
    } else if (b >= 0xe0 && b <= 0xef) {
        len = 3;
        if (b == 0xe0)
            lo = 0xa0;
        else if (b == 0xed)
            hi = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        len = 4;
        if (b == 0xf0)
            lo = 0x90;
        else if (b == 0xf4)
            hi = 0x8f;
    } else {
        return 0;
    }
    if (i + len > bytes.size() || at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    for (qsizetype k = 2; k < len; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xbf)
            return 0;
    return len;
}

} // namespace

QString escapeNameBytes(const QByteArray& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    QString out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype len = utf8SequenceAt(bytes, i);
        if (len > 0) {
            out += QString::fromUtf8(bytes.constData() + i, len);
            i += len;
            continue;
        }
        const unsigned char b = static_cast<unsigned char>(bytes[i++]);
        out += QLatin1String("\\x");
        out += QLatin1Char(kHex[b >> 4]);
        out += QLatin1Char(kHex[b & 0xf]);
    }
    return out;
}

} // namespace mb
