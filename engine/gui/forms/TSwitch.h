#pragma once

#include "engine/gui/forms/TRangeControl.h"

namespace mb {

// An on/off switch: a checkable button of ours drawn as a slide switch.
// OnSwitch follows every change of IsChecked after creation. As a track it
// keeps a range and a value, which it does not show.
class TSwitch : public TRangeControl {
public:
    TSwitch();
    bool IsChecked() const;
    void SetIsChecked(bool on);
};

} // namespace mb
