#pragma once

#include "engine/gui/forms/TCustomButton.h"

namespace mb {

// A push button whose corners the platform's style may round.
class TCornerButton : public TCustomButton {};

} // namespace mb
