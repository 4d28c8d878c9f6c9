#pragma once

#include <atomic>

namespace mb {

class TfsScript;

// A process-wide request to stop the running script, for signal handlers
// (Ctrl+C, SIGTERM in console mode). Setting it is async-signal-safe: one
// lock-free atomic store. The statements check it before each statement and
// in every loop iteration (one relaxed load); on seeing it the engine
// terminates the main script exactly as TfsScript::Terminate would and clears
// the request.
void requestScriptInterrupt() noexcept;
void clearScriptInterrupt() noexcept;
bool scriptInterruptRequested() noexcept;

namespace detail {
extern std::atomic<bool> gScriptInterrupt;
static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt request must be lock-free");
} // namespace detail

// The check itself: true when a request was pending and has now been turned
// into a Terminate of the script's main program.
bool takeScriptInterrupt(TfsScript* program);
inline bool pollScriptInterrupt(TfsScript* program) {
    if (detail::gScriptInterrupt.load(std::memory_order_relaxed))
        return takeScriptInterrupt(program);
    return false;
}

} // namespace mb
