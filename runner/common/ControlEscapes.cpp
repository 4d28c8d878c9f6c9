#include "runner/common/ControlEscapes.h"

#include <algorithm>

namespace mb {

bool isEscapedControl(char16_t c) {
    return (c < 0x20 && c != u'\t') || (c >= 0x7f && c <= 0x9f);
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
            out += QLatin1String("\\u00");
            out += QLatin1Char(kHex[c >> 4]);
            out += QLatin1Char(kHex[c & 0xf]);
        }
    }
    return out;
}

} // namespace mb
