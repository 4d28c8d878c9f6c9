#include "runner/platform/ToolkitExit.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace mb::platform {

namespace {
ToolkitExitHandler g_handler;
// Taken by the first call: a second one (from the handler's own work, or
// another thread) finds none.
std::atomic<bool> g_set{false};
} // namespace

void setToolkitExitHandler(ToolkitExitHandler handler) {
    g_set.store(false);
    g_handler = std::move(handler);
    g_set.store(static_cast<bool>(g_handler));
}

bool endThroughToolkitExitHandler() {
    if (!g_set.exchange(false))
        return false;
    const int status = g_handler();
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace mb::platform
