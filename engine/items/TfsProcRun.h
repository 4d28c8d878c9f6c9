#pragma once

// The call of a script procedure, inline where calls are made: the designator
// that calls a procedure runs its body without a further native call.

#include "engine/items/TfsProcVariable.h"
#include "engine/runtime/StackGuard.h"
#include "engine/script/TfsScript.h"
#include "engine/statements/TfsStatement.h"
#include "engine/values/ScriptError.h"

namespace mb {

namespace detail {
// The most script calls that may be under way at once on a thread, whatever
// stack they leave. It is not what keeps the native stack from running out:
// a level may nest many interpreter frames (calls inside the arguments of
// calls), and the stack guard (StackGuard.h) stops a deep recursion before
// this count wherever the stack left is too short.
inline int gMaxCallDepth = 2000;
// The engine is linked into the programs themselves, never into a shared
// library: the counter lies at a fixed offset from the thread pointer.
[[gnu::tls_model("local-exec")]] inline thread_local int tCallDepth = 0;
} // namespace detail

[[gnu::always_inline]] inline void TfsProcVariable::resetResult() {
    // Result starts as Unassigned converted to its category; the start value
    // is made again only when the category changed.
    TfsCustomVariable* r = FRefItem;
    if (r->Typ() != FResultStartTyp) [[unlikely]]
        makeResultStart(r->Typ());
    r->PValue() = FResultStart;
}

template <bool WithMain>
[[gnu::always_inline]] inline void TfsProcVariable::leave(TfsScript* mainProg, TfsScript* oldRunning,
                                                           bool wasExecuting, int depth) {
    // A break or continue outside any loop ends the routine's block and
    // nothing after it: the next call starts clean.
    TfsScript* local = FProgram.get();
    local->FBreakCalled = false;
    local->FContinueCalled = false;
    local->FExitCalled = false;
    local->FTerminated = false;
    local->SetIsRunning(false);
    if constexpr (WithMain)
        mainProg->SetProgRunning(oldRunning);
    FExecuting = wasExecuting;
    // The depth before the call goes back as it was: no read of the counter
    // on the way out.
    detail::tCallDepth = depth;
}

[[gnu::always_inline]] inline Variant TfsProcVariable::Run() {
    // Once found, the main program never changes: the calls after the first
    // need not test for it.
    if (FMainProg == nullptr) [[unlikely]]
        return runFirst();
    return run<true>(FMainProg);
}

template <bool WithMain> [[gnu::always_inline]] inline Variant TfsProcVariable::run(TfsScript* mainProg) {
    const int depth = detail::tCallDepth;
    if (depth >= detail::gMaxCallDepth) [[unlikely]]
        raiseError(ErrorKind::StackOverflow);
    checkStackDepth();
    TfsScript* local = FProgram.get();
    const bool wasExecuting = FExecuting;
    FExecuting = true;
    detail::tCallDepth = depth + 1;
    TfsScript* oldRunning = WithMain ? mainProg->ProgRunning() : nullptr;
    try {
        if (FIsFunc)
            resetResult();
        local->FExitCalled = false;
        local->FTerminated = false;
        if constexpr (WithMain) {
            mainProg->SetProgRunning(local);
            // A terminate request of the main program stays in force: a
            // procedure entered after it does nothing.
            if (mainProg->FTerminated) [[unlikely]] {
                local->FExitCalled = true;
                local->FTerminated = true;
            }
        }
        local->SetIsRunning(true);
        // The body is a plain statement list: its Execute is ExecuteItems.
        local->Statement()->ExecuteItems();
        // Result is a plain variable; only a host hook makes its read a
        // call, made while the call is still on.
        if (FIsFunc && FRefItem->OnGetVarValue()) [[unlikely]] {
            Variant hooked = FRefItem->GetValue();
            leave<WithMain>(mainProg, oldRunning, wasExecuting, depth);
            return hooked;
        }
    } catch (...) {
        leave<WithMain>(mainProg, oldRunning, wasExecuting, depth);
        throw;
    }
    leave<WithMain>(mainProg, oldRunning, wasExecuting, depth);
    if (!FIsFunc)
        return Variant::null();
    return FRefItem->PValue();
}

} // namespace mb
