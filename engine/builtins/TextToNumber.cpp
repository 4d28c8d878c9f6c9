/*
 * Reads script number texts by handing the work to parseInteger and parseFloat. The only added
 * rule is the 32-bit range of textToInt32.
 */
#include "engine/builtins/TextToNumber.h"

#include "engine/values/NumberText.h"

namespace mb {

namespace {

// A leading sign is skipped before looking for '$' or a case-insensitive '0x'.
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
    // "$FFFFFFFF" parses as 4294967295. That is above INT32_MAX but fits in 32 bits and is
    // hexadecimal, so it becomes the pattern -1. Decimal 4294967295 is rejected.
    if (*v > INT32_MAX && *v <= 0xFFFFFFFFLL && isHexText(QStringView(text).trimmed()))
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
    return std::nullopt;
}

std::optional<double> textToFloat(const QString& text, const FormatSettings& fs) {
    return parseFloat(text, fs.DecimalSeparator, fs.DecimalSeparator == u'.');
}

} // namespace mb
