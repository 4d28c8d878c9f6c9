#include "engine/gui/extended/TCornerButton.h"

#include <QPushButton>

namespace mb {

// Builds the control over a plain QPushButton with no further setup.
TCornerButton::TCornerButton() : TTextControl(new QPushButton) {}

} // namespace mb
