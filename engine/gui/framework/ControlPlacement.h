#pragma once

#include "engine/modules/core/FloatRecords.h"

#include <cstddef>

namespace mb {

class TControl;
class TFmxObject;

// Places the control children of a parent within an area of the given size:
// docked children first, in child order per side (top, then bottom, left,
// right; the "most" sides before their plain ones), each taking its strip
// from what is left; then client children fill what is left, the centring
// and fitting kinds sit in it, contents children cover the whole area; then
// undocked children follow their anchors.
void placeChildren(const TFmxObject& parent, float width, float height);
// Places a child that does not dock, as placeChildren does: its anchors to
// the right or bottom keep their distances to those edges of the area. Such
// a child moves no sibling, so it can be placed alone.
void placeAnchored(TControl& child, float width, float height);

// What placing a parent's children left for a docked child that comes last:
// such a child takes its strip from it without the others being placed
// again, so that a parent fills with docked children at the same cost per
// child however many it has.
struct DockedRoom {
    bool valid = false;
    float width = 0, height = 0;
    std::size_t children = 0; // the first children it accounts for
    RectF room;               // what the docked children left
    int side = -1;            // the last side, in placing order, that has a child
    bool filled = false;      // a child fills, or sits in, what is left
    // The last child when it docks at that side, and what was left before it.
    const TControl* last = nullptr;
    RectF roomBeforeLast;
    int sideBeforeLast = -1;
    // The last child, when it came without docking (it may dock next).
    const TControl* lastUndocked = nullptr;
};
// Places the children as placeChildren does and notes what they leave.
void placeChildren(const TFmxObject& parent, float width, float height, DockedRoom& room);
// Places the parent's last child, docked, from the room: true when that was
// enough (it docks at a side placed after or with every other docked child,
// and no child fills what is left); false, and nothing changed, when the
// whole placement must be made.
bool placeLastDocked(const TFmxObject& parent, TControl& child, float width, float height, DockedRoom& room);

// Where placing the docked sides stopped, when only the strips up to one
// child were wanted: the sides before `side`, and the children of that side
// before `index`, have their strips; `room` is what they left. A change of a
// child already passed undoes it (back to before that child when it was
// the last one placed, else from the start).
struct SidesPlaced {
    bool valid = false;
    float width = 0, height = 0;
    int side = 0;
    std::size_t index = 0;
    RectF room;
    const TControl* last = nullptr;
    std::size_t lastIndex = 0;
    RectF roomBeforeLast;
};
// Places the docked sides on from where they stopped until the child has
// its strip, the child included; false, with nothing standing, when the
// child has no strip (it fills what is left, does not dock or is hidden).
bool placeSidesThrough(const TFmxObject& parent, TControl& child, float width, float height, SidesPlaced& at);
// Called before and after a child changes what its strip takes (its size,
// side or visibility), with the children in the same order.
void sideChanged(const TFmxObject& parent, const TControl& child, SidesPlaced& at);
// Called after a child left the children: the strips before it stand when
// it was the last one placed.
void sideRemoved(const TFmxObject& child, SidesPlaced& at);

// How an Align value docks (the values the forms module documents).
enum class Dock {
    None,
    Top,
    Bottom,
    Left,
    Right,
    MostBottom,
    MostLeft,
    MostRight,
    Client,
    Contents,
    Center,
    VertCenter,
    HorzCenter,
    Horizontal,
    Vertical,
    Fit,
    FitLeft,
    FitRight
};
Dock dockOf(int align);

} // namespace mb
