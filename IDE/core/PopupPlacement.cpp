/*
 * Computes a pop-up's top-left corner from its size, its line and the editor's and screen's
 * rectangles, clamping into the editor first and the screen last.
 */
#include "IDE/core/PopupPlacement.h"

#include <algorithm>

namespace mb {

QPoint popupPosition(const QSize& size, const QPoint& belowLine, int lineHeight, const QRect& editor,
                     const QRect& screen) {
    QPoint at = belowLine;
    // QRect::bottom() lies one pixel inside the edge, hence the +1: a 100-high pop-up at y 980
    // still fits a screen whose bottom is 1079.
    if (at.y() + size.height() > screen.bottom() + 1)
        at.setY(belowLine.y() - lineHeight - size.height());
    at.setY(std::max(at.y(), screen.top()));
    if (size.width() <= editor.width())
        at.setX(std::clamp(at.x(), editor.left(), editor.right() + 1 - size.width()));
    at.setX(std::min(at.x(), screen.right() + 1 - size.width()));
    at.setX(std::max(at.x(), screen.left()));
    return at;
}

} // namespace mb
