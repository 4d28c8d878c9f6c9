#pragma once

#include <QRect>
#include <QSize>
#include <QString>

namespace mb {

// The confirmation's question for one occurrence of the search text.
QString replaceQuestionText(const QString& searchText);

// Where the replace confirmation goes, next to the match and inside the
// editor (screen coordinates): x is the match's left edge, y1 the top and y2
// the bottom of its line.
//  - An editor not wider than the dialog has it centred on the editor; else
//    it starts at x, moved left so as not to reach past the editor's right edge.
//  - A match whose line ends below two thirds of the editor's height has the
//    dialog 4 pixels above the line; otherwise 4 pixels below it.
QRect confirmReplaceBounds(const QRect& editorRect, int x, int y1, int y2, const QSize& dialogSize);

} // namespace mb
