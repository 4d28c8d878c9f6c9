#pragma once

#include <QString>

namespace mb::platform {

// Whether the toolkit can open the display that DISPLAY or WAYLAND_DISPLAY
// names. A child process tries it, so that a display that cannot be reached (a
// stale variable in a cron job or an ssh session) costs the child its life
// instead of ending this process; a child that gets no answer within
// timeoutMs is stopped and the display counts as unreachable.
bool displayCanBeOpened(const char* programName, int timeoutMs = 10000);

// The display variables that are set, for a message: "DISPLAY=:1" or
// "DISPLAY=:1, WAYLAND_DISPLAY=wayland-0".
QString displayVariables();

} // namespace mb::platform
