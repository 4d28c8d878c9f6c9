#include "engine/statements/TfsStatements.h"

#include "engine/items/TfsVariable.h"
#include "engine/runtime/Interrupt.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"
#include "engine/values/VariantOps.h"

#include <QVarLengthArray>

#include <cxxabi.h>
#include <typeinfo>

namespace mb {

namespace {

// Loops poll the interrupt request on every iteration; true when the loop
// must stop (break, exit or a terminate request).
inline bool loopStops(TfsScript* prog) {
    pollScriptInterrupt(prog);
    return prog->FBreakCalled || prog->FExitCalled;
}

// A condition's value as a Boolean; the evaluator is looked up once.
inline bool conditionTrue(TfsCustomExpression* condition, TfsCustomVariable*& evaluator) {
    if (evaluator == nullptr)
        evaluator = condition->Evaluator();
    if (const Variant* direct = evaluator->DirectValue())
        return direct->toBool();
    return evaluator->GetBool();
}

// A plain variable's value and its assignment, inline for the usual case
// (no host hook, a value of the variable's own category).
[[gnu::always_inline]] inline Variant plainValue(TfsVariable* v) {
    return v->OnGetVarValue() ? v->GetValue() : v->PValue();
}
[[gnu::always_inline]] inline void plainStore(TfsVariable* v, Variant&& value) {
    if (!v->IsReadOnly() && TfsVariable::storesAsIs(v->Typ(), value.varType())) [[likely]]
        v->PValue().takeFrom(value);
    else
        v->TfsVariable::SetValue(std::move(value));
}

} // namespace

// ---- assignments ------------------------------------------------------------

void TfsAssignmentStmt::SetParts(std::unique_ptr<TfsDesignator> designator,
                                 std::unique_ptr<TfsCustomExpression> expression) {
    FDesignator = std::move(designator);
    FExpression = std::move(expression);
    FVar = FDesignator.get();
    FExpr = FExpression.get();
    FPlainTarget = false;
}

void TfsAssignmentStmt::Optimize() {
    if (!FDesignator || !FExpression)
        return; // done already
    FVar = FDesignator.get();
    if (FDesignator->DesignatorKind() == TfsDesignatorKind::dkVariable && FDesignator->RefItem() != nullptr &&
        dynamic_cast<TfsVariableDesignator*>(FDesignator.get()) != nullptr)
        FVar = FDesignator->RefItem();
    FExpr = FExpression->Evaluator();
    if (auto* e = dynamic_cast<TfsExpression*>(FExpression.get()))
        if (TfsCustomVariable* single = e->SingleItem())
            FExpr = single;
    // A variable of the plain class is assigned without the virtual call.
    FPlainTarget = FVar->Kind() == EntityKind::Variable && typeid(*FVar) == typeid(TfsVariable);
    if (FVar != FDesignator.get())
        FDesignator.reset();
    if (auto* e = dynamic_cast<TfsExpression*>(FExpression.get()); e != nullptr && FExpr != e) {
        FTree = e->TakeTree();
        FExpression.reset();
    }
    if (auto* top = dynamic_cast<TfsOperatorNode*>(FExpr))
        findAppend(top);
}

void TfsAssignmentStmt::findAppend(TfsOperatorNode* top) {
    // Additions whose left operand is an addition in turn, down to a leaf;
    // a tree too deep to recurse is evaluated elsewhere and stays as it is.
    if (top->FHeight > TfsExpression::kRecursionHeight)
        return;
    std::vector<TfsOperatorNode*> spine;
    TfsExpressionNode* node = top;
    while (auto* op = dynamic_cast<TfsOperatorNode*>(node)) {
        if (op->Op() != opPlus || op->OperandOrder() != TfsOperandOrder::Both || op->FRight == nullptr)
            return;
        spine.push_back(op);
        node = op->FLeft;
    }
    auto* leaf = dynamic_cast<TfsDesignatorNode*>(node);
    if (leaf == nullptr)
        return;
    // The leaf reads the target: the same variable, or a path from the same
    // variable (an element of its array; which element is checked when the
    // text is stored).
    bool readsTarget = leaf->Var() == FVar;
    TfsDesignator* d = leaf->Designator();
    // A path that binds late has its steps only once it runs.
    if (!readsTarget && d != nullptr && FVar == FDesignator.get() && d->Count() >= 1 &&
        FDesignator->Count() >= 1) {
        TfsCustomVariable* mine = FDesignator->GetItem(0)->Ref();
        readsTarget = mine == d->GetItem(0)->Ref() && (mine->IsVariable() || mine->Kind() == EntityKind::Param);
    }
    if (!readsTarget)
        return;
    FAppendSpine.assign(spine.rbegin(), spine.rend());
    FAppendLeaf = leaf->Var();
}

void TfsAssignmentStmt::store(Variant&& value) {
    if (FPlainTarget)
        plainStore(static_cast<TfsVariable*>(FVar), std::move(value));
    else
        FVar->SetValue(std::move(value));
}

void TfsAssignmentStmt::executeAppend() {
    // The operands in the order the tree reads them, each addition applied
    // where the tree applies it; only the joining of texts waits, to be done
    // in the target's own text.
    Variant sum = ValueOf(FAppendLeaf);
    bool texts = sum.varType() == varUString;
    QVarLengthArray<Variant, 4> parts;
    for (TfsOperatorNode* node : FAppendSpine) {
        Variant right = node->FRight->GetValue();
        if (texts) {
            Variant part = node->TextPart(right);
            if (part.isString()) {
                parts.push_back(std::move(part));
                continue;
            }
            for (const Variant& p : parts)
                sum.appendString(p.rawString());
            parts.clear();
            texts = false;
        }
        sum = node->Apply(std::move(sum), right);
    }
    if (texts)
        FVar->AssignAppended(std::move(sum), parts.data(), static_cast<int>(parts.size()));
    else
        store(std::move(sum));
}

void TfsAssignmentStmt::Execute() {
    if (RunLineStops())
        return;
    if (!FAppendSpine.empty()) [[unlikely]] {
        executeAppend();
        return;
    }
    if (FPlainTarget) [[likely]] {
        auto* target = static_cast<TfsVariable*>(FVar);
        if (const Variant* direct = FExpr->DirectValue()) {
            // A value read in place goes straight into the variable when
            // the variable takes it as it is.
            if (!target->IsReadOnly() && TfsVariable::storesAsIs(target->Typ(), direct->varType()))
                target->PValue() = *direct;
            else
                plainStore(target, Variant(*direct));
            return;
        }
        plainStore(target, FExpr->GetValue());
        return;
    }
    FVar->SetValue(ValueOf(FExpr));
}

void TfsAssignPlusStmt::Execute() {
    if (RunLineStops())
        return;
    if (FVar->Kind() == EntityKind::StringVariable) {
        // s := s + t appends in place when nothing else holds the text.
        QString& target = static_cast<TfsStringVariable*>(FVar)->Str();
        if (FExpr->Kind() == EntityKind::StringVariable && !FExpr->OnGetVarValue()) {
            // Reading a text variable runs no code: its text is appended as
            // it stands (the target's own text too).
            target.append(static_cast<TfsStringVariable*>(FExpr)->Str());
            return;
        }
        QString before = target;
        Variant r = FExpr->GetValue();
        if (r.isString() && before.isSharedWith(target)) {
            before = QString();
            target.append(r.rawString());
            return;
        }
        FVar->SetValue(varAdd(Variant(std::move(before)), r));
        return;
    }
    const Variant* stored = FVar->DirectValue();
    if (stored != nullptr && stored->varType() != varUString) {
        // Numbers, mostly.
        combine(VarOp::Add);
        return;
    }
    Variant current = FPlainTarget ? plainValue(static_cast<TfsVariable*>(FVar)) : FVar->GetValue();
    Variant r = ValueOf(FExpr);
    if (current.varType() == varUString && r.isString()) {
        FVar->AssignAppended(std::move(current), &r, 1);
        return;
    }
    store(varBinary(VarOp::Add, current, r));
}

void TfsAssignmentStmt::ExecuteCompound(VarOp op) {
    if (RunLineStops())
        return;
    combine(op);
}

[[gnu::always_inline]] inline void TfsAssignmentStmt::combine(VarOp op) {
    // The current value first, then the source, combined in that order.
    if (FPlainTarget) {
        auto* target = static_cast<TfsVariable*>(FVar);
        const Variant* stored = target->DirectValue();
        if (stored != nullptr && stored->varType() == varInteger && !target->IsReadOnly() &&
            TfsVariable::storesAsIs(target->Typ(), varInteger)) {
            // A whole number combined with a whole number changes the
            // variable in place; the rest (overflow, division, other kinds)
            // takes the general operator.
            const Variant current = *stored;
            const auto x = static_cast<std::int32_t>(current.rawInt());
            std::int32_t result;
            if (const Variant* r = FExpr->DirectValue()) {
                if (r->varType() == varInteger && int32Fast(op, x, static_cast<std::int32_t>(r->rawInt()), result))
                    target->PValue().setInt32(result);
                else
                    plainStore(target, varBinary(op, current, *r));
                return;
            }
            const Variant r = FExpr->GetValue();
            if (r.varType() == varInteger && int32Fast(op, x, static_cast<std::int32_t>(r.rawInt()), result))
                target->PValue().setInt32(result);
            else
                plainStore(target, varBinary(op, current, r));
            return;
        }
        const Variant current = plainValue(target);
        const Variant r = ValueOf(FExpr);
        plainStore(target, varBinary(op, current, r));
        return;
    }
    Variant current = FVar->GetValue();
    Variant r = ValueOf(FExpr);
    FVar->SetValue(varBinary(op, current, r));
}

void TfsAssignMinusStmt::Execute() {
    ExecuteCompound(VarOp::Sub);
}

void TfsAssignMulStmt::Execute() {
    ExecuteCompound(VarOp::Mul);
}

void TfsAssignDivStmt::Execute() {
    ExecuteCompound(VarOp::DivFloat);
}

// ---- calls ------------------------------------------------------------------

void TfsCallStmt::Execute() {
    if (RunLineStops())
        return;
    if (Modificator.isEmpty()) {
        FDesignator->SetNeedResult(false);
        FDesignator->GetValue();
    } else if (Modificator == QLatin1StringView("+")) {
        FDesignator->SetValue(varAdd(FDesignator->GetValue(), Variant(1)));
    } else if (Modificator == QLatin1StringView("-")) {
        FDesignator->SetValue(varSub(FDesignator->GetValue(), Variant(1)));
    }
}

// ---- conditions -------------------------------------------------------------

TfsIfStmt::TfsIfStmt(TfsScript* AProgram, const QString& UnitName, SourcePosition SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos),
      FElseStmt(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos)) {}

