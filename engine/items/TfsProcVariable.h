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
    std::size_t count = 0; // values and texts
    // A list of at most kFew values and no texts, as the unrolled save and
    // restore copy it: few is how many, or -1 for any other list. The copies
    // go by two or by four; the places past the list's own are spare, which
    // stays empty (it only ever gets its own value back).
    static constexpr int kFew = 4;
    int few = -1;
    Variant* fewValues[kFew] = {};
    Variant spare;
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

    // Room for one saved value: raw until a save puts a value there (a
    // Variant for a text), raw again once it is restored.
    struct alignas(Variant) SavedSlot {
        unsigned char bytes[sizeof(Variant)];
    };
    // Saving and restoring the locals of an executing procedure around a
    // re-entering call. A short list goes into slots the caller gives (on
    // the native stack), a longer one onto the procedure's own stack of
    // slots, so nested re-entries restore in order; a save is put back by
    // its mark.
    struct SaveMark {
        const Locals* list;
        SavedSlot* given;  // the caller's slots, or nullptr
        std::size_t start; // where on the procedure's stack
    };
    [[gnu::always_inline]] SaveMark SaveLocals(SavedSlot* given, std::size_t room) {
        const Locals& list = locals();
        // A short list is always kept in the caller's slots: its mark is the
        // list alone.
        SaveMark mark;
        mark.list = &list;
        if (room >= Locals::kFew) [[likely]] {
            // A short list without texts, unrolled: two or four copies, no
            // loop over the list.
            Variant* const* v = list.fewValues;
            const auto few = static_cast<unsigned>(list.few);
            if (few <= 2) [[likely]] {
                v[1]->copyToRaw(given + 1);
                v[0]->copyToRaw(given);
                return mark;
            }
            if (few <= 4) {
                v[3]->copyToRaw(given + 3);
                v[2]->copyToRaw(given + 2);
                v[1]->copyToRaw(given + 1);
                v[0]->copyToRaw(given);
                return mark;
            }
        }
        mark.given = given;
        mark.start = 0;
        SavedSlot* slot = given;
        if (list.count > room) [[unlikely]] {
            // Slots that are reused, never freed: a recursion saves and
            // restores on every call.
            mark.start = FSavedTop;
            const std::size_t top = FSavedTop + list.count;
            if (FSavedCapacity < top)
                growSaved(top);
            slot = FSaved.get() + FSavedTop;
            FSavedTop = top;
            mark.given = nullptr;
        }
        for (const Variant* v : list.values)
            v->copyToRaw(slot++);
        if (!list.texts.empty()) [[unlikely]]
            saveTexts(list, slot);
        return mark;
    }
    // given: the caller's slots, as given to SaveLocals, with room for a
    // short list.
    [[gnu::always_inline]] void RestoreLocals(const SaveMark& mark, const SavedSlot* given) {
        // The stored values go back as they were saved, past read-only flags
        // and conversions; the slots are raw again.
        Variant* const* v = mark.list->fewValues;
        const auto few = static_cast<unsigned>(mark.list->few);
        if (few <= 2) [[likely]] {
            v[1]->takeFromRaw(given + 1);
            v[0]->takeFromRaw(given);
            return;
        }
        if (few <= 4) {
            v[3]->takeFromRaw(given + 3);
            v[2]->takeFromRaw(given + 2);
            v[1]->takeFromRaw(given + 1);
            v[0]->takeFromRaw(given);
            return;
        }
        const SavedSlot* slot = mark.given;
        if (slot == nullptr) {
            slot = FSaved.get() + mark.start;
            FSavedTop = mark.start;
        }
        for (Variant* v : mark.list->values)
            v->takeFromRaw(slot++);
        if (!mark.list->texts.empty()) [[unlikely]]
            restoreTexts(*mark.list, slot);
    }

    // The deepest nesting of script procedure calls; a deeper call raises
    // "Stack overflow" (a catchable error). Fewer calls raise it as well when
    // the native stack left is short (StackGuard.h).
    static int MaxCallDepth();
    static void SetMaxCallDepth(int depth);

private:
    const Locals& locals() {
        // No table reaches the version a procedure starts with: the first
        // call makes the list.
        if (FLocalsVersion == FProgram->TableVersion()) [[likely]]
            return *FLocals;
        return rebuildLocals();
    }
    const Locals& rebuildLocals();
    void growSaved(std::size_t top);
    static void saveTexts(const Locals& list, SavedSlot* slot);
    static void restoreTexts(const Locals& list, const SavedSlot* slot);
    void resetResult();
    // What a call undoes when it ends, also by an exception.
    template <bool WithMain>
    void leave(TfsScript* mainProg, TfsScript* oldRunning, bool wasExecuting, int depth);
    // The call with or without a main program to report the running script
    // to; the first call finds which.
    template <bool WithMain> [[gnu::always_inline]] Variant run(TfsScript* mainProg);
    Variant runFirst();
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
    std::uint64_t FLocalsVersion = ~std::uint64_t{0};
    std::unique_ptr<SavedSlot[]> FSaved;
    std::size_t FSavedCapacity = 0;
    Variant FResultStart;
    TfsVarType FResultStartTyp = fvtVariant;
    std::size_t FSavedTop = 0; // slots in use
};

// The locals of the procedure a call is about to enter, saved when it is
// executing already (a re-entry) and put back by restore() or, at the
// latest, when the guard ends (also when an exception passes). A short list
// is kept in the guard itself.
class ReenteredLocals {
public:
    explicit ReenteredLocals(TfsCustomVariable* entity) {
        if (entity->Kind() == EntityKind::Proc && static_cast<TfsProcVariable*>(entity)->Executing())
            save(static_cast<TfsProcVariable*>(entity));
    }
    [[gnu::always_inline]] explicit ReenteredLocals(TfsProcVariable* proc) {
        if (proc->Executing())
            save(proc);
    }
    [[gnu::always_inline]] ~ReenteredLocals() { restore(); }
    ReenteredLocals(const ReenteredLocals&) = delete;
    ReenteredLocals& operator=(const ReenteredLocals&) = delete;
    [[gnu::always_inline]] void restore() {
        if (proc_ != nullptr) {
            proc_->RestoreLocals(mark_, slots_);
            proc_ = nullptr;
        }
    }

private:
    [[gnu::always_inline]] void save(TfsProcVariable* proc) {
        proc_ = proc;
        mark_ = proc->SaveLocals(slots_, kSlots);
    }

    // Enough for a function with a few parameters and locals.
    static constexpr std::size_t kSlots = Locals::kFew;
    static_assert(kSlots >= Locals::kFew, "a short list is restored from the guard's own slots");
    TfsProcVariable* proc_ = nullptr;
    TfsProcVariable::SaveMark mark_; // set when proc_ is
    TfsProcVariable::SavedSlot slots_[kSlots];
};

} // namespace mb
