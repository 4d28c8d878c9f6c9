#include "engine/designators/TfsDesignator.h"

#include "engine/designators/DesignatorArgs.h"

#include "engine/classes/TfsHelpers.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsProcRun.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/items/TfsVariable.h"
#include "engine/language/EngineMessages.h"
#include "engine/runtime/StackGuard.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"

#include <array>
#include <typeinfo>
#include <vector>

namespace mb {

using designator_args::ArgumentBuffer;
using designator_args::BufferArgs;

TfsDesignator::TfsDesignator(TfsScript* AProgram)
    : TfsCustomVariable(QString(), fvtInt, QString()), FProgram(AProgram) {
    FKind = EntityKind::Designator;
    FMainProg = AProgram != nullptr ? AProgram->FindMainProg() : nullptr;
    if (FMainProg == nullptr)
        FMainProg = AProgram;
    if (AProgram != nullptr && FMainProg != nullptr)
        AProgram->SetUseClassLateBinding(FMainProg->UseClassLateBinding());
}

TfsDesignator::~TfsDesignator() = default;

TfsDesignatorItem* TfsDesignator::AddStep(TfsCustomVariable* ref, SourcePosition sourcePos) {
    auto step = std::make_unique<TfsDesignatorItem>();
    step->SetRef(ref);
    step->SetSourcePos(sourcePos);
    return Add(std::move(step));
}

void TfsDesignator::Finalize() {
    const int n = Count();
    if (n == 0)
        return;
    TfsCustomVariable* last = GetItem(n - 1)->Ref();
    FTyp = last->Typ();
    FTypeName = last->TypeName();
    if (FTyp == fvtConstructor) {
        FTyp = fvtClass;
        if (n >= 2)
            FTypeName = GetItem(n - 2)->Ref()->TypeName();
    }
    FIsReadOnly = last->IsReadOnly();
    TfsCustomVariable* first = GetItem(0)->Ref();
    FDesignatorKind = TfsDesignatorKind::dkOther;
    // A parameter read or assigned alone is as plain as a variable: the
    // general walk would do nothing else than reading or writing it.
    if (n == 1 && (first->IsVariable() || first->Kind() == EntityKind::Param) && GetItem(0)->Count() == 0) {
        FDesignatorKind = TfsDesignatorKind::dkVariable;
        FRefItem = first;
    } else if (n == 2 && first->Kind() == EntityKind::StringVariable && GetItem(1)->Count() > 0) {
        FDesignatorKind = TfsDesignatorKind::dkStringArray;
        FRefItem = first;
        FRef1 = GetItem(1)->Argument(0);
    } else if (n == 2 && first->IsVariable() && first->Typ() == fvtArray && first->RefItem() != nullptr) {
        FDesignatorKind = TfsDesignatorKind::dkArray;
        FRefItem = first;
        FRef1 = first->RefItem();
        FRef2 = GetItem(1);
    }
}

void TfsDesignator::Borrow(TfsDesignator& other) {
    std::swap(FItems, other.FItems);
    FDesignatorKind = other.FDesignatorKind;
    FRef1 = other.FRef1;
    FRef2 = other.FRef2;
    FTyp = other.FTyp;
    FTypeName = other.FTypeName;
    FIsReadOnly = other.FIsReadOnly;
    FRefItem = other.FRefItem;
}

bool TfsDesignator::CallsProcedure() const {
    const int n = Count();
    return n > 0 && !FLateBinding && GetItem(n - 1)->Ref() != nullptr && GetItem(n - 1)->Ref()->IsProcedure();
}

void TfsDesignator::resolveLateBinding() {
    // A binding that fails stays pending: the designator never falls back to
    // the steps it kept, which stand for something else.
    std::unique_ptr<TfsDesignator> compiled = FLateBinding->Compile(*this);
    if (FValueRequired && compiled && compiled->CallsProcedure())
        raiseEngineError(EngineMessage::IncompatibleTypes);
    FLateBinding.reset();
    if (compiled)
        Borrow(*compiled);
}

Variant TfsDesignator::GetValue() {
    if (FLateBinding)
        resolveLateBinding();
    return compute(nullptr);
}

void TfsDesignator::SetValue(Variant value) {
    if (FLateBinding)
        resolveLateBinding();
    compute(&value);
}

void TfsDesignator::AssignAppended(Variant&& left, const Variant* parts, int count) {
    if (FLateBinding)
        resolveLateBinding();
    const int n = Count();
    if (n >= 2) {
        TfsCustomVariable* last = GetItem(n - 1)->Ref();
        TfsCustomVariable* previous = GetItem(n - 2)->Ref();
        if (last->Kind() == EntityKind::Helper &&
            static_cast<TfsCustomHelper*>(last)->HelperType() == HelperKind::Array &&
            (previous->IsVariable() || previous->Kind() == EntityKind::Param)) {
            const TfsAppendedText append{&left, parts, count};
            const Variant none;
            compute(&none, &append);
            return;
        }
    }
    TfsCustomVariable::AssignAppended(std::move(left), parts, count);
}


namespace {

// Evaluates a step's arguments, all before any is passed (an argument may read
// the parameter it replaces), and gives them to the entity's parameters; a
// macro entity receives the arguments' source texts. Returns how many.
int passArguments(TfsDesignatorItem* step, TfsCustomVariable* E) {
    const int params = std::min(E->Count(), step->Count());
    if (params == 0)
        return 0;
    const bool macro = E->IsMacro();
    auto argument = [&](int j) {
        return macro ? Variant(step->Argument(j)->Source()) : step->Argument(j)->GetValue();
    };
    if (params == 1) {
        E->GetParam(0)->SetValue(argument(0));
        return 1;
    }
    ArgumentBuffer args(params);
    for (int j = 0; j < params; ++j)
        args[j] = argument(j);
    for (int j = 0; j < params; ++j)
        E->GetParam(j)->SetValue(std::move(args[j]));
    return params;
}

// Var arguments flow back into the caller's variables; around a re-entered
// procedure after its locals are put back.
void writeBackVarArguments(TfsDesignatorItem* step, TfsCustomVariable* E, int params,
                           ReenteredLocals& reentered) {
    bool anyVar = false;
    for (int j = 0; j < params && !anyVar; ++j)
        anyVar = E->GetParam(j)->IsVarParam();
    if (!anyVar)
        return;
    ArgumentBuffer results(params);
    for (int j = 0; j < params; ++j)
        if (E->GetParam(j)->IsVarParam())
            results[j] = E->GetParam(j)->GetValue();
    reentered.restore();
    for (int j = 0; j < params; ++j)
        if (E->GetParam(j)->IsVarParam())
            step->Argument(j)->SetValue(std::move(results[j]));
}

} // namespace

namespace {

// The arguments a step was given, as its parameters hold them now.
std::vector<Variant> givenArguments(TfsCustomVariable* E, int params) {
    std::vector<Variant> args;
    args.reserve(static_cast<std::size_t>(params));
    for (int j = 0; j < params; ++j)
        args.push_back(E->GetParam(j)->GetValue());
    return args;
}

// One step of the walk: arguments in, the helper's context set, the value
// read (or, at the last step when assigning, the value assigned), var
// arguments written back. The locals of a re-entered procedure are saved
// around it. Returns the step's value; the arguments go into `given` when
// asked for.
Variant evaluateStep(TfsDesignatorItem* step, TfsCustomVariable* E, const Variant* assign, bool last,
                     bool needResult, TfsCustomVariable* previous, const Variant& running, TfsScript* prog,
                     std::vector<Variant>* given = nullptr, const TfsAppendedText* append = nullptr) {
    ReenteredLocals reentered(E);
    Variant value;
    const int params = passArguments(step, E);
    if (given != nullptr)
        *given = givenArguments(E, params);
    if (E->Kind() == EntityKind::Helper) {
        auto* h = static_cast<TfsCustomHelper*>(E);
        h->SetParentRef(previous);
        h->SetParentValue(running);
        h->SetProg(prog);
    }
    if (assign != nullptr && last) {
        if (append != nullptr)
            E->AssignAppended(std::move(*append->left), append->parts, append->count);
        else
            E->SetValue(*assign);
        value = running;
    } else {
        E->SetNeedResult(!last || needResult);
        value = E->GetValue();
    }
    if (params > 0)
        writeBackVarArguments(step, E, params, reentered);
    // An element's helper lets go of the array or text it read the element
    // from: kept, it would share the variable's array, and the variable's
    // next element assignment would copy the whole array.
    if (E->Kind() == EntityKind::Helper) {
        const HelperKind kind = static_cast<TfsCustomHelper*>(E)->HelperType();
        if (kind == HelperKind::Array || kind == HelperKind::String)
            static_cast<TfsCustomHelper*>(E)->SetParentValue(Variant::null());
    }
    return value;
}

} // namespace

namespace {

// A step whose value lives in the entity itself, so that an element helper
// after it changes that value in place.
bool holdsItsValue(const TfsCustomVariable* E) {
    return E->IsVariable() || E->Kind() == EntityKind::Param;
}

bool isElementHelper(const TfsCustomVariable* E) {
    if (E->Kind() != EntityKind::Helper)
        return false;
    const HelperKind kind = static_cast<const TfsCustomHelper*>(E)->HelperType();
    return kind == HelperKind::Array || kind == HelperKind::String;
}

void giveArguments(TfsCustomVariable* E, const std::vector<Variant>& args) {
    for (std::size_t j = 0; j < args.size(); ++j)
        E->GetParam(static_cast<int>(j))->SetValue(args[j]);
}

} // namespace

Variant TfsDesignator::compute(const Variant* assign, const TfsAppendedText* append) {
    // Arguments hold designators of their own, as deep as the source nests them.
    checkStackDepth();
    const int n = Count();
    // An element of a value that no variable holds in place: the path is
    // read, the element changed in a copy, and the copy written back.
    if (assign != nullptr && n >= 2 && isElementHelper(GetItem(n - 1)->Ref()) &&
        !holdsItsValue(GetItem(n - 2)->Ref())) {
        TfsPathRecord record;
        record.reserve(static_cast<std::size_t>(n));
        const Variant container = readSteps(record, n - 1);
        TfsStepRecord last;
        last.entity = GetItem(n - 1)->Ref();
        last.args = givenArguments(last.entity, passArguments(GetItem(n - 1), last.entity));
        last.before = container;
        record.push_back(std::move(last));
        WriteRecorded(record, n - 1, *assign);
        return container;
    }
    Variant running = Variant::null();
    TfsCustomVariable* previous = nullptr;
    for (int s = 0; s < n; ++s) {
        TfsDesignatorItem* step = GetItem(s);
        TfsCustomVariable* E = step->Ref();
        // An element assigned in the array a variable holds: the helper
        // changes it there, and a copy of the array read on the way would
        // make it copy the whole array for every element.
        if (assign != nullptr && s == n - 1 && previous != nullptr && isElementHelper(E) &&
            holdsItsValue(previous) && previous->PValue().isArray())
            running = Variant::null();
        if (E->Kind() == EntityKind::Designator)
            running = E->GetValue();
        else
            running = evaluateStep(step, E, assign, s == n - 1, FNeedResult, previous, running, FProgram, nullptr,
                                   append);
        previous = E;
    }
    return running;
}

Variant TfsDesignator::readSteps(TfsPathRecord& record, int count) {
    Variant running = Variant::null();
    TfsCustomVariable* previous = nullptr;
    for (int s = 0; s < count; ++s) {
        TfsDesignatorItem* step = GetItem(s);
        TfsStepRecord r;
        r.entity = step->Ref();
        r.before = running;
        if (r.entity->Kind() == EntityKind::Designator)
            running = r.entity->GetValue();
        else if (auto* prefix = dynamic_cast<TfsDesignatorPrefix*>(r.entity))
            running = prefix->ReadRecorded(r.inner);
        else
            running = evaluateStep(step, r.entity, nullptr, s == Count() - 1, FNeedResult, previous, running,
                                   FProgram, &r.args);
        r.value = running;
        record.push_back(std::move(r));
        previous = step->Ref();
    }
    return running;
}

Variant TfsDesignator::ReadRecorded(TfsPathRecord& record) {
    if (FLateBinding)
        resolveLateBinding();
    checkStackDepth();
    record.clear();
    return readSteps(record, Count());
}

void TfsDesignator::WriteRecorded(TfsPathRecord& record, int last, Variant value) {
    checkStackDepth();
    TfsStepRecord& r = record[static_cast<std::size_t>(last)];
    TfsCustomVariable* E = r.entity;
    if (auto* prefix = dynamic_cast<TfsDesignatorPrefix*>(E)) {
        prefix->WriteRecorded(r.inner, std::move(value));
        return;
    }
    TfsCustomVariable* previous = last > 0 ? record[static_cast<std::size_t>(last - 1)].entity : nullptr;
    if (isElementHelper(E) && previous != nullptr && !holdsItsValue(previous)) {
        giveArguments(E, r.args);
        auto* helper = static_cast<TfsCustomHelper*>(E);
        Variant container = helper->HelperType() == HelperKind::Array
                                ? static_cast<TfsArrayHelper*>(helper)->WithElement(r.before, std::move(value))
                                : static_cast<TfsStringHelper*>(helper)->WithElement(r.before, value);
        WriteRecorded(record, last - 1, std::move(container));
        return;
    }
    // A function's result, a constant, a property without a setter: the
    // change would be lost.
    if (E->IsReadOnly() || E->Kind() == EntityKind::Proc)
        raiseEngineError(EngineMessage::LeftSideCannotBeAssigned);
    giveArguments(E, r.args);
    if (E->Kind() == EntityKind::Helper) {
        auto* h = static_cast<TfsCustomHelper*>(E);
        h->SetParentRef(previous);
        h->SetParentValue(r.before);
        h->SetProg(FProgram);
    }
    E->SetValue(std::move(value));
}

// ---- late-bound prefixes ----------------------------------------------------

TfsDesignatorPrefix::TfsDesignatorPrefix(std::unique_ptr<TfsDesignator> prefix)
    : TfsCustomVariable(QString(), fvtVariant, QString()), FPrefix(std::move(prefix)) {
    FKind = EntityKind::Other;
    FIsReadOnly = FPrefix->IsReadOnly();
}

TfsDesignatorPrefix::~TfsDesignatorPrefix() = default;

const Variant& TfsDesignatorPrefix::Compute() {
    FPending = FPrefix->ReadRecorded(FPendingRecord);
    FHasPending = true;
    return FPending;
}

Variant TfsDesignatorPrefix::GetValue() {
    if (FHasPending) {
        FHasPending = false;
        FPendingRecord.clear();
        return std::move(FPending);
    }
    return FPrefix->GetValue();
}

void TfsDesignatorPrefix::SetValue(Variant value) {
    FPrefix->SetValue(std::move(value));
}

Variant TfsDesignatorPrefix::ReadRecorded(TfsPathRecord& record) {
    if (FHasPending) {
        FHasPending = false;
        record = std::move(FPendingRecord);
        FPendingRecord.clear();
        return std::move(FPending);
    }
    return FPrefix->ReadRecorded(record);
}

void TfsDesignatorPrefix::WriteRecorded(TfsPathRecord& record, Variant value) {
    if (record.empty())
        raiseEngineError(EngineMessage::LeftSideCannotBeAssigned);
    FPrefix->WriteRecorded(record, static_cast<int>(record.size()) - 1, std::move(value));
}

bool TfsProcCallDesignator::prepare() {
    // Late binding, a macro or a parameter that refuses writes take the
    // general step.
    auto* proc = static_cast<TfsProcVariable*>(FRefItem);
    TfsDesignatorItem* step = GetItem(0);
    if (FLateBinding || proc == nullptr || proc->Kind() != EntityKind::Proc || proc->IsMacro())
        return false;
    const int params = std::min(proc->Count(), step->Count());
    FArgs.clear();
    FSlots.clear();
    for (int j = 0; j < params; ++j) {
        TfsParamItem* param = proc->GetParam(j);
        if (param->IsReadOnly())
            return false;
        FArgs.push_back(step->Argument(j)->Evaluator());
        FSlots.push_back(&param->PValue());
    }
    FArgCount = params;
    FWriteBack = params > 0 && proc->HasVarParams();
    return true;
}

// Several arguments: all are evaluated before any is passed, as an argument
// may read a parameter that another one replaces.
void TfsProcCallDesignator::passArguments() {
    const int n = FArgCount;
    ArgumentBuffer args(n);
    for (int j = 0; j < n; ++j)
        args[j] = ValueOf(FArgs[static_cast<std::size_t>(j)]);
    for (int j = 0; j < n; ++j)
        FSlots[static_cast<std::size_t>(j)]->takeFrom(args[j]);
}

[[gnu::always_inline]] inline Variant TfsProcCallDesignator::call(TfsProcVariable* proc) {
    ReenteredLocals reentered(proc);
    if (FArgCount == 1) [[likely]] {
        // The argument is complete before the parameter changes: it may read
        // the parameter itself.
        TfsCustomVariable* arg = FArgs.front();
        Variant* slot = FSlots.front();
        if (const Variant* direct = arg->DirectValue()) {
            *slot = *direct;
        } else {
            Variant value = arg->GetValue();
            slot->takeFrom(value);
        }
    } else if (FArgCount > 1) {
        passArguments();
    }
    proc->SetNeedResult(FNeedResult);
    Variant value = proc->Run();
    if (FWriteBack) [[unlikely]]
        writeBackVarArguments(GetItem(0), proc, FArgCount, reentered);
    return value;
}

// The first call, which prepares, and every call by the general step.
[[gnu::noinline]] Variant TfsProcCallDesignator::slowCall() {
    if (FPath == Path::Unprepared)
        FPath = prepare() ? Path::Direct : Path::General;
    if (FPath == Path::General)
        return TfsDesignator::GetValue();
    return call(static_cast<TfsProcVariable*>(FRefItem));
}

Variant TfsProcCallDesignator::GetValue() {
    checkStackDepth();
    if (FPath != Path::Direct) [[unlikely]]
        return slowCall();
    return call(static_cast<TfsProcVariable*>(FRefItem));
}


bool TfsHostCallDesignator::Fits(const TfsDesignator& designator) {
    const int n = designator.Count();
    if (n < 1 || n > 2 || designator.LateBindingPending())
        return false;
    TfsCustomVariable* last = designator.GetItem(n - 1)->Ref();
    if (last == nullptr || last->Kind() != EntityKind::Helper)
        return false;
    if (n == 1) {
        auto* helper = static_cast<TfsCustomHelper*>(last);
        return helper->HelperType() == HelperKind::Method &&
               static_cast<TfsMethodHelper*>(helper)->ClassRef() == nullptr;
    }
    TfsCustomVariable* object = designator.GetItem(0)->Ref();
    return object != nullptr && (object->IsVariable() || object->Kind() == EntityKind::Param) &&
           designator.GetItem(0)->Count() == 0;
}

bool TfsHostCallDesignator::prepare() {
    TfsDesignatorItem* step = GetItem(Count() - 1);
    auto* helper = static_cast<TfsCustomHelper*>(step->Ref());
    if (FLateBinding || helper->IsMacro())
        return false;
    const int params = std::min(helper->Count(), step->Count());
    FArgs.clear();
    FFixed.clear();
    FVarHolders.clear();
    FVarParams = false;
    for (int j = 0; j < params; ++j) {
        TfsParamItem* param = helper->GetParam(j);
        if (param->IsReadOnly())
            return false;
        FVarParams = FVarParams || param->IsVarParam();
        TfsCustomVariable* arg = step->Argument(j)->Evaluator();
        FArgs.push_back(arg);
        TfsCustomVariable* holder = nullptr;
        if (param->IsVarParam() && typeid(*arg) == typeid(TfsDesignatorNode)) {
            TfsCustomVariable* v = static_cast<TfsDesignatorNode*>(arg)->Var();
            if (v->IsVariable() || v->Kind() == EntityKind::Param)
                holder = v;
        }
        FVarHolders.push_back(holder);
        // A literal's value never changes: the call reads it in place.
        const bool literal = !param->IsVarParam() && typeid(*arg) == typeid(TfsOperandNode);
        FFixed.push_back(literal ? arg->DirectValue() : nullptr);
    }
    // A built-in body changes no variable but through its var arguments,
    // which it writes into the buffer: a variable's value is read in place
    // when no argument evaluated after it runs anything (only literals and
    // variables follow it).
    auto* method =
        helper->HelperType() == HelperKind::Method ? static_cast<TfsMethodHelper*>(helper) : nullptr;
    if (method != nullptr && Count() == 2 && !FVarParams && method->DirectMember() != nullptr &&
        !method->IsConstructor())
        FMemberOnly = method;
    if (helper->HelperType() == HelperKind::Property && Count() == 2 && step->Count() == 0 &&
        static_cast<TfsPropertyHelper*>(helper)->DirectlyReadable())
        FPropertyOnly = static_cast<TfsPropertyHelper*>(helper);
    if (method == nullptr || method->DirectBody() == nullptr)
        return true;
    if (Count() == 1 && !FVarParams)
        FBodyOnly = method;
    for (int j = params - 1; j >= 0; --j) {
        TfsCustomVariable* arg = FArgs[static_cast<std::size_t>(j)];
        if (FFixed[static_cast<std::size_t>(j)] != nullptr)
            continue;
        if (typeid(*arg) != typeid(TfsDesignatorNode) || arg->DirectValue() == nullptr)
            break;
        if (!helper->GetParam(j)->IsVarParam())
            FFixed[static_cast<std::size_t>(j)] = arg->DirectValue();
    }
    return true;
}

Variant TfsHostCallDesignator::GetValue() {
    checkStackDepth();
    // A built-in function that writes back no argument: only its body (as
    // long as the host has not replaced its call-back).
    if (FBodyOnly != nullptr) [[likely]]
        if (TfsMethodHelper::Body body = FBodyOnly->DirectBody()) {
            const int n = static_cast<int>(FArgs.size());
            const Variant* const* fixed = FFixed.data();
            ArgumentBuffer values(n);
            values.evaluate(FArgs, fixed);
            BufferArgs args(values, fixed, n, FBodyOnly);
            return body(args);
        }
    // A method of the object with a member body (as long as the host has
    // not replaced its call-back): the object's value, the arguments and
    // the body.
    if (FMemberOnly != nullptr && FMemberOnly->DirectMember() != nullptr)
        return callMember();
    if (FPropertyOnly != nullptr) {
        TfsCustomVariable* object = GetItem(0)->Ref();
        object->SetNeedResult(true);
        return FPropertyOnly->GetOn(object->GetValue());
    }
    return call();
}

Variant TfsHostCallDesignator::callMember() {
    TfsCustomVariable* object = GetItem(0)->Ref();
    object->SetNeedResult(true);
    const Variant self = object->GetValue();
    const int n = static_cast<int>(FArgs.size());
    const Variant* const* fixed = FFixed.data();
    ArgumentBuffer values(n);
    values.evaluate(FArgs, fixed);
    BufferArgs args(values, fixed, n, FMemberOnly);
    return FMemberOnly->CallOn(self, args);
}

[[gnu::noinline]] Variant TfsHostCallDesignator::call() {
    if (FPath == Path::Unprepared)
        FPath = prepare() ? Path::Direct : Path::General;
    if (FPath == Path::General)
        return TfsDesignator::GetValue();
    // What the general walk does, step by step: the object's value, then the
    // member's arguments (all evaluated before the call sees any), its
    // context and the call.
    const bool onObject = Count() == 2;
    TfsCustomVariable* object = onObject ? GetItem(0)->Ref() : nullptr;
    TfsDesignatorItem* step = GetItem(Count() - 1);
    auto* helper = static_cast<TfsCustomHelper*>(step->Ref());
    Variant running = Variant::null();
    if (object != nullptr) {
        object->SetNeedResult(true);
        running = object->GetValue();
    }
    const int n = static_cast<int>(FArgs.size());
    const Variant* const* fixed = FFixed.data();
    ArgumentBuffer values(n);
    values.evaluate(FArgs, fixed);
    auto* method =
        helper->HelperType() == HelperKind::Method ? static_cast<TfsMethodHelper*>(helper) : nullptr;
    Variant result;
    if (TfsMethodHelper::Body body = method != nullptr ? method->DirectBody() : nullptr) {
        BufferArgs args(values, fixed, n, method);
        if (!FVarParams)
            return body(args);
        args.lendVariables(FVarHolders.data());
        try {
            result = body(args);
        } catch (...) {
            args.giveBack();
            throw;
        }
    } else {
        const bool direct = method != nullptr && method->HasDirectMember();
        if (!direct)
            for (int j = 0; j < n; ++j) {
                if (fixed[j] != nullptr)
                    helper->GetParam(j)->PValue() = *fixed[j];
                else
                    helper->GetParam(j)->PValue().takeFrom(values[j]);
            }
        helper->SetParentRef(object);
        helper->SetParentValue(std::move(running));
        helper->SetProg(FProgram);
        helper->SetNeedResult(FNeedResult);
        if (direct) {
            BufferArgs args(values, fixed, n, method);
            if (!FVarParams)
                return method->CallWith(args);
            result = method->CallWith(args);
        } else {
            result = helper->GetValue();
            if (!FVarParams)
                return result;
            for (int j = 0; j < n; ++j)
                if (helper->GetParam(j)->IsVarParam())
                    values[j] = helper->GetParam(j)->GetValue();
        }
    }
    if (FVarParams)
        for (int j = 0; j < n; ++j)
            if (helper->GetParam(j)->IsVarParam())
                step->Argument(j)->SetValue(std::move(values[j]));
    return result;
}

// ---- fast kinds -------------------------------------------------------------

namespace {

int charIndex(TfsCustomVariable* indexExpr, const QString& s) {
    const int i = indexExpr->GetValue().toInt32();
    if (i < 1 || i > s.size())
        raiseError(ErrorKind::StringIndex, QString::number(i));
    return i;
}

} // namespace

Variant TfsStringDesignator::GetValue() {
    checkStackDepth();
    QString& s = static_cast<TfsStringVariable*>(FRefItem)->Str();
    const int i = charIndex(FRef1, s);
    return Variant(QString(s[i - 1]));
}

void TfsStringDesignator::SetValue(Variant value) {
    checkStackDepth();
    auto* var = static_cast<TfsStringVariable*>(FRefItem);
    const int i = charIndex(FRef1, var->Str());
    const QString c = value.toString();
    if (c.isEmpty())
        raiseError(ErrorKind::EmptyChar);
    var->Str()[i - 1] = c[0];
}

void TfsArrayDesignator::prepare() {
    auto* helper = static_cast<TfsCustomHelper*>(FRef1);
    helper->SetParentRef(FRefItem);
    helper->SetParentValue(Variant::null());
    const int n = std::min(FRef2->Count(), helper->Count());
    for (int j = 0; j < n; ++j)
        helper->GetParam(j)->SetValue(FRef2->Argument(j)->GetValue());
}

// The element's place when the variable holds an array of as many
// dimensions as the designator gives indexes (what the helper would find),
// the indexes evaluated first; nullptr otherwise, and then the helper does
// the rest with the indexes given to it.
const Variant* TfsArrayDesignator::element(int* indexes) {
    const int given = FRef2->Count();
    if (given < 1 || given > 3 || given > FRef1->Count())
        return nullptr;
    Variant values[3];
    for (int j = 0; j < given; ++j)
        values[j] = ValueOf(FRef2->Argument(j)->Evaluator());
    const Variant& array = FRefItem->PValue();
    if (!array.isArray() || array.arrayDimCount() != given) {
        auto* helper = static_cast<TfsCustomHelper*>(FRef1);
        helper->SetParentRef(FRefItem);
        helper->SetParentValue(Variant::null());
        for (int j = 0; j < given; ++j)
            helper->GetParam(j)->SetValue(std::move(values[j]));
        return nullptr;
    }
    for (int j = 0; j < given; ++j)
        indexes[j] = values[j].toInt32();
    return &array;
}

Variant TfsArrayDesignator::GetValue() {
    checkStackDepth();
    int indexes[3];
    if (const Variant* array = element(indexes))
        return array->arrayElement(indexes, FRef2->Count());
    if (FRef2->Count() < 1 || FRef2->Count() > 3 || FRef2->Count() > FRef1->Count())
        prepare();
    return FRef1->GetValue();
}

void TfsArrayDesignator::SetValue(Variant value) {
    checkStackDepth();
    int indexes[3];
    if (element(indexes) != nullptr) {
        FRefItem->PValue().setArrayElement(indexes, FRef2->Count(), std::move(value));
        return;
    }
    if (FRef2->Count() < 1 || FRef2->Count() > 3 || FRef2->Count() > FRef1->Count())
        prepare();
    FRef1->SetValue(std::move(value));
}

void TfsArrayDesignator::AssignAppended(Variant&& left, const Variant* parts, int count) {
    checkStackDepth();
    int indexes[3];
    if (element(indexes) != nullptr) {
        Variant& array = FRefItem->PValue();
        const std::uint16_t kind = array.arrayElementType();
        // An element that keeps a text as it stands; a character or a
        // number element converts what it is given.
        if (kind == varUString || kind == varVariant) {
            Variant& stored = array.arrayElementRef(indexes, FRef2->Count());
            if (appendToStored(stored, left, parts, count))
                return;
        }
        for (int i = 0; i < count; ++i)
            left.appendString(parts[i].rawString());
        array.setArrayElement(indexes, FRef2->Count(), std::move(left));
        return;
    }
    for (int i = 0; i < count; ++i)
        left.appendString(parts[i].rawString());
    if (FRef2->Count() < 1 || FRef2->Count() > 3 || FRef2->Count() > FRef1->Count())
        prepare();
    FRef1->SetValue(std::move(left));
}


std::unique_ptr<TfsDesignator> FinalizeDesignator(std::unique_ptr<TfsDesignator> designator) {
    designator->Finalize();
    std::unique_ptr<TfsDesignator> fast;
    switch (designator->DesignatorKind()) {
    case TfsDesignatorKind::dkVariable:
        fast = std::make_unique<TfsVariableDesignator>(designator->Program());
        break;
    case TfsDesignatorKind::dkStringArray:
        fast = std::make_unique<TfsStringDesignator>(designator->Program());
        break;
    case TfsDesignatorKind::dkArray:
        fast = std::make_unique<TfsArrayDesignator>(designator->Program());
        break;
    default:
        // A call of a script procedure, a global host function, a member of
        // an object in a variable or a path through members: the commonest
        // calls.
        const bool procedure =
            designator->Count() == 1 && designator->GetItem(0)->Ref()->Kind() == EntityKind::Proc;
        if (procedure)
            fast = std::make_unique<TfsProcCallDesignator>(designator->Program());
        else if (TfsHostCallDesignator::Fits(*designator))
            fast = std::make_unique<TfsHostCallDesignator>(designator->Program());
        else if (TfsHostChainDesignator::Fits(*designator))
            fast = std::make_unique<TfsHostChainDesignator>(designator->Program());
        else
            return designator;
        fast->Borrow(*designator);
        if (procedure)
            fast->SetRefItem(fast->GetItem(0)->Ref());
        fast->SetNeedResult(designator->NeedResult());
        return fast;
    }
    fast->Borrow(*designator);
    fast->SetNeedResult(designator->NeedResult());
    return fast;
}

} // namespace mb
