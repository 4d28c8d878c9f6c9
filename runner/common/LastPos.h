#pragma once

#include <QString>

namespace mb {

// The 1-based position of the last occurrence of the character ch (its first
// character; 0 for an empty ch) in s; 0 when it does not occur.
qsizetype LastPos(const QString& ch, const QString& s);

} // namespace mb