void TfsIfStmt::Execute() {
    if (RunLineStops())
        return;
    if (conditionTrue(Condition.get(), FCond))
        ExecuteItems();
    else
        FElseStmt->ExecuteItems();
}

TfsCaseStmt::TfsCaseStmt(TfsScript* AProgram, const QString& UnitName, SourcePosition SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos),
      FElseStmt(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos)) {}

void TfsCaseStmt::Execute() {
    const Variant value = Condition->GetValue();
    RunLine();
    if (FProgram->FTerminated)
        return;
    for (int i = 0; i < Count(); ++i) {
        auto* selector = static_cast<TfsCaseSelector*>(Item(i));
        if (selector->Check(value)) {
            selector->Execute();
            return;
        }
    }
    FElseStmt->ExecuteItems();
}

// ---- loops ------------------------------------------------------------------

void TfsRepeatStmt::Execute() {
    if (RunLineStops())
        return;
    TfsScript* prog = FProgram;
    for (;;) {
        ExecuteItems();
        if (loopStops(prog))
            break;
        prog->FContinueCalled = false;
        if (conditionTrue(Condition.get(), FCond) == !InverseCondition)
            break;
    }
    prog->FBreakCalled = false;
}

void TfsWhileStmt::Execute() {
    if (RunLineStops())
        return;
    TfsScript* prog = FProgram;
    for (;;) {
        if (loopStops(prog))
            break;
        if (!conditionTrue(Condition.get(), FCond))
            break;
        ExecuteItems();
        if (prog->FBreakCalled || prog->FExitCalled)
            break;
        prog->FContinueCalled = false;
    }
    prog->FBreakCalled = false;
}

