#pragma once

#include "engine/items/TfsCustomVariable.h"

#include <memory>
#include <utility>
#include <vector>

namespace mb {

class TfsScript;

// A procedure or function declared in a script. Its parameters are its
// children; its locals, its Result and (by name, not owned) its parameters live
// in its private local script. Locals are static: they keep their values
// between calls. A call that re-enters a procedure that is executing saves
// the values of its locals and parameters first and puts them back afterwards
// (SaveLocals/RestoreLocals).
class TfsProcVariable : public TfsCustomVariable {
public:
    TfsProcVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName, TfsScript* AParent,
                    bool AIsFunc);
    ~TfsProcVariable() override;

    // The call: runs the local script's statements; a function yields Result.
    Variant GetValue() override;
    void SetValue(Variant) override {}

    // Appends a parameter: owned by the procedure, listed in the local script.
    void AddParam(std::unique_ptr<TfsParamItem> param);

    bool Executing() const { return FExecuting; }
    bool IsFunc() const { return FIsFunc; }
    TfsScript* Prog() const { return FProgram.get(); }

    // Saving and restoring the locals of an executing procedure around a
    // re-entering call. Values are kept per entity on a stack, so nested
    // re-entries restore in order.
    void SaveLocals();
    void RestoreLocals();

    // The deepest nesting of script procedure calls; a deeper call raises
    // "Stack overflow" (a catchable error) before the native stack runs out.
    static int MaxCallDepth();
    static void SetMaxCallDepth(int depth);

private:
    const std::vector<TfsCustomVariable*>& locals();
    void resetResult();

    std::unique_ptr<TfsScript> FProgram;
    TfsScript* FMainProg = nullptr;
    bool FExecuting = false;
    bool FIsFunc;
    std::vector<TfsCustomVariable*> FLocals;
    unsigned FLocalsVersion = ~0u;
    std::vector<std::pair<TfsCustomVariable*, Variant>> FSaved;
    std::vector<std::size_t> FSaveMarks;
};

} // namespace mb
