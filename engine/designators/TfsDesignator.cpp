#include "engine/designators/TfsDesignator.h"

#include "engine/classes/TfsHelpers.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/items/TfsVariable.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"

#include <array>
#include <vector>

namespace mb {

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

TfsDesignatorItem* TfsDesignator::AddStep(TfsCustomVariable* ref, const QString& sourcePos) {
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
    if (n == 1 && first->IsVariable()) {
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

void TfsDesignator::resolveLateBinding() {
    std::unique_ptr<TfsLateBindingSource> source = std::move(FLateBinding);
    std::unique_ptr<TfsDesignator> compiled = source->Compile(*this);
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

namespace {

// Argument values of one step: on the stack for the usual few.
class ArgumentBuffer {
public:
    explicit ArgumentBuffer(int n) : n_(n) {
        if (n > static_cast<int>(small_.size()))
            large_.resize(static_cast<std::size_t>(n));
    }
    Variant& operator[](int i) {
        return large_.empty() ? small_[static_cast<std::size_t>(i)] : large_[static_cast<std::size_t>(i)];
    }
    int size() const { return n_; }

private:
    int n_;
    std::array<Variant, 6> small_;
    std::vector<Variant> large_;
};

} // namespace

Variant TfsDesignator::compute(const Variant* assign) {
    Variant running = Variant::null();
    TfsCustomVariable* previous = nullptr;
    const int n = Count();
    for (int s = 0; s < n; ++s) {
        TfsDesignatorItem* step = GetItem(s);
        TfsCustomVariable* E = step->Ref();
        const bool last = s == n - 1;
        if (E->Kind() == EntityKind::Designator) {
            running = E->GetValue();
            previous = E;
            continue;
        }
        TfsProcVariable* reentered = nullptr;
        if (E->Kind() == EntityKind::Proc && static_cast<TfsProcVariable*>(E)->Executing()) {
            reentered = static_cast<TfsProcVariable*>(E);
            reentered->SaveLocals();
        }
        try {
            const int params = std::min(E->Count(), step->Count());
            if (params > 0) {
                ArgumentBuffer args(params);
                if (E->IsMacro()) {
                    for (int j = 0; j < params; ++j)
                        args[j] = Variant(step->Argument(j)->Source());
                } else {
                    for (int j = 0; j < params; ++j)
                        args[j] = step->Argument(j)->GetValue();
                }
                for (int j = 0; j < params; ++j)
                    E->GetParam(j)->SetValue(std::move(args[j]));
            }
            if (E->Kind() == EntityKind::Helper) {
                auto* h = static_cast<TfsCustomHelper*>(E);
                h->SetParentRef(previous);
                h->SetParentValue(running);
                h->SetProg(FProgram);
            }
            previous = E;
            if (assign != nullptr && last) {
                E->SetValue(*assign);
            } else {
                E->SetNeedResult(!last || FNeedResult);
                running = E->GetValue();
            }
            // Var arguments flow back into the caller's variables; around a
            // re-entered procedure after its locals are put back.
            if (params > 0) {
                bool anyVar = false;
                for (int j = 0; j < params && !anyVar; ++j)
                    anyVar = E->GetParam(j)->IsVarParam();
                if (anyVar) {
                    ArgumentBuffer results(params);
                    for (int j = 0; j < params; ++j)
                        if (E->GetParam(j)->IsVarParam())
                            results[j] = E->GetParam(j)->GetValue();
                    if (reentered != nullptr) {
                        reentered->RestoreLocals();
                        reentered = nullptr;
                    }
                    for (int j = 0; j < params; ++j)
                        if (E->GetParam(j)->IsVarParam())
                            step->Argument(j)->SetValue(std::move(results[j]));
                }
            }
        } catch (...) {
            if (reentered != nullptr)
                reentered->RestoreLocals();
            throw;
        }
        if (reentered != nullptr)
            reentered->RestoreLocals();
    }
    return running;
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
    QString& s = static_cast<TfsStringVariable*>(FRefItem)->Str();
    const int i = charIndex(FRef1, s);
    return Variant(QString(s[i - 1]));
}

void TfsStringDesignator::SetValue(Variant value) {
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

Variant TfsArrayDesignator::GetValue() {
    prepare();
    return FRef1->GetValue();
}

void TfsArrayDesignator::SetValue(Variant value) {
    prepare();
    FRef1->SetValue(std::move(value));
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
        return designator;
    }
    fast->Borrow(*designator);
    fast->SetNeedResult(designator->NeedResult());
    return fast;
}

} // namespace mb
