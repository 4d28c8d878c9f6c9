#pragma once

#include "engine/modules/core/FloatRecords.h"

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
