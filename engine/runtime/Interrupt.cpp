#include "engine/runtime/Interrupt.h"

#include "engine/runtime/HostMoment.h"
#include "engine/runtime/PendingError.h"
#include "engine/script/TfsScript.h"

namespace mb {

namespace detail {
std::atomic<bool> gScriptInterrupt{false};
std::atomic<bool> gInterruptRequested{false};

void compileAborted() {
    throw AbortedBeforeRun{};
}
} // namespace detail

void requestScriptInterrupt() noexcept {
    detail::gInterruptRequested.store(true, std::memory_order_relaxed);
    detail::gScriptInterrupt.store(true, std::memory_order_relaxed);
}
void clearScriptInterrupt() noexcept {
    detail::gInterruptRequested.store(false, std::memory_order_relaxed);
    if (!scriptErrorPending() && !detail::hostMomentRequested())
        detail::gScriptInterrupt.store(false, std::memory_order_relaxed);
}
bool scriptInterruptRequested() noexcept {
    return detail::gInterruptRequested.load(std::memory_order_relaxed);
}

bool takeScriptInterrupt(TfsScript* program) {
    if (!detail::gScriptInterrupt.exchange(false, std::memory_order_acquire))
        return false;
    detail::takeHostMoment();
    if (scriptErrorPending()) {
        // A request that came meanwhile still waits for the next statement.
        if (detail::gInterruptRequested.load(std::memory_order_relaxed))
            detail::gScriptInterrupt.store(true, std::memory_order_relaxed);
        raisePendingScriptError();
    }
    if (!detail::gInterruptRequested.exchange(false, std::memory_order_relaxed))
        return false;
    // The main program of the running statement, or the outermost running
    // script of its chain when none was started with Execute.
    TfsScript* target = program->FindMainProg();
    if (target == nullptr) {
        target = program;
        for (TfsScript* s = program; s != nullptr; s = s->Parent())
            if (s->IsRunning())
                target = s;
    }
    target->Terminate();
    return true;
}

} // namespace mb
