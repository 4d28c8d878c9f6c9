/*
 * Builds a script procedure: a private local script that holds Result and lists the parameters,
 * the start value Result is reset to, and the list of locals a re-entering call saves. The first
 * call looks up the main program once. Longer saves go onto a stack of slots that grows and is
 * reused.
 */
#include "engine/items/TfsProcVariable.h"
#include "engine/items/TfsProcRun.h"

#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsVariable.h"
#include "engine/script/TfsScript.h"
#include "engine/statements/TfsStatement.h"
#include "engine/values/ScriptError.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mb {

// Reached only while FMainProg is null; if no main program is found, every later call comes back
// here and runs without reporting the running script.
[[gnu::noinline]] Variant TfsProcVariable::runFirst() {
    FMainProg = FProgram->FindMainProg();
    if (FMainProg != nullptr)
        return run<true>(FMainProg);
    return run<false>(nullptr);
}

int TfsProcVariable::MaxCallDepth() {
    return detail::gMaxCallDepth;
}
void TfsProcVariable::SetMaxCallDepth(int depth) {
    detail::gMaxCallDepth = depth;
}

TfsProcVariable::TfsProcVariable(const QString& AName, TfsVarType ATyp, const QString& ATypeName,
                                 TfsScript* AParent, bool AIsFunc)
    : TfsCustomVariable(AName, ATyp, ATypeName), FProgram(std::make_unique<TfsScript>()), FIsFunc(AIsFunc) {
    FKind = EntityKind::Proc;
    FIsReadOnly = true;
    FIsProcedure = !AIsFunc;
    FProgram->SetParent(AParent);
    if (AParent != nullptr)
        FProgram->SetUseClassLateBinding(AParent->UseClassLateBinding());
    // Result is an ordinary variable of the local script; FRefItem points at it so that Run can
    // reset and read it.
    if (AIsFunc) {
        makeResultStart(ATyp);
        auto result = std::make_unique<TfsVariable>(QStringLiteral("Result"), ATyp, ATypeName);
        FRefItem = result.get();
        FProgram->Add(QStringLiteral("Result"), std::move(result));
    }
}

TfsProcVariable::~TfsProcVariable() {
    // Takes each parameter out of the local script's list before the script is freed; the
    // parameters themselves are owned as children.
    for (int i = 0; i < Count(); ++i)
        (void)FProgram->Remove(GetParam(i)); // listed, not owned: nothing is freed
    FProgram.reset();
}

void TfsProcVariable::AddParam(std::unique_ptr<TfsParamItem> param) {
    TfsParamItem* raw = param.get();
    FHasVarParams = FHasVarParams || raw->IsVarParam();
    Add(std::move(param));
    FProgram->AddUnowned(raw->Name(), raw);
}

Variant TfsProcVariable::GetValue() {
    return Run();
}

void TfsProcVariable::makeResultStart(TfsVarType typ) {
    FResultStartTyp = typ;
    switch (typ) {
    case fvtInt:
        FResultStart = Variant(0);
        break;
    case fvtBool:
        FResultStart = Variant(false);
        break;
    case fvtFloat:
        FResultStart = Variant(0.0);
        break;
    case fvtString:
        FResultStart = Variant(QString());
        break;
    case fvtInt64:
        FResultStart = Variant(0LL);
        break;
    default:
        FResultStart = Variant();
        break;
    }
}

// Text variables are listed apart, since their text is not in PValue. For example, two variables
// and one parameter with no texts give few = 3, and fewValues[3] points at spare.
const Locals& TfsProcVariable::rebuildLocals() {
    TfsScript* local = FProgram.get();
    auto list = std::make_unique<Locals>();
    for (int i = 0; i < local->Count(); ++i) {
        TfsCustomVariable* v = local->Items(i);
        if (v == nullptr)
            continue;
        if (v->Kind() == EntityKind::StringVariable)
            list->texts.push_back(static_cast<TfsStringVariable*>(v));
        else if (v->IsVariable() || v->Kind() == EntityKind::Param)
            list->values.push_back(&v->PValue());
    }
    list->count = list->values.size() + list->texts.size();
    // Only a list of at most kFew values and no texts gets the unrolled form; every other list
    // keeps few = -1.
    if (list->texts.empty() && list->values.size() <= static_cast<std::size_t>(Locals::kFew)) {
        list->few = static_cast<int>(list->values.size());
        std::fill(std::begin(list->fewValues), std::end(list->fewValues), &list->spare);
        std::copy(list->values.begin(), list->values.end(), list->fewValues);
    }
    // Older lists are kept alive, because a save that is still pending is restored through the
    // list it was made with.
    FLocals = list.get();
    FLocalLists.push_back(std::move(list));
    FLocalsVersion = local->TableVersion();
    return *FLocals;
}

void TfsProcVariable::growSaved(std::size_t top) {
    // The slots in use move over as they are: a saved value holds nothing
    // that points at its own place.
    const std::size_t capacity = std::max({top, 2 * FSavedCapacity, std::size_t{8}});
    // Capacity at least doubles, starting at 8. For example, with 8 slots in use, a save needing
    // 11 grows the stack to max(11, 16, 8) = 16.
    auto grown = std::make_unique_for_overwrite<SavedSlot[]>(capacity);
    if (FSavedTop > 0)
        std::memcpy(static_cast<void*>(grown.get()), FSaved.get(), FSavedTop * sizeof(SavedSlot));
    FSaved = std::move(grown);
    FSavedCapacity = capacity;
}

void TfsProcVariable::saveTexts(const Locals& list, SavedSlot* slot) {
    for (TfsStringVariable* t : list.texts)
        new (slot++) Variant(t->Str());
}

void TfsProcVariable::restoreTexts(const Locals& list, const SavedSlot* slot) {
    for (TfsStringVariable* t : list.texts) {
        // The slot holds a Variant placed by saveTexts; its text goes back into the variable, and
        // it is destroyed so the slot is raw again.
        Variant* saved = std::launder(reinterpret_cast<Variant*>(const_cast<SavedSlot*>(slot++)));
        t->Str() = saved->rawString();
        saved->~Variant();
    }
}

} // namespace mb
