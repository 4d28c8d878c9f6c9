#pragma once

#include "engine/language/VarRecs.h"
#include "shared/locale/FormatSettings.h"

#include <QString>

namespace mb {

// The Format function: Fmt with "%" directives filled from the arguments.
//
//   "%" [index ":"] ["-"] [width] ["." precision] type
//
// index, width and precision are decimal numbers or "*" (the next argument,
// an integer); an index picks the argument (from 0) and the following
// directives continue after it; "-" pads on the right. Types (either case):
//   d  decimal integer; the precision is the least number of digits
//   u  the same, unsigned (a negative 32-bit value as its 32-bit pattern)
//   x  hexadecimal integer in capitals; the precision as for d
//   e  scientific "d.ddddE+ddd" with precision digits (15)
//   f  fixed with precision decimals (2)
//   g  general: fixed or scientific with precision significant digits (15)
//   n  as f with thousands separators
//   m  money in the currency format of the settings (CurrencyDecimals)
//   s  text; the precision is the largest number of characters
//   p  an integer (an object reference) as 8 hexadecimal digits
// e f g n m take integers too. "%%" is a percent sign.
//
// The arguments are typed as VariantArrayToVarRecs types the elements of
// Format's array: integers and 64-bit integers, floats, texts, Booleans
// (which no directive takes). A directive without an argument raises "No
// argument for format '...'", a directive that does not fit its argument or
// cannot be read raises "Format '...' invalid or incompatible with argument"
// (EConvertError).
QString formatText(const QString& fmt, const TVarRecArray& args, const FormatSettings& fs = formatSettings());
// The same with the arguments as Format's array value holds them (anything
// but an array gives no arguments).
QString formatText(const QString& fmt, const Variant& args, const FormatSettings& fs);
// The same with the process-wide settings, read only when a directive needs
// them.
QString formatText(const QString& fmt, const Variant& args);

// Money with the settings' currency string and positive and negative
// currency formats.
QString formatMoney(double value, int decimals, const FormatSettings& fs = formatSettings());

} // namespace mb
