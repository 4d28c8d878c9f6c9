#pragma once

#include "engine/items/TfsCustomVariable.h"
#include "engine/script/TfsScript.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace mb {

class TfsScript;
class TfsStringVariable;

// The locals of a procedure that a re-entry saves: the stored values of its
// variables and parameters, and its text variables (their text lives apart).
struct Locals {
    std::vector<Variant*> values;
    std::vector<TfsStringVariable*> texts;
    std::size_t size() const { return values.size() + texts.size(); }
};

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
    // Some parameter is a var parameter.
    bool HasVarParams() const { return FHasVarParams; }
    bool IsFunc() const { return FIsFunc; }
    TfsScript* Prog() const { return FProgram.get(); }

    // The call itself: the local script's statements run, and a function
    // yields Result; the arguments are in the parameters already.
    Variant Run();

    // Saving and restoring the locals of an executing procedure around a
    // re-entering call. Values are kept per entity on a stack, so nested
    // re-entries restore in order; a save is put back by its mark.
    struct SaveMark {
        std::size_t start = 0;
        const Locals* list = nullptr;
    };
    [[gnu::always_inline]] SaveMark SaveLocals() {
        // Saved values go into slots that are reused, never freed: a
        // recursion saves and restores on every call.
        const Locals& list = locals();
        const SaveMark mark{FSavedTop, &list};
        const std::size_t top = FSavedTop + list.size();
        if (FSaved.size() < top)
            growSaved(top);
        // Slots above the top are always Empty: a copy is made in place.
        Variant* slot = FSaved.data() + FSavedTop;
        for (Variant* v : list.values)
            new (slot++) Variant(*v);
        if (!list.texts.empty())
            saveTexts(list, slot);
        FSavedTop = top;
        return mark;
    }
    [[gnu::always_inline]] void RestoreLocals(const SaveMark& mark) {
        // The stored values go back as they were saved, past read-only flags
        // and conversions; the slots are left empty.
        Variant* slot = FSaved.data() + mark.start;
        for (Variant* v : mark.list->values)
            v->takeFrom(*slot++);
        if (!mark.list->texts.empty())
            restoreTexts(*mark.list, slot);
        FSavedTop = mark.start;
    }

    // The deepest nesting of script procedure calls; a deeper call raises
    // "Stack overflow" (a catchable error) before the native stack runs out.
    static int MaxCallDepth();
    static void SetMaxCallDepth(int depth);

private:
    const Locals& locals() {
        if (FLocals != nullptr && FLocalsVersion == FProgram->TableVersion())
            return *FLocals;
        return rebuildLocals();
    }
    const Locals& rebuildLocals();
    void growSaved(std::size_t top);
    static void saveTexts(const Locals& list, Variant* slot);
    static void restoreTexts(const Locals& list, Variant* slot);
    void resetResult();
    void makeResultStart(TfsVarType typ);

    std::unique_ptr<TfsScript> FProgram;
    TfsScript* FMainProg = nullptr;
    bool FExecuting = false;
    bool FHasVarParams = false;
    bool FIsFunc;
    // The locals as listed at some moment of the local script's table; every
    // list stays alive, so a save can be restored by the entities it saved even
    // when the table changed in between.
    std::vector<std::unique_ptr<Locals>> FLocalLists;
    const Locals* FLocals = nullptr;
    unsigned FLocalsVersion = ~0u;
    std::vector<Variant> FSaved;
    Variant FResultStart;
    TfsVarType FResultStartTyp = fvtVariant;
    std::size_t FSavedTop = 0; // slots in use
};

// The locals of the procedure a call is about to enter, saved when it is
// executing already (a re-entry) and put back by restore() or, at the
// latest, when the guard ends (also when an exception passes).
class ReenteredLocals {
public:
    explicit ReenteredLocals(TfsCustomVariable* entity) {
        if (entity->Kind() == EntityKind::Proc && static_cast<TfsProcVariable*>(entity)->Executing()) {
            proc_ = static_cast<TfsProcVariable*>(entity);
            mark_ = proc_->SaveLocals();
        }
    }
    explicit ReenteredLocals(TfsProcVariable* proc) {
        if (proc->Executing()) {
            proc_ = proc;
            mark_ = proc->SaveLocals();
        }
    }
    ~ReenteredLocals() { restore(); }
    ReenteredLocals(const ReenteredLocals&) = delete;
    ReenteredLocals& operator=(const ReenteredLocals&) = delete;
    void restore() {
        if (proc_ != nullptr) {
            proc_->RestoreLocals(mark_);
            proc_ = nullptr;
        }
    }

private:
    TfsProcVariable* proc_ = nullptr;
    TfsProcVariable::SaveMark mark_;
};

} // namespace mb
