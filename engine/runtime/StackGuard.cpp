/*
 * Learns the calling thread's stack bounds at its first check and sets its floor a reserve above
 * the stack's low end. A position below the floor raises StackOverflow.
 */
#include "engine/runtime/StackGuard.h"

#include "engine/values/ScriptError.h"

#include <algorithm>

namespace mb {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define MB_STACK_FRAMES_GROW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MB_STACK_FRAMES_GROW 1
#endif
#endif

#ifdef MB_STACK_FRAMES_GROW
constexpr std::uintptr_t kReserve = 2 * 1024 * 1024;
#else
constexpr std::uintptr_t kReserve = 512 * 1024;
#endif

// A thread with a small stack keeps a quarter of it.
std::uintptr_t reserveOf(const ThreadStack& stack) {
    if (stack.high <= stack.low)
        return 0;
    // A 1 MiB stack keeps min(512 KiB, 1 MiB / 4) = 256 KiB; a 4 MiB stack keeps the full 512 KiB.
    return std::min(kReserve, (stack.high - stack.low) / 4);
}

thread_local std::uintptr_t tReserve = 0;

void learnBounds() {
    const ThreadStack stack = currentThreadStack();
    tReserve = reserveOf(stack);
    // Unknown bounds: nothing to check against.
    detail::tStackFloor = stack.high > stack.low ? stack.low + tReserve : 0;
}

} // namespace

void detail::stackFloorReached(std::uintptr_t position) {
    // A floor still at UINTPTR_MAX means the first check on this thread, not a real overflow;
    // after learning, the position is judged against the true floor.
    if (tStackFloor == UINTPTR_MAX) {
        learnBounds();
        if (position >= tStackFloor)
            return;
    }
    raiseError(ErrorKind::StackOverflow);
}

std::uintptr_t stackReserve() {
    // Asked before any check, this learns the bounds the same way.
    if (detail::tStackFloor == UINTPTR_MAX)
        learnBounds();
    return tReserve;
}

} // namespace mb
