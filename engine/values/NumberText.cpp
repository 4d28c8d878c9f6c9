/*
 * Converts between numbers and their texts for the value type. parseInteger and parseFloat trim
 * blanks, check the text one character at a time and give nullopt for anything they reject.
 * parseFloat rebuilds the number as a plain ASCII string so that std::from_chars can read it.
 * integerText takes 0 to 999 from a compile-time table of shared texts; it writes longer numbers
 * straight into a text from newText, two digits at a time from a table of digit pairs.
 * currencyText formats ten-thousandths with the locale's decimal separator.
 */
#include "engine/values/NumberText.h"

#include "engine/values/TextMemory.h"
#include "shared/locale/FormatSettings.h"

#include <charconv>
#include <cstring>
#include <string>

namespace mb {

namespace {

QStringView trimmed(QStringView t) {
    return t.trimmed();
}

// Gives the value of a hexadecimal digit in either case, or -1 for any other character, which
// makes the caller reject the whole text.
int hexDigit(QChar c) {
    char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int64_t> parseInteger(QStringView text) {
    QStringView t = trimmed(text);
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    // A sign is allowed only before the prefix: "-$10" is read, "$-10" is not.
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", is not a number.
    if (i >= t.size())
        return std::nullopt;
    // Accumulate as a negative number so that the smallest value fits.
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
        int d = base == 16 ? hexDigit(t[i])
                           : (t[i].unicode() >= '0' && t[i].unicode() <= '9' ? t[i].unicode() - '0' : -1);
        if (d < 0)
            return std::nullopt;
        // A shift is refused once the top four bits are in use, so at most sixteen significant
        // hexadecimal digits fit. Leading zeros pass because they leave the value at 0.
        if (base == 16) {
            // Hexadecimal texts give the bit pattern: $FFFFFFFFFFFFFFFF is -1.
            if (static_cast<std::uint64_t>(value) >> 60)
                return std::nullopt;
            value = static_cast<std::int64_t>((static_cast<std::uint64_t>(value) << 4) |
                                              static_cast<unsigned>(d));
            continue;
        }
        // This check comes before value * 10 - d: with value >= (INT64_MIN + d) / 10 the result
        // stays at or above INT64_MIN.
        if (value < (INT64_MIN + d) / 10)
            return std::nullopt;
        value = value * 10 - d;
    }
    // A sign before a hexadecimal text negates the bit pattern: "-$1" gives -1 and
    // "-$FFFFFFFFFFFFFFFF" gives 1.
    if (base == 16)
        return negative ? -value : value;
    // The decimal value was built negative, and a positive text flips it. INT64_MIN has no
    // positive counterpart, so "9223372036854775808" is refused while "-9223372036854775808" is
    // kept.
    if (!negative) {
        if (value == INT64_MIN)
            return std::nullopt;
        return -value;
    }
    return value;
}

std::optional<double> parseFloat(QStringView text) {
    // Accepts both the locale's decimal separator and ".".
    return parseFloat(text, formatSettings().DecimalSeparator, true);
}

std::optional<double> parseFloat(QStringView text, QChar sep, bool alsoDot) {
    QStringView t = trimmed(text);
    // Texts longer than 400 code units are refused before anything is copied.
    if (t.isEmpty() || t.size() > 400)
        return std::nullopt;
    std::string s;
    s.reserve(static_cast<std::size_t>(t.size()));
    qsizetype i = 0;
    // Only "-" goes into the copy, since std::from_chars takes no leading "+".
    if (t[0] == u'+' || t[0] == u'-') {
        if (t[0] == u'-')
            s += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    bool exponent = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        char16_t u = c.unicode();
        if (u >= '0' && u <= '9') {
            s += static_cast<char>(u);
            digits = true;
        } else if ((c == sep || (alsoDot && u == '.')) && !point && !exponent) {
            // At most one separator is taken, and none inside the exponent. It becomes "." for
            // from_chars, whatever the locale uses.
            s += '.';
            point = true;
        } else if ((u == 'e' || u == 'E') && digits && !exponent) {
            // An exponent needs mantissa digits before it and at least one character after its
            // optional sign: "1e5" and "1e-5" pass, while "e5", "1e" and "1e+" are refused.
            s += 'e';
            exponent = true;
            if (i + 1 < t.size() && (t[i + 1] == u'+' || t[i + 1] == u'-'))
                s += static_cast<char>(t[++i].unicode());
            if (i + 1 >= t.size())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or separator, such as "-" or ",", has no digits.
    if (!digits)
        return std::nullopt;
    double value = 0;
    // A result that does not fit a double, such as "1e999", comes back with an error code and
    // gives nullopt.
    auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return value;
}

namespace {

// The texts of 0 to 999, each ending in a NUL, for texts that share them
// instead of a copy of their own.
struct SmallNumberTexts {
    // Each entry has four units: up to three digits, then the NUL that zero-initialisation leaves
    // after them.
    char16_t text[1000][4] = {};
    unsigned char size[1000] = {};
};

constexpr SmallNumberTexts makeSmallNumberTexts() {
    SmallNumberTexts t;
    // Digits are written from the last one back: 42 gives '4', '2' and size 2.
    for (int v = 0; v < 1000; ++v) {
        const int n = v < 10 ? 1 : v < 100 ? 2 : 3;
        int rest = v;
        for (int i = n - 1; i >= 0; --i) {
            t.text[v][i] = static_cast<char16_t>(u'0' + rest % 10);
            rest /= 10;
        }
        t.size[v] = static_cast<unsigned char>(n);
    }
    return t;
}

constexpr SmallNumberTexts kSmallNumberTexts = makeSmallNumberTexts();

} // namespace

namespace {

// The two code units of each number from 00 to 99, side by side.
struct DigitPairs {
    char16_t units[100][2];
};

constexpr DigitPairs makeDigitPairs() {
    DigitPairs pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs.units[i][0] = static_cast<char16_t>(u'0' + i / 10);
        pairs.units[i][1] = static_cast<char16_t>(u'0' + i % 10);
    }
    return pairs;
}

constexpr DigitPairs kDigitPairs = makeDigitPairs();

} // namespace

// Writes count digits of n backwards, so the last digit lands just before end; only count digits
// are written. For n = 12345 and count 5, the loop writes "2345" and leaves n = 1, the pair step
// is skipped, and the single step writes '1'.
void writeDecimalDigits(std::uint64_t n, char16_t* end, int count) {
    // Four digits a step: the two pairs of a step do not wait for each other.
    for (; count >= 4; count -= 4) {
        const auto four = static_cast<std::uint32_t>(n % 10000);
        n /= 10000;
        end -= 4;
        std::memcpy(end, kDigitPairs.units[four / 100], sizeof(kDigitPairs.units[0]));
        std::memcpy(end + 2, kDigitPairs.units[four % 100], sizeof(kDigitPairs.units[0]));
    }
    if (count >= 2) {
        end -= 2;
        std::memcpy(end, kDigitPairs.units[n % 100], sizeof(kDigitPairs.units[0]));
        n /= 100;
        count -= 2;
    }
    if (count == 1)
        *--end = static_cast<char16_t>(u'0' + n % 10);
}

QString integerText(std::int64_t value) {
    if (value >= 0 && value < 1000) {
        // Read-only text that copies share without counting; a change of
        // one makes a copy of its own first.
        const auto i = static_cast<std::size_t>(value);
        // The text points into the static table, so making it allocates nothing.
        return QString::fromRawData(reinterpret_cast<const QChar*>(kSmallNumberTexts.text[i]),
                                    kSmallNumberTexts.size[i]);
    }
    // Negating in unsigned arithmetic gives the magnitude of INT64_MIN too, which signed negation
    // cannot hold.
    const std::uint64_t n = value < 0 ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const int digits = decimalDigitCount(n);
    // The digits go straight into the text.
    QString text = newText(digits + (value < 0 ? 1 : 0));
    char16_t* p = reinterpret_cast<char16_t*>(text.data());
    if (value < 0)
        *p++ = u'-';
    // The digits end where the text ends, just after the sign when the value is negative.
    writeDecimalDigits(n, p + digits, digits);
    return text;
}

QString currencyText(std::int64_t scaled) {
    bool negative = scaled < 0;
    // Unsigned negation again, so that INT64_MIN also has a magnitude.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / 10000);
    std::uint64_t frac = magnitude % 10000;
    // The fraction is padded to four places and its trailing zeros are dropped. For -12500 the
    // whole part gives "-1", and 2500 becomes "2500" and then "25", so the text is "-1.25" with
    // "." as separator. 30000 gives just "3".
    if (frac != 0) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        out += formatSettings().DecimalSeparator;
        out += f;
    }
    return out;
}

} // namespace mb
