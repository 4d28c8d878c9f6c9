#pragma once

#include "engine/items/SourcePosition.h"
#include "engine/items/TfsItemList.h"
#include "engine/runtime/Interrupt.h"
#include "engine/runtime/StackGuard.h"
#include "engine/script/TfsScript.h"

#include <QString>

namespace mb {

// A statement list, and the base of every statement: its children are
// statements, owned, executed in order. A statement reads and writes the run
// flags of its own script (FProgram: the main script or a procedure's local
// script).
class TfsStatement : public TfsItemList {
public:
    TfsStatement(TfsScript* AProgram, const QString& UnitName, SourcePosition SourcePos);

    // Runs the children in order while the script is not terminated, stopping
    // after a child that set break, continue or exit.
    virtual void Execute();
    // What Execute of a plain list does, inline for the list of one
    // statement (a branch, a loop body, most routines): the flags after it do
    // not matter, the list ends anyway.
    void ExecuteItems() {
        if (FItems.size() == 1) {
            pollScriptInterrupt(FProgram);
            if (!FProgram->FTerminated)
                RunChild(static_cast<TfsStatement*>(FItems.front().get()));
            return;
        }
        ExecuteList();
    }

    TfsScript* Program() const { return FProgram; }
    QString SourcePos() const { return FSourcePos.text(); }
    SourcePosition Position() const { return FSourcePos; }
    const QString& UnitName() const { return FUnitName; }
    TfsStatement* Child(int index) const { return static_cast<TfsStatement*>(Item(index)); }

protected:
    // The run-line notification: the first script up the parent chain with an
    // OnRunLine handler is told the statement's unit and position.
    void RunLine() const {
        if (TfsScript::AnyRunLineHandler())
            RunLineSlow();
    }
    // The start of a statement that a list runs: the list found the script
    // not terminated just before, so only a run-line handler can have ended
    // it since. True when the statement is to do nothing.
    bool RunLineStops() const { return TfsScript::AnyRunLineHandler() && RunLineSlowStops(); }
    void RunLineSlow() const;
    bool RunLineSlowStops() const {
        RunLineSlow();
        return FProgram->FTerminated;
    }
    // Runs a child statement; an exception leaving it is noted, with the
    // child's position, in the main script before it passes on. Statements
    // nest as deep as the source does.
    static void RunChild(TfsStatement* child) {
        try {
            checkStackDepth();
            child->Execute();
        } catch (...) {
            child->NoteFailure();
            throw;
        }
    }
    void NoteFailure() const;
    void ExecuteList();

    TfsScript* FProgram;
    SourcePosition FSourcePos;
    QString FUnitName;
};

} // namespace mb
