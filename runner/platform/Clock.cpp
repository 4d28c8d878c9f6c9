/*
 * Reads the steady clock, which never goes backwards, and returns its time since that clock's
 * epoch in whole nanoseconds.
 */
#include "runner/platform/Clock.h"

#include <chrono>

namespace mb::platform {

std::uint64_t highResolutionCounter() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

} // namespace mb::platform
