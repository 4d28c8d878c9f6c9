#pragma once

#include "engine/gui/framework/TControl.h"

namespace mb {

// A control that shows nothing of its own: its OnPaint handler draws on it
// through its Canvas each time it paints (and when PaintTo renders it).
class TPaintBox : public TControl {
public:
    TPaintBox() = default;
};

} // namespace mb
