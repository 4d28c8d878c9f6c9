#pragma once

#include <functional>

namespace mb::platform {

// The toolkit gives up on a display it has lost (the end of the X session at a
// logout, a dropped ssh -X, an Xvfb or VNC server that went away) by calling
// exit(1) from within its own event processing, on the run's thread: neither
// returning nor unwinding to the run. While a handler is set, such a call of
// exit runs it instead, then ends the process at once with the status it
// returns (nothing of the toolkit, which is gone with its display, is torn
// down). The program itself never calls exit while one is set: it clears the
// handler before it ends.
//
// The calls reach here through exit itself, which the program's executable
// defines over the C library's (platform/ExitOfTheToolkit.cpp).
using ToolkitExitHandler = std::function<int()>;
void setToolkitExitHandler(ToolkitExitHandler handler);

// What that exit does: ends the process through the handler when one is set
// (and never returns then); false when none is.
bool endThroughToolkitExitHandler();

} // namespace mb::platform
