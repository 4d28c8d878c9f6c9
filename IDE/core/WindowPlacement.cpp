/*
 * Places window rectangles on screens. The frame margins are added first so the window manager's
 * border must fit too. moveInto then shrinks and shifts the rectangle, and the margins are taken
 * off again for the result.
 */
#include "IDE/core/WindowPlacement.h"

#include <algorithm>
#include <limits>

namespace mb {

namespace {

qint64 area(const QRect& r) {
    // The 64-bit product cannot overflow int; an invalid, empty intersection counts as 0.
    return r.isValid() ? qint64(r.width()) * r.height() : 0;
}

// Squared distance between the centres, for screens the rectangle misses.
qint64 distance(const QRect& a, const QRect& b) {
    const QPoint d = a.center() - b.center();
    return qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
}

// Moves the rectangle, shrunk first if need be, just far enough to be whole on the screen.
QRect moveInto(QRect r, const QRect& screen) {
    // Shrinking first lets the moves below always leave it whole: 1200x800 on a 1000x700 screen
    // becomes 1000x700.
    r.setSize(r.size().boundedTo(screen.size()));
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    return r;
}

} // namespace

QRect centredOn(const QSize& size, const QRect& screen, const QMargins& frame) {
    QRect r(QPoint(0, 0), size + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    r.moveCenter(screen.center());
    return moveInto(r, screen) - frame;
}

QRect fitOnScreens(const QRect& saved, const QList<QRect>& screens, const QMargins& frame) {
    if (screens.isEmpty())
        return saved;
    const QRect framed = saved + frame;
    for (const QRect& screen : screens)
        if (screen.contains(framed))
            return saved;
    // Only a strictly larger overlap wins, so ties go to the earlier screen and untouched screens
    // never qualify.
    const QRect* best = nullptr;
    qint64 bestOverlap = 0;
    for (const QRect& screen : screens) {
        const qint64 overlap = area(screen.intersected(framed));
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = &screen;
        }
    }
    // When there is no overlap at all, the screen whose centre lies nearest the framed rectangle's
    // centre is taken.
    if (!best) {
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (const QRect& screen : screens)
            if (const qint64 d = distance(screen, framed); d < nearest) {
                nearest = d;
                best = &screen;
            }
    }
    return moveInto(framed, *best) - frame;
}

} // namespace mb
