#pragma once

#include "engine/gui/framework/TControl.h"

namespace mb {

// An on/off switch: a checkable button of ours drawn as a slide switch.
// OnSwitch follows every change of IsChecked after creation.
class TSwitch : public TStyledControl {
public:
    TSwitch();
    bool IsChecked() const;
    void SetIsChecked(bool on);
};

} // namespace mb
