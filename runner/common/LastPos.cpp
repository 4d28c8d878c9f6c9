/*
 * Finds the 1-based position of the last occurrence of ch's first character in s.
 */
#include "runner/common/LastPos.h"

namespace mb {

qsizetype LastPos(const QString& ch, const QString& s) {
    if (ch.isEmpty())
        return 0;
    // lastIndexOf gives -1 when the character is absent, so the result is 0.
    return s.lastIndexOf(ch.front()) + 1;
}

} // namespace mb
