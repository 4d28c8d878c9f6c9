/*
 * Holds at most one error in a function-local exception_ptr. Keeping one raises the interpreter's
 * attention flag and ends the innermost modal loop. Raising it hands it back exactly once.
 */
#include "engine/runtime/PendingError.h"

#include "engine/runtime/Interrupt.h"
#include "engine/runtime/ModalLoop.h"

namespace mb {

namespace {

std::exception_ptr& pending() {
    static std::exception_ptr e;
    return e;
}

} // namespace

void keepPendingScriptError(std::exception_ptr error) {
    // A null error, or any error that arrives while one already waits, is dropped.
    if (!error || pending())
        return;
    pending() = std::move(error);
    // The interpreter looks at it before its next statement.
    detail::gScriptInterrupt.store(true, std::memory_order_relaxed);
    ModalLoop::endInnermost();
}

bool scriptErrorPending() noexcept {
    return static_cast<bool>(pending());
}

void raisePendingScriptError() {
    if (!pending())
        return;
    std::exception_ptr e = std::move(pending());
    // The slot is emptied before the rethrow, so code catching the error sees none pending.
    pending() = nullptr;
    std::rethrow_exception(e);
}

void clearPendingScriptError() noexcept {
    pending() = nullptr;
}

} // namespace mb
