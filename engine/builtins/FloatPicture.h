#pragma once

#include "shared/locale/FormatSettings.h"

#include <QString>

namespace mb {

// The FormatFloat function: a float laid into a picture.
//
// A picture has up to three sections separated by ";": for positive values,
// for negative values (written without a minus sign of its own; an empty or
// missing one means the first section with a minus sign) and for values that
// round to zero. In a section:
//   0       a digit, a zero when there is none
//   #       a digit when there is one
//   .       the decimal separator (the first one counts)
//   ,       thousands separators between the groups of the integral part
//   E+ E-   scientific notation (e+ e- for a small "e"); the zeros after it give
//           the least number of exponent digits; "+" always writes the sign,
//           "-" only a minus
//   "x" 'x' quoted text, written as it stands
// Any other character is written as it stands. Digits beyond the placeholders
// of the integral part are all written; decimals are rounded half away from
// zero (from the value's 17 significant digits); a decimal separator without
// digits after it is left out. An empty picture gives the general format with
// 15 significant digits.
QString formatFloatPicture(const QString& picture, double value, const FormatSettings& fs = formatSettings());

} // namespace mb
