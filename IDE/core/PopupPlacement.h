#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace mb {

// Where a completion pop-up or a parameter hint of the size goes (screen
// coordinates). belowLine is where it would start: at the text it belongs
// to, just under that text's line, which is lineHeight high.
//  - Below the line when it fits on the screen there, else above the line.
//  - Starting at the text, moved left so as to end within the editor when it
//    is not wider than the editor, and in any case within the screen.
QPoint popupPosition(const QSize& size, const QPoint& belowLine, int lineHeight, const QRect& editor,
                     const QRect& screen);

} // namespace mb
