#pragma once

#include <atomic>

namespace mb {

class TfsScript;

// A process-wide request to stop the running script, for signal handlers
// (Ctrl+C, SIGTERM in console mode). Setting it is async-signal-safe: two
// lock-free atomic stores. The statements check one attention flag before
// each statement and in every loop iteration (one relaxed load); on seeing
// it the engine first gives the host a moment it asked for (HostMoment.h),
// then raises an event handler's pending error (PendingError.h),
// then terminates the main script exactly as TfsScript::Terminate would and
// clears the request.
void requestScriptInterrupt() noexcept;
void clearScriptInterrupt() noexcept;
bool scriptInterruptRequested() noexcept;

namespace detail {
// Something wants the interpreter's attention: an interrupt request, a
// pending error or a moment for the host (HostMoment.h).
extern std::atomic<bool> gScriptInterrupt;
extern std::atomic<bool> gInterruptRequested;
static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt request must be lock-free");
} // namespace detail

// Compiling looks at the request too: a large script takes seconds to walk and
// build, and an abort asked for meanwhile (a signal while the program starts)
// ends the compilation there. Compile then raises AbortedBeforeRun, which the
// compiler's own error handling lets pass; nothing of the script has run. The
// host raises it too where loading or building a script stops for an abort.
struct AbortedBeforeRun {};
namespace detail {
[[noreturn, gnu::cold, gnu::noinline]] void compileAborted();
}
inline void pollCompileAbort() {
    if (detail::gInterruptRequested.load(std::memory_order_relaxed)) [[unlikely]]
        detail::compileAborted();
}

// The check itself: raises a pending error; true when a request was pending
// and has now been turned into a Terminate of the script's main program.
bool takeScriptInterrupt(TfsScript* program);
inline bool pollScriptInterrupt(TfsScript* program) {
    if (detail::gScriptInterrupt.load(std::memory_order_relaxed))
        return takeScriptInterrupt(program);
    return false;
}

} // namespace mb
