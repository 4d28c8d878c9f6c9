#pragma once

#include "engine/gui/framework/TControl.h"

namespace mb {

// A push button whose corners the platform's style may round.
class TCornerButton : public TTextControl {
public:
    TCornerButton();
};

} // namespace mb
