#pragma once

#include "engine/items/TfsItemList.h"
#include "engine/script/TfsScript.h"

#include <QString>

namespace mb {

// A statement list, and the base of every statement: its children are
// statements, owned, executed in order. A statement reads and writes the run
// flags of its own script (FProgram: the main script or a procedure's local
// script).
class TfsStatement : public TfsItemList {
public:
    TfsStatement(TfsScript* AProgram, const QString& UnitName, const QString& SourcePos);

    // Runs the children in order while the script is not terminated, stopping
    // after a child that set break, continue or exit.
    virtual void Execute();

    TfsScript* Program() const { return FProgram; }
    const QString& SourcePos() const { return FSourcePos; }
    const QString& UnitName() const { return FUnitName; }
    TfsStatement* Child(int index) const { return static_cast<TfsStatement*>(Item(index)); }

protected:
    // The run-line notification: the first script up the parent chain with an
    // OnRunLine handler is told the statement's unit and position.
    void RunLine() const {
        if (TfsScript::AnyRunLineHandler())
            RunLineSlow();
    }
    void RunLineSlow() const;
    // Runs a child statement; an exception leaving it is noted, with the
    // child's position, in the main script before it passes on.
    static void RunChild(TfsStatement* child) {
        try {
            child->Execute();
        } catch (...) {
            child->NoteFailure();
            throw;
        }
    }
    void NoteFailure() const;

    TfsScript* FProgram;
    QString FSourcePos;
    QString FUnitName;
};

} // namespace mb
