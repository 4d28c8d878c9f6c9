#pragma once

#include "shared/locale/FormatSettings.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace mb {

// How StrToInt, StrToInt64 and StrToFloat (and ValidInt, ValidFloat) read
// texts. Blanks around the number are allowed.
//
// Whole numbers: an optional sign and decimal digits, or "$" / "0x" and
// hexadecimal digits; a hexadecimal text of up to 8 digits is a 32-bit pattern
// ($FFFFFFFF is -1).
std::optional<std::int32_t> textToInt32(const QString& text);
std::optional<std::int64_t> textToInt64(const QString& text);
// Floats: an optional sign, digits with the settings' decimal separator (and
// no other), an optional exponent "E" with an optional sign and digits.
std::optional<double> textToFloat(const QString& text, const FormatSettings& fs = formatSettings());

} // namespace mb
