/*
 * Runs a statement's children in order and reports two things up the script's parent chain: where
 * an exception left a statement, and the start of each statement to the nearest run-line handler.
 */
#include "engine/statements/TfsStatement.h"

#include "engine/script/TfsScript.h"

namespace mb {

TfsStatement::TfsStatement(TfsScript* AProgram, const QString& UnitName, SourcePosition SourcePos)
    : FProgram(AProgram), FSourcePos(SourcePos), FUnitName(UnitName) {}

void TfsStatement::Execute() {
    ExecuteItems();
}

void TfsStatement::ExecuteList() {
    TfsScript* prog = FProgram;
    // The interrupt is polled before each child, and a terminated script stops the list. The
    // break, continue and exit flags are only read here and stay set, so the enclosing loop or
    // routine can see them and clear them.
    for (const auto& item : FItems) {
        pollScriptInterrupt(prog);
        if (prog->FTerminated)
            break;
        RunChild(static_cast<TfsStatement*>(item.get()));
        if (prog->FBreakCalled || prog->FContinueCalled || prog->FExitCalled)
            break;
    }
}

void TfsStatement::NoteFailure() const {
    // A procedure's local script has its own FProgram, so the failure goes to the main script of
    // the chain when there is one; only without one does the statement's own script keep it.
    TfsScript* main = FProgram->FindMainProg();
    (main != nullptr ? main : FProgram)->NoteFailure(FUnitName, FSourcePos.text());
}

void TfsStatement::RunLineSlow() const {
    // Only the nearest handler is called. It receives the statement's own script as Sender, which
    // is not always the script that holds the handler.
    for (TfsScript* s = FProgram; s != nullptr; s = s->Parent()) {
        if (s->OnRunLine()) {
            s->OnRunLine()(FProgram, FUnitName, FSourcePos.text());
            return;
        }
    }
}

} // namespace mb
