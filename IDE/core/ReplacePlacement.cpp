/*
 * Builds the replace confirmation's question and the dialog's rectangle next to the match, inside
 * the editor.
 */
#include "IDE/core/ReplacePlacement.h"

#include <cmath>

namespace mb {

QString replaceQuestionText(const QString& searchText) {
    return QStringLiteral("Replace this occurence of \"%1\"?").arg(searchText);
}

QRect confirmReplaceBounds(const QRect& editorRect, int x, int y1, int y2, const QSize& dialogSize) {
    const int width = dialogSize.width();
    const int height = dialogSize.height();
    int left;
    if (editorRect.width() <= width) {
        // Centres the dialog over the editor by half the excess: a 400-wide editor at x 100 with a
        // 500-wide dialog starts at 50.
        left = editorRect.left() - (width - editorRect.width()) / 2;
    } else {
        left = x;
        const int right = editorRect.left() + editorRect.width();
        if (left + width > right)
            left = right - width;
    }
    // Rounds two thirds of the height: a 500-pixel editor gives 333.
    const int twoThirds = static_cast<int>(std::lround(editorRect.height() * 2 / 3.0));
    // When y2 lies below top+333, the dialog's bottom goes 4 pixels above y1.
    const int top = y2 > editorRect.top() + twoThirds ? y1 - height - 4 : y2 + 4;
    return QRect(left, top, width, height);
}

} // namespace mb
