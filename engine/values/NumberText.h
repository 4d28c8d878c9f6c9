#pragma once

#include <QString>
#include <QStringView>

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
// allocation.
QString integerText(std::int64_t value);

// A currency value (ten-thousandths) as text: no trailing zeros after the
// decimal separator, none at all for a whole amount.
QString currencyText(std::int64_t scaled);

} // namespace mb
