#pragma once

#include "engine/gui/framework/TControl.h"

namespace mb {

// A splitter docked beside another docked control: dragging it resizes that
// neighbour (the control docked on the same side just before it), which
// keeps at least MinSize.
class TSplitter : public TStyledControl {
public:
    TSplitter();
    float MinSize = 20;
    // Moves the splitter by a distance along its side (the drag).
    void dragBy(float distance);

private:
    TControl* neighbour() const;
};

} // namespace mb