void TfsForStmt::Execute() {
    const std::int32_t first = BeginValue->GetValue().toInt32();
    const std::int32_t last = EndValue->GetValue().toInt32();
    RunLine();
    TfsScript* prog = FProgram;
    if (prog->FTerminated)
        return;
    // The count is fixed before the first iteration, in 64 bits so that a
    // loop over the whole 32-bit range cannot overflow it.
    const std::int64_t count =
        Down ? static_cast<std::int64_t>(first) - last + 1 : static_cast<std::int64_t>(last) - first + 1;
    std::int64_t value = first;
    Variant& stored = Variable->PValue();
    const std::int64_t step = Down ? -1 : 1;
    if (count > 0 && FItems.size() == 1) {
        // A body of one statement: the interrupt poll at the end of an
        // iteration is the one before the next body, so the body runs
        // without a second one.
        TfsStatement* body = Child(0);
        stored.setInt32(static_cast<std::int32_t>(value));
        pollScriptInterrupt(prog);
        for (std::int64_t n = 1;; ++n) {
            if (!prog->FTerminated)
                RunChild(body);
            if (loopStops(prog))
                break;
            prog->FContinueCalled = false;
            if (n == count)
                break;
            value += step;
            stored.setInt32(static_cast<std::int32_t>(value));
        }
        prog->FBreakCalled = false;
        return;
    }
    for (std::int64_t n = 0; n < count; ++n) {
        stored.setInt32(static_cast<std::int32_t>(value));
        ExecuteItems();
        if (loopStops(prog))
            break;
        prog->FContinueCalled = false;
        value += step;
    }
    prog->FBreakCalled = false;
}

