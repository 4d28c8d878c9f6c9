#pragma once

#include <cstdint>

namespace mb::platform {

// A monotonic counter in nanoseconds, for seeds and short intervals.
std::uint64_t highResolutionCounter();

} // namespace mb::platform
