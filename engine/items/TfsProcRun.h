#pragma once

// The call of a script procedure, inline where calls are made: the designator
// that calls a procedure runs its body without a further native call.

#include "engine/items/TfsProcVariable.h"
#include "engine/script/TfsScript.h"
#include "engine/statements/TfsStatement.h"
#include "engine/values/ScriptError.h"

namespace mb {

namespace detail {
// Every level of script call nests several interpreter frames on the native
// stack; this bound keeps a runaway recursion far from its end, also in the
// sanitizer build.
inline int gMaxCallDepth = 2000;
inline thread_local int tCallDepth = 0;
} // namespace detail

[[gnu::always_inline]] inline void TfsProcVariable::resetResult() {
    // Result starts as Unassigned converted to its category; the start value
    // is made again only when the category changed.
    TfsCustomVariable* r = FRefItem;
    if (r->Typ() != FResultStartTyp) [[unlikely]]
        makeResultStart(r->Typ());
    r->PValue() = FResultStart;
}

[[gnu::always_inline]] inline Variant TfsProcVariable::Run() {
    if (detail::tCallDepth >= detail::gMaxCallDepth)
        raiseError(ErrorKind::StackOverflow);
    TfsScript* local = FProgram.get();
    const bool wasExecuting = FExecuting;
    FExecuting = true;
    ++detail::tCallDepth;
    if (FMainProg == nullptr)
        FMainProg = local->FindMainProg(); // once found, the chain never changes
    TfsScript* mainProg = FMainProg;
    TfsScript* oldRunning = mainProg != nullptr ? mainProg->ProgRunning() : nullptr;

    struct Leave {
        TfsProcVariable* self;
        TfsScript* local;
        TfsScript* mainProg;
        TfsScript* oldRunning;
        bool wasExecuting;
        ~Leave() {
            // A break or continue outside any loop ends the routine's block
            // and nothing after it: the next call starts clean.
            local->FBreakCalled = false;
            local->FContinueCalled = false;
            local->FExitCalled = false;
            local->FTerminated = false;
            local->SetIsRunning(false);
            if (mainProg != nullptr)
                mainProg->SetProgRunning(oldRunning);
            self->FExecuting = wasExecuting;
            --detail::tCallDepth;
        }
    } leave{this, local, mainProg, oldRunning, wasExecuting};

    if (FIsFunc)
        resetResult();
    if (mainProg != nullptr)
        mainProg->SetProgRunning(local);
    local->FExitCalled = false;
    local->FTerminated = false;
    // A terminate request of the main program stays in force: a procedure
    // entered after it does nothing.
    if (mainProg != nullptr && mainProg->FTerminated) {
        local->FExitCalled = true;
        local->FTerminated = true;
    }
    local->SetIsRunning(true);
    // The body is a plain statement list: its Execute is ExecuteItems.
    local->Statement()->ExecuteItems();
    if (!FIsFunc)
        return Variant::null();
    // Result is a plain variable; only a host hook makes its read a call.
    TfsCustomVariable* result = FRefItem;
    return result->OnGetVarValue() ? result->GetValue() : result->PValue();
}

} // namespace mb