void TfsVbForStmt::Execute() {
    const Variant first = BeginValue->GetValue();
    const Variant last = EndValue->GetValue();
    const Variant step = Step ? Step->GetValue() : Variant(1);
    const bool negative = varCompare(step, Variant(0)) < 0;
    RunLine();
    TfsScript* prog = FProgram;
    if (prog->FTerminated)
        return;
    Variant counter = first;
    Variant& stored = Variable->PValue();
    for (;;) {
        const int c = varCompare(counter, last);
        if (negative ? c < 0 : c > 0)
            break;
        stored = counter;
        ExecuteItems();
        if (loopStops(prog))
            break;
        prog->FContinueCalled = false;
        counter = varAdd(counter, step);
    }
    prog->FBreakCalled = false;
}

TfsCppForStmt::TfsCppForStmt(TfsScript* AProgram, const QString& UnitName, SourcePosition SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos),
      FFirstStmt(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos)),
      FSecondStmt(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos)) {}

void TfsCppForStmt::Execute() {
    if (RunLineStops())
        return;
    TfsScript* prog = FProgram;
    FFirstStmt->Execute();
    if (prog->FTerminated)
        return;
    for (;;) {
        if (loopStops(prog))
            break;
        if (Expression && !conditionTrue(Expression.get(), FCond))
            break;
        ExecuteItems();
        if (prog->FBreakCalled || prog->FExitCalled)
            break;
        prog->FContinueCalled = false;
        FSecondStmt->Execute();
    }
    prog->FBreakCalled = false;
}

// ---- try --------------------------------------------------------------------

TfsTryStmt::TfsTryStmt(TfsScript* AProgram, const QString& UnitName, SourcePosition SourcePos)
    : TfsStatement(AProgram, UnitName, SourcePos),
      FExceptStmt(std::make_unique<TfsStatement>(AProgram, UnitName, SourcePos)) {}

void TfsTryStmt::Execute() {
    if (RunLineStops())
        return;
    TfsScript* prog = FProgram;
    if (IsExcept) {
        try {
            ExecuteItems();
        } catch (const abi::__forced_unwind&) {
            throw;
        } catch (...) {
            // Whatever a host call raised is caught as a script error.
            const ScriptError e = currentScriptError();
            prog->SetVariable(QStringLiteral("ExceptionClassName"), Variant(e.className()));
            prog->SetVariable(QStringLiteral("ExceptionMessage"), Variant(e.message()));
            FExceptStmt->Execute();
        }
        return;
    }
    // try ... finally: the finally part runs completely whatever the
    // protected part left in the exit, break and continue flags; they are put
    // back afterwards (a flag the finally part sets itself stays set).
    auto runFinally = [&] {
        const bool exitCalled = prog->FExitCalled;
        const bool breakCalled = prog->FBreakCalled;
        const bool continueCalled = prog->FContinueCalled;
        prog->FExitCalled = false;
        prog->FBreakCalled = false;
        prog->FContinueCalled = false;
        FExceptStmt->Execute();
        prog->FExitCalled = prog->FExitCalled || exitCalled;
        prog->FBreakCalled = prog->FBreakCalled || breakCalled;
        prog->FContinueCalled = prog->FContinueCalled || continueCalled;
    };
    try {
        ExecuteItems();
    } catch (...) {
        runFinally();
        throw;
    }
    runFinally();
}

// ---- jumps and with ---------------------------------------------------------

void TfsBreakStmt::Execute() {
    FProgram->FBreakCalled = true;
}
void TfsContinueStmt::Execute() {
    FProgram->FContinueCalled = true;
}

void TfsExitStmt::Execute() {
    RunLine();
    FProgram->FExitCalled = true;
}

void TfsWithStmt::Execute() {
    ExecuteItems();
    Variable->SetValue(Designator->GetValue());
}

} // namespace mb
