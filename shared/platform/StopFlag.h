#pragma once

#include <atomic>

namespace mb {

// A request to give up long work (a whole built script takes seconds to
// cipher, a large file to write), set by an abort: the work looks at it
// between blocks of about a megabyte.
using StopFlag = const std::atomic<bool>*;

inline bool stopRequested(StopFlag stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// The size of the blocks between two looks at the flag.
constexpr int kStopCheckBlock = 1 << 20;

} // namespace mb
