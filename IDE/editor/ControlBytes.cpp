/*
 * Copies a range of the control's bytes straight out of its buffer, around the gap, clamped to the
 * text length.
 */
#include "IDE/editor/ControlBytes.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstring>

namespace mb {

QByteArray controlBytes(QsciScintillaBase& editor, long start, long end) {
    using Sci = QsciScintillaBase;
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    start = std::clamp(start, 0L, length);
    end = std::clamp(end, start, length);
    // Each part is read only up to or from the gap, so the control need not move it. For example,
    // start 0, end 10, gap 4 copies 0–4 then 4–10.
    const long gap = std::clamp(editor.SendScintilla(Sci::SCI_GETGAPPOSITION), 0L, length);
    QByteArray bytes(end - start, Qt::Uninitialized);
    auto copy = [&](long from, long to) {
        if (to <= from)
            return;
        const auto* range = reinterpret_cast<const char*>(
            editor.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
        std::memcpy(bytes.data() + (from - start), range, static_cast<size_t>(to - from));
    };
    copy(start, std::min(end, gap));
    copy(std::max(start, gap), end);
    return bytes;
}

} // namespace mb
