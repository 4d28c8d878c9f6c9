// The C library's exit, taken over for the whole process (the executable's
// definition comes first for every library, and is exported to those loaded
// later, such as the toolkit's platform plugin): a call made while the window
// is the front is the toolkit giving up on a lost display, and ends the run
// as an abort does (platform/ToolkitExit.h). Any other call goes on to the C
// library's own exit.
//
// Compiled into MallowbrineEx alone: the tests and the other programs keep
// the C library's.

#include "runner/platform/ToolkitExit.h"

#include <dlfcn.h>

#include <cstdlib>

extern "C" void exit(int status) noexcept {
    mb::platform::endThroughToolkitExitHandler();
    using Exit = void (*)(int);
    const auto libraryExit = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"));
    if (libraryExit != nullptr)
        libraryExit(status);
    std::_Exit(status);
}
