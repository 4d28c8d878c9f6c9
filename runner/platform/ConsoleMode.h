#pragma once

#include <QProcessEnvironment>

namespace mb::platform {

// MallowbrineEx runs without a window when there is no display to show one
// (neither DISPLAY nor WAYLAND_DISPLAY set) or when MALLOWBRINE_HEADLESS is 1.
bool consoleModeSelected(const QProcessEnvironment& env);
bool consoleModeSelected();

} // namespace mb::platform
