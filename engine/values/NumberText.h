#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

namespace mb {

// How the value type reads numbers from texts. Blanks around the number are
// allowed. Whole numbers: an optional sign and decimal digits, or "$" / "0x"
// and hexadecimal digits. Floats: an optional sign, digits with the locale's
// decimal separator or ".", an optional exponent.
std::optional<std::int64_t> parseInteger(QStringView text);
std::optional<double> parseFloat(QStringView text);
// The same with the given decimal separator, and "." besides it only when
// alsoDot is set.
std::optional<double> parseFloat(QStringView text, QChar separator, bool alsoDot);

// A whole number as decimal text ("-" before a negative one), in one
// allocation; the texts of 0 to 999 are shared read-only texts.
QString integerText(std::int64_t value);

// The number of decimal digits of n, and the digits themselves written so
// that they end at `end` (one code unit at a time: a caller that copies
// them on at once with wide loads would wait for the writes to land).
inline int decimalDigitCount(std::uint64_t n) {
    // The bit length gives the count or one less (log10(2) ~ 1233 / 4096);
    // 0 is counted as 1.
    static constexpr auto kPowers = [] {
        std::array<std::uint64_t, 20> powers{};
        std::uint64_t p = 1;
        for (std::uint64_t& power : powers) {
            power = p;
            p *= 10; // wraps after the last one, which is not kept
        }
        return powers;
    }();
    const int low = (std::bit_width(n | 1) * 1233) >> 12;
    return low + ((n | 1) >= kPowers[low] ? 1 : 0);
}
void writeDecimalDigits(std::uint64_t n, char16_t* end, int count);

// A currency value (ten-thousandths) as text: no trailing zeros after the
// decimal separator, none at all for a whole amount.
QString currencyText(std::int64_t scaled);

} // namespace mb
