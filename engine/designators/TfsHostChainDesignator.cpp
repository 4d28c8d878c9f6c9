/*
 * Reads and assigns a path of host members on an object without the general walk. At the first
 * read or write, prepareChain checks the shape with Fits and gathers each step's helper, its
 * argument evaluators and the values of literal arguments into FMembers. Failing any check sets
 * the General path, which then stays for every later use. A prepared chain still rechecks at each
 * use that every method keeps its member body and falls back to the general walk for that use if
 * not. readChain carries a running value from step to step, and SetValue reads all but the last
 * step and writes the last property on the object that gives.
 */
#include "engine/designators/DesignatorArgs.h"
#include "engine/designators/TfsDesignator.h"
#include "engine/expressions/TfsExpression.h"
#include "engine/items/TfsParamItem.h"
#include "engine/runtime/StackGuard.h"

#include <typeinfo>

namespace mb {

using designator_args::ArgumentBuffer;
using designator_args::BufferArgs;

bool TfsHostChainDesignator::Fits(const TfsDesignator& designator) {
    const int n = designator.Count();
    // One step is no chain, and while late binding is pending the steps are not yet final.
    if (n < 2 || designator.LateBindingPending())
        return false;
    const TfsDesignatorItem* first = designator.GetItem(0);
    TfsCustomVariable* object = first->Ref();
    // The object step must take no arguments: its value is read as it is.
    if (object == nullptr || !(object->IsVariable() || object->Kind() == EntityKind::Param) || first->Count() != 0)
        return false;
    for (int s = 1; s < n; ++s) {
        TfsCustomVariable* E = designator.GetItem(s)->Ref();
        if (E == nullptr || E->Kind() != EntityKind::Helper)
            return false;
        const HelperKind kind = static_cast<TfsCustomHelper*>(E)->HelperType();
        if (kind != HelperKind::Property && kind != HelperKind::Method)
            return false;
    }
    return true;
}

bool TfsHostChainDesignator::prepareChain() {
    if (FLateBinding || !Fits(*this))
        return false;
    FMembers.clear();
    const int n = Count();
    for (int s = 1; s < n; ++s) {
        TfsDesignatorItem* step = GetItem(s);
        auto* helper = static_cast<TfsCustomHelper*>(step->Ref());
        // A macro helper sends the whole designator to the general walk.
        if (helper->IsMacro())
            return false;
        Member m;
        if (helper->HelperType() == HelperKind::Property) {
            m.property = static_cast<TfsPropertyHelper*>(helper);
            // A property given arguments (an indexed one) is not read directly.
            if (!m.property->DirectlyReadable() || step->Count() != 0)
                return false;
        } else {
            m.method = static_cast<TfsMethodHelper*>(helper);
            if (m.method->DirectMember() == nullptr || m.method->IsConstructor())
                return false;
            // Only the first min(parameters, arguments) arguments are collected: with two
            // parameters and three arguments, two.
            const int params = std::min(helper->Count(), step->Count());
            for (int j = 0; j < params; ++j) {
                TfsParamItem* param = helper->GetParam(j);
                // A var or read-only parameter sends the whole designator to the general walk.
                if (param->IsReadOnly() || param->IsVarParam())
                    return false;
                TfsCustomVariable* arg = step->Argument(j)->Evaluator();
                m.args.push_back(arg);
                // A literal's value never changes: the call reads it in place.
                m.fixed.push_back(typeid(*arg) == typeid(TfsOperandNode) ? arg->DirectValue() : nullptr);
            }
        }
        FMembers.push_back(std::move(m));
    }
    const Member& last = FMembers.back();
    // A method as the last step, or a property that cannot be written directly, leaves this false,
    // and SetValue then takes the general walk.
    FChainWritable = last.property != nullptr && last.property->DirectlyWritable();
    return true;
}

bool TfsHostChainDesignator::chainDirect() const {
    for (const Member& m : FMembers)
        if (m.method != nullptr && m.method->DirectMember() == nullptr)
            return false;
    return true;
}

Variant TfsHostChainDesignator::readChain(int count) {
    TfsCustomVariable* object = GetItem(0)->Ref();
    object->SetNeedResult(true);
    Variant running = object->GetValue();
    for (int s = 1; s < count; ++s) {
        // Step 0 is the object, so step s uses member s - 1.
        Member& m = FMembers[static_cast<std::size_t>(s - 1)];
        if (m.property != nullptr) {
            running = m.property->GetOn(running);
            continue;
        }
        // Every argument is evaluated before the call sees any.
        const int n = static_cast<int>(m.args.size());
        const Variant* const* fixed = m.fixed.data();
        ArgumentBuffer values(n);
        values.evaluate(m.args, fixed);
        BufferArgs args(values, fixed, n, m.method);
        running = m.method->CallOn(running, args);
    }
    return running;
}

Variant TfsHostChainDesignator::GetValue() {
    checkStackDepth();
    if (FChainPath == ChainPath::Unprepared) [[unlikely]]
        FChainPath = prepareChain() ? ChainPath::Direct : ChainPath::General;
    // chainDirect is checked at every read: a body replaced after preparation sends only that read
    // to the general walk.
    if (FChainPath == ChainPath::General || !chainDirect())
        return TfsDesignator::GetValue();
    return readChain(Count());
}

void TfsHostChainDesignator::SetValue(Variant value) {
    checkStackDepth();
    if (FChainPath == ChainPath::Unprepared) [[unlikely]]
        FChainPath = prepareChain() ? ChainPath::Direct : ChainPath::General;
    if (FChainPath == ChainPath::General || !FChainWritable || !chainDirect()) {
        TfsDesignator::SetValue(std::move(value));
        return;
    }
    // For A.B.C this reads A.B and sets C on that value.
    const Variant object = readChain(Count() - 1);
    FMembers.back().property->SetOn(object, value);
}

} // namespace mb
