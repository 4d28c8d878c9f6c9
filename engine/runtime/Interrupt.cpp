#include "engine/runtime/Interrupt.h"

#include "engine/script/TfsScript.h"

namespace mb {

namespace detail {
std::atomic<bool> gScriptInterrupt{false};
}

void requestScriptInterrupt() noexcept {
    detail::gScriptInterrupt.store(true, std::memory_order_relaxed);
}
void clearScriptInterrupt() noexcept {
    detail::gScriptInterrupt.store(false, std::memory_order_relaxed);
}
bool scriptInterruptRequested() noexcept {
    return detail::gScriptInterrupt.load(std::memory_order_relaxed);
}

bool takeScriptInterrupt(TfsScript* program) {
    if (!detail::gScriptInterrupt.exchange(false, std::memory_order_relaxed))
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
