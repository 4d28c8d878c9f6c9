#include "engine/statements/TfsStatement.h"

#include "engine/runtime/Interrupt.h"
#include "engine/script/TfsScript.h"

namespace mb {

TfsStatement::TfsStatement(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos)
    : FProgram(AProgram), FSourcePos(SourcePos), FUnitName(UnitName) {}

void TfsStatement::Execute() {
    TfsScript* prog = FProgram;
    // A list of one statement (a branch, a loop body, most routines): the
    // flags after it do not matter, the list ends anyway.
    if (FItems.size() == 1) {
        pollScriptInterrupt(prog);
        if (!prog->FTerminated)
            static_cast<TfsStatement*>(FItems.front().get())->Execute();
        return;
    }
    for (const auto& item : FItems) {
        pollScriptInterrupt(prog);
        if (prog->FTerminated)
            break;
        static_cast<TfsStatement*>(item.get())->Execute();
        if (prog->FBreakCalled || prog->FContinueCalled || prog->FExitCalled)
            break;
    }
}

void TfsStatement::RunLineSlow() const {
    for (TfsScript* s = FProgram; s != nullptr; s = s->Parent()) {
        if (s->OnRunLine()) {
            s->OnRunLine()(FProgram, FUnitName, FSourcePos);
            return;
        }
    }
}

} // namespace mb
