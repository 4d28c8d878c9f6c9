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
    using LocalList = std::vector<TfsCustomVariable*>;

    TfsProcVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName, TfsScript* AParent,
                    bool AIsFunc);
    ~TfsProcVariable() override;

    // The call: runs the local script's statements; a function yields Result.
    Variant GetValue() override;
    void SetValue(Variant) override {}

    // Appends a parameter: owned by the procedure, listed in the local script.
    void AddParam(std::unique_ptr<TfsParamItem> param);

    bool Executing() const { return FExecuting; }
    // Some parameter is a var parameter.
    bool HasVarParams() const { return FHasVarParams; }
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
    const LocalList& locals() {
        if (FLocals != nullptr && FLocalsVersion == localTableVersion())
            return *FLocals;
        return rebuildLocals();
    }
    const LocalList& rebuildLocals();
    unsigned localTableVersion() const;
    void resetResult();

    std::unique_ptr<TfsScript> FProgram;
    TfsScript* FMainProg = nullptr;
    bool FExecuting = false;
    bool FHasVarParams = false;
    bool FIsFunc;
    // The locals as listed at some moment of the local script's table; every
    // list stays alive, so a save can be restored by the entities it saved even
    // when the table changed in between.
    std::vector<std::unique_ptr<LocalList>> FLocalLists;
    const LocalList* FLocals = nullptr;
    unsigned FLocalsVersion = ~0u;
    std::vector<Variant> FSaved;
    std::size_t FSavedTop = 0; // slots in use
    struct SaveMark {
        std::size_t start;
        const LocalList* list;
    };
    std::vector<SaveMark> FSaveMarks;
};

} // namespace mb
