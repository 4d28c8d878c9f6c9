#pragma once

#include "shared/locale/FormatSettings.h"

#include <QString>

namespace mb {

// The FormatMaskText function: Value laid into an edit mask.
//
// An edit mask has up to three fields separated by ";": the mask, "0" when
// Value holds only the characters typed into the placeholders (anything else,
// or no field, when Value holds the literal characters too, at their
// places), and the character that shows an empty place ("_" by default).
// In the mask:
//   L l   a letter (required, optional)     A a   a letter or digit
//   C c   any character                     0 9   a digit
//   #     a digit or a sign                 _     a space
//   >     capitals from here on             <     small letters from here on
//   <>    no case change from here on       \     the next character as it is
//   :  /  the time and date separators      !     a short Value fills the
//                                                 places from the right
// Other characters are written as they stand. A character of Value that does
// not fit its place, and a place that Value does not reach, show the blank
// character.
QString formatMaskText(const QString& editMask, const QString& value,
                       const FormatSettings& fs = formatSettings());

} // namespace mb
