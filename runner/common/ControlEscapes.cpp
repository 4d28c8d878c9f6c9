/*
 * Turns text into a form that a log line or terminal shows literally: control characters and
 * line-steering format characters become backslash escapes, and UTF-16 units that stand for bytes
 * which were not UTF-8 become \xhh. Both functions find those units through unitByte.
 */
#include "runner/common/ControlEscapes.h"

#include "shared/text/LosslessUtf8.h"

#include <algorithm>

namespace mb {

bool isEscapedControl(char16_t c) {
    return (c < 0x20 && c != u'\t') || (c >= 0x7f && c <= 0x9f) ||
           // Line and paragraph separators, bidirectional embeddings, overrides and isolates.
           c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendHex(QString& out, const char* prefix, unsigned value, int digits) {
    out += QLatin1String(prefix);
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += QLatin1Char(kHex[(value >> shift) & 0xf]);
}

} // namespace

QString escapeControls(const QString& text) {
    const auto needs = [](QChar c) { return isEscapedControl(c.unicode()) || c.isSurrogate(); };
    // Most text needs nothing and is returned as it is, without building a copy.
    if (std::none_of(text.begin(), text.end(), needs))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isLoneSurrogate(text, i)) {
            // A unit with a byte behind it shows as that byte; any other lone surrogate shows as
            // its own code unit.
            const int byte = unitByte(text, i);
            if (byte >= 0)
                appendHex(out, "\\x", unsigned(byte), 2);
            else
                appendHex(out, "\\u", c, 4);
        } else if (!isEscapedControl(c)) {
            out += text[i];
        } else if (c == u'\r') {
            out += QLatin1String("\\r");
        } else if (c == u'\n') {
            out += QLatin1String("\\n");
        } else if (c < 0x80) {
            appendHex(out, "\\x", c, 2);
        } else {
            appendHex(out, "\\u", c, 4);
        }
    }
    return out;
}

QString escapeNameBytes(const QByteArray& bytes) {
    const QString text = decodeUtf8(bytes);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Valid UTF-8 passes through as decoded text, control characters included; only units that
        // stand for bytes are escaped.
        const int byte = unitByte(text, i);
        if (byte >= 0)
            appendHex(out, "\\x", unsigned(byte), 2);
        else
            out += text[i];
    }
    return out;
}

} // namespace mb
