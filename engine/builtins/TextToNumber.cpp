#include "engine/builtins/TextToNumber.h"

#include "engine/values/NumberText.h"

#include <charconv>
#include <string>

namespace mb {

namespace {

bool isHexText(QStringView t) {
    if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+'))
        t = t.mid(1);
    return t.startsWith(u'$') || t.startsWith(QLatin1StringView("0x"), Qt::CaseInsensitive);
}

} // namespace

std::optional<std::int64_t> textToInt64(const QString& text) {
    return parseInteger(text);
}

std::optional<std::int32_t> textToInt32(const QString& text) {
    std::optional<std::int64_t> v = parseInteger(text);
    if (!v)
        return std::nullopt;
    if (*v >= INT32_MIN && *v <= INT32_MAX)
        return static_cast<std::int32_t>(*v);
    if (*v > INT32_MAX && *v <= 0xFFFFFFFFLL && isHexText(QStringView(text).trimmed()))
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
    return std::nullopt;
}

std::optional<double> textToFloat(const QString& text, const FormatSettings& fs) {
    QStringView t = QStringView(text).trimmed();
    if (t.isEmpty() || t.size() > 400)
        return std::nullopt;
    std::string s;
    s.reserve(static_cast<std::size_t>(t.size()));
    qsizetype i = 0;
    if (t[0] == u'+' || t[0] == u'-') {
        if (t[0] == u'-')
            s += '-';
        ++i;
    }
    bool mantissaDigits = false, point = false;
    for (; i < t.size(); ++i) {
        char16_t u = t[i].unicode();
        if (u >= '0' && u <= '9') {
            s += static_cast<char>(u);
            mantissaDigits = true;
        } else if (t[i] == fs.DecimalSeparator && !point) {
            s += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!mantissaDigits)
        return std::nullopt;
    if (i < t.size()) {
        if (t[i] != u'e' && t[i] != u'E')
            return std::nullopt;
        s += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            s += static_cast<char>(t[i++].unicode());
        bool expDigits = false;
        for (; i < t.size(); ++i) {
            char16_t u = t[i].unicode();
            if (u < '0' || u > '9')
                return std::nullopt;
            s += static_cast<char>(u);
            expDigits = true;
        }
        if (!expDigits)
            return std::nullopt;
    }
    double value = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return value;
}

} // namespace mb
