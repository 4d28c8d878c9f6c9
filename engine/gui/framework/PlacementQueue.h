#pragma once

namespace mb {

class TControl;

// Parents whose children wait to be placed (or chained by TabOrder) again.
//
// A change that makes every child of a parent move (a docked child in the
// middle changes its size, side or visibility, comes or goes; a TabOrder
// changes) marks the parent here instead of doing that work at once; the
// work is done once, when something could see the result: a script reads a
// control's bounds or where it is on its form, a window shows, PaintTo,
// BeginUpdate and EndUpdate, ProcessMessages, and control coming back to the
// event loop (before anything paints). So a script that changes each of many
// children of one parent pays for one placement, not one per change, and
// sees what it would have seen had every change been placed at once.
namespace PlacementQueue {

// Marks the parent; its settleChildren() runs at the next settle().
void add(TControl& parent);
// A parent that goes away leaves the queue.
void remove(TControl& parent);
// Does the waiting work of every marked parent.
void settle();
// Whether some parent waits.
bool waiting();

} // namespace PlacementQueue

// Settles before a placement could be seen; cheap when nothing waits.
inline void settlePlacements() {
    if (PlacementQueue::waiting())
        PlacementQueue::settle();
}

} // namespace mb
