#pragma once

#include <QString>

#include <cstring>

namespace mb {

// Appends s to target. A text that target holds alone, with room at its end
// (texts just made by Format or by a sum usually have some), takes the code
// units there directly, the short ones one by one; everything else goes
// through QString's own append, which also shares s with an empty target.
// s may be target itself or a part of it: the room at the end lies past
// what is read.
[[gnu::always_inline]] inline void appendText(QString& target, const QString& s) {
    QString::DataPointer& d = target.data_ptr();
    const qsizetype n = s.size();
    if (n == 0 || d.needsDetach() || d.freeSpaceAtEnd() < n) [[unlikely]] {
        target.append(s);
        return;
    }
    char16_t* out = d.data() + d.size;
    const char16_t* in = s.data_ptr().data();
    if (n <= 8) {
        for (qsizetype i = 0; i < n; ++i)
            out[i] = in[i];
    } else {
        std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(char16_t));
    }
    d.size += n;
    out[n] = u'\0';
}

// The same text: the same code units in the same place, not only equal ones.
// A value that holds the same text as another shares its memory.
inline bool sameText(const QString& a, const QString& b) {
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace mb
