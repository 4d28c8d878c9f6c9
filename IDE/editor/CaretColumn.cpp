/*
 * Reports the caret's column and line, caching the answer by caret position. A text change clears
 * the cache, because the same position can then fall in another column.
 */
#include "IDE/editor/CaretColumn.h"

#include <Qsci/qsciscintilla.h>

namespace mb {

using Sci = QsciScintillaBase;

CaretColumn::CaretColumn(QsciScintilla& editor) : QObject(&editor), editor_(editor) {
    connect(&editor_, &QsciScintilla::textChanged, this, [this] { position_ = -1; });
}

QPoint CaretColumn::caretPoint() {
    const long position = editor_.SendScintilla(Sci::SCI_GETCURRENTPOS);
    if (position != position_) {
        const long line =
            editor_.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        const long lineStart =
            editor_.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long column =
            editor_.SendScintilla(Sci::SCI_COUNTCHARACTERS, static_cast<unsigned long>(lineStart), position);
        point_ = QPoint(static_cast<int>(column) + 1, static_cast<int>(line) + 1);
        position_ = position;
    }
    return point_;
}

} // namespace mb
