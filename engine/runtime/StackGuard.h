#pragma once

// The bound of nesting on the native stack. Every level of the engine that
// can nest without end (a call, a statement inside a statement, an argument
// inside an argument, a step of the compiler's walks) checks where it stands
// before it goes deeper: a level that would start within the thread's last
// reserve raises "Stack overflow", a script error like any other, so that a
// runaway recursion ends where the script can catch it instead of in a crash.
// The reserve is what one level may use between two checks (a host function,
// a dialog) and what raising the error takes; the sanitizer build uses far
// more stack per frame and keeps more.
//
// The check is one read at a fixed offset from the thread pointer (the engine
// is linked into the programs themselves, never into a shared library) and
// one comparison. The thread's bounds are learned at its first check.

#include "shared/platform/ThreadStack.h"

#include <cstdint>

namespace mb {

namespace detail {
// The lowest position at which a level may still start on this thread; the
// highest address until the thread's first check has learned its bounds.
[[gnu::tls_model("local-exec")]] inline thread_local std::uintptr_t tStackFloor = UINTPTR_MAX;
[[gnu::cold, gnu::noinline]] void stackFloorReached(std::uintptr_t position);
} // namespace detail

[[gnu::always_inline]] inline void checkStackDepth() {
    const std::uintptr_t position = stackPosition();
    if (position < detail::tStackFloor) [[unlikely]]
        detail::stackFloorReached(position);
}

// What the calling thread keeps in reserve, in bytes (0 when its bounds are
// unknown); for tests that measure against it.
std::uintptr_t stackReserve();

} // namespace mb
