/*
 * Builds, types and evaluates expression trees. The front end feeds operands and operator texts
 * one at a time, and AddOperator climbs from the current insertion node by priority, so the tree
 * takes shape as the items arrive under a sentinel root. Finalize drops that sentinel and types
 * the tree once with a stack of its own, setting each node's height and recording where the first
 * failure was. It also marks trees taller than kRecursionHeight so that GetValue reads them
 * through EvaluateTree. Each operator node gives its value through GetValue, and through
 * OperandOrder and Apply for the non-recursive path. Optimize may later cut an assignment's target
 * out of the tree to make a compound assignment.
 */
#include "engine/expressions/TfsExpression.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/designators/TfsDesignator.h"
#include "engine/expressions/TfsSetExpression.h"
#include "engine/language/EngineMessages.h"
#include "engine/language/TypeCompatibility.h"
#include "engine/objects/HostClass.h"
#include "engine/objects/ScriptObject.h"
#include "engine/values/VariantOps.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>
#include <vector>

namespace mb {

// A leaf returns at once. Every node deleted in the loop below also returns here, because its
// children were taken out before it was deleted.
TfsExpressionNode::~TfsExpressionNode() {
    if (FLeft == nullptr && FRight == nullptr)
        return;
    std::vector<TfsExpressionNode*> pending;
    auto take = [&pending](TfsExpressionNode*& child) {
        if (child != nullptr)
            pending.push_back(std::exchange(child, nullptr));
    };
    take(FLeft);
    take(FRight);
    // Each pending node is already unlinked from its parent. Its own children join the list before
    // it is deleted, so the cost is one list entry per node and no destructor calls another.
    while (!pending.empty()) {
        TfsExpressionNode* node = pending.back();
        pending.pop_back();
        take(node->FLeft);
        take(node->FRight);
        delete node; // childless now: its destructor frees nothing further
    }
}

// The constant is stored in the node and exposed in place through FDirect, so readers skip a call.
TfsOperandNode::TfsOperandNode(const Variant& AValue) {
    FValue = AValue;
    FDirect = &FValue;
    // The kinds are tested in this order. Anything that is not Boolean, floating, currency, 64-bit
    // or text is typed as a whole number.
    if (AValue.isBool())
        FTyp = fvtBool;
    else if (AValue.varType() == varDouble || AValue.varType() == varSingle || AValue.isCurrency())
        FTyp = fvtFloat;
    else if (AValue.isInt64())
        FTyp = fvtInt64;
    else if (AValue.isString())
        FTyp = fvtString;
    else
        FTyp = fvtInt;
}

TfsDesignatorNode::TfsDesignatorNode(std::unique_ptr<TfsDesignator> ADesignator)
    : FDesignator(std::move(ADesignator)) {
    FTyp = FDesignator->Typ();
    FTypeName = FDesignator->TypeName();
    // For a plain variable the node reads the item the designator refers to and skips the
    // designator. Any other designator, or a variable one with no referenced item, is read through
    // the designator itself.
    FVar = FDesignator->DesignatorKind() == TfsDesignatorKind::dkVariable ? FDesignator->RefItem()
                                                                          : FDesignator.get();
    if (FVar == nullptr)
        FVar = FDesignator.get();
    // A parameter's value is its stored value (no hook, no conversion): it
    // is read without the call.
    FDirect = FVar->DirectValue();
}

TfsDesignatorNode::~TfsDesignatorNode() = default;

// A set literal has no single static type, so it is typed Variant.
TfsSetNode::TfsSetNode(std::unique_ptr<TfsSetExpression> ASet) : FSetExpression(std::move(ASet)) {
    FTyp = fvtVariant;
}
TfsSetNode::~TfsSetNode() = default;
Variant TfsSetNode::GetValue() {
    return FSetExpression->GetValue();
}

// Lower numbers bind tighter. AddOperator climbs past each ancestor whose priority is at most the
// new operator's, so a binary operator (at most 4) never climbs past the sentinel (7) or an open
// bracket (6). Equal priorities climb, so "a - b - c" groups as "(a - b) - c".
int TfsOperatorNode::Priority() const {
    switch (FOp) {
    case opNone:
        return 7;
    case opLeftBracket:
        return 6;
    case opRightBracket:
        return 5;
    case opGreat:
    case opLess:
    case opLessEq:
    case opGreatEq:
    case opNonEq:
    case opEq:
    case opIn:
    case opIs:
        return 4;
    case opPlus:
    case opMinus:
    case opOr:
    case opXor:
        return 3;
    case opMul:
    case opDivFloat:
    case opDivInt:
    case opMod:
    case opAnd:
    case opShl:
    case opShr:
        return 2;
    case opNot:
    case opUnMinus:
        return 1;
    }
    // Reached only for a code outside the switch, which is then treated like the sentinel.
    return 7;
}

// The base Apply returns the left value unchanged. With the default LeftOnly order that is the
// value of the only operand, which is what the sentinel and bracket nodes yield.
Variant TfsOperatorNode::Apply(Variant&& left, const Variant&) {
    return std::move(left);
}

// Caches the child and what reading it comes down to. For a designator node that is the item it
// reads, so operator nodes bypass that node's own GetValue; for anything else it is the child
// itself. bound records which child this was computed for, so a later change of FLeft or FRight
// shows up as a pointer mismatch.
void TfsOperatorNode::bind(TfsExpressionNode* child, TfsExpressionNode*& bound, TfsCustomVariable*& operand) {
    bound = child;
    auto* designator = dynamic_cast<TfsDesignatorNode*>(child);
    operand = designator != nullptr ? designator->Var() : child;
}

// ---- operator nodes ---------------------------------------------------------

namespace {

// Applies f to the values of two operands, left read first. Values that can
// be read in place are passed as they stand; the left one is copied only
// when reading the right one may run code that changes it.
template <typename F> [[gnu::always_inline]] inline auto withOperands(TfsCustomVariable* a, TfsCustomVariable* b, F f) {
    // The right is dereferenced only after the left has been read, so the left-then-right order
    // holds even when reading the left changes what the right points at.
    if (const Variant* r = b->DirectValue()) {
        if (const Variant* l = a->DirectValue())
            return f(*l, *r);
        const Variant l = a->GetValue();
        return f(l, *r);
    }
    const Variant l = ValueOf(a);
    const Variant r = b->GetValue();
    return f(l, r);
}

// Yields its left child's value, or an empty Variant when nothing was added.
class TNoneNode final : public TfsOperatorNode {
public:
    TNoneNode() : TfsOperatorNode(opNone) {}
    Variant GetValue() override { return FLeft != nullptr ? FLeft->GetValue() : Variant(); }
};

// An open bracket left in the tree because no ")" closed it yields the value of what it encloses.
class TLeftBracketNode final : public TfsOperatorNode {
public:
    TLeftBracketNode() : TfsOperatorNode(opLeftBracket) {}
    Variant GetValue() override { return FLeft != nullptr ? FLeft->GetValue() : Variant(); }
};

template <TfsOperatorType Code> class TCompareNode final : public TfsOperatorNode {
public:
    TCompareNode() : TfsOperatorNode(Code) {}
    Variant GetValue() override { return Variant(GetBool()); }
    bool GetBool() override {
        // Two whole numbers read in place, the commonest condition, without
        // a call; everything else is a tail call.
        if (!OperandsBound()) [[unlikely]]
            return boolOf();
        const Variant* l = BoundLeft()->DirectValue();
        const Variant* r = BoundRight()->DirectValue();
        // Two whole numbers become a three-way result (-1, 0 or 1), so holds decides every
        // operator alike. For "<=" with 4 and 4 that is 0, and holds gives true.
        if (l != nullptr && r != nullptr && l->isInt32() && r->isInt32()) [[likely]]
            return holds(l->rawInt() < r->rawInt() ? -1 : (l->rawInt() > r->rawInt() ? 1 : 0));
        return boolOf();
    }
    TfsOperandOrder OperandOrder() const override { return TfsOperandOrder::Both; }
    Variant Apply(Variant&& left, const Variant& right) override { return Variant(compare(left, right)); }

private:
    // Kept out of line so the fast path in GetBool stays small.
    [[gnu::noinline]] bool boolOf() {
        return withOperands(LeftOperand(), RightOperand(),
                            [](const Variant& l, const Variant& r) { return compare(l, r); });
    }
    static bool compare(const Variant& l, const Variant& r) { return holds(varCompare(l, r)); }
    // Whether the operator holds for the three-way comparison c.
    static bool holds(int c) {
        // Code is a template argument, so each instantiation keeps one case. The default covers
        // opEq.
        switch (Code) {
        case opGreat:
            return c > 0;
        case opLess:
            return c < 0;
        case opLessEq:
            return c <= 0;
        case opGreatEq:
            return c >= 0;
        case opNonEq:
            return c != 0;
        default:
            return c == 0;
        }
    }
};

// Appends right to left when left is a text that nothing else holds: the sum
// of two texts is their concatenation. False when it does not apply.
inline bool appendInPlace(Variant& left, const Variant& right) {
    // Only a left of the varUString kind is extended, while any text kind is accepted on the
    // right. Otherwise left is left untouched.
    if (left.varType() != varUString || !right.isString())
        return false;
    left.appendString(right.rawString());
    return true;
}

template <TfsOperatorType Code, VarOp Operation> class TArithNode final : public TfsOperatorNode {
public:
    TArithNode() : TfsOperatorNode(Code) {}
    Variant GetValue() override {
        // Two whole numbers read in place whose result is one, without a
        // further call.
        if (!OperandsBound()) [[unlikely]]
            return valueOf();
        TfsCustomVariable* a = BoundLeft();
        TfsCustomVariable* b = BoundRight();
        const Variant* l = a->DirectValue();
        const Variant* r = b->DirectValue();
        std::int32_t result;
        // When int32Fast returns false, or the operands are not both 32-bit whole numbers, the
        // general path below runs.
        if (l != nullptr && r != nullptr && l->isInt32() && r->isInt32() &&
            int32Fast(Operation, static_cast<std::int32_t>(l->rawInt()), static_cast<std::int32_t>(r->rawInt()),
                      result)) [[likely]]
            return Variant(result);
        // Compiled in only for addition.
        if constexpr (Operation == VarOp::Add) {
            // A text just computed on the left (a call's result, an inner
            // sum) grows in place instead of being copied into a new one.
            if (l == nullptr) {
                Variant l = a->GetValue();
                // The right is read after the left. When the left is not varUString text or the
                // right is not text, varBinary adds them as usual.
                if (const Variant* r = b->DirectValue())
                    return appendInPlace(l, *r) ? std::move(l) : varBinary(Operation, l, *r);
                const Variant r = b->GetValue();
                return appendInPlace(l, r) ? std::move(l) : varBinary(Operation, l, r);
            }
        }
        // Also reached when the left is read in place: a stored value must not be appended to, so
        // withOperands passes it unchanged to varBinary.
        return valueOf();
    }
    TfsOperandOrder OperandOrder() const override { return TfsOperandOrder::Both; }
    Variant Apply(Variant&& left, const Variant& right) override {
        // A long chain of texts grows one text instead of copying it at
        // every step.
        if (Operation == VarOp::Add && left.varType() == varUString && right.isString()) {
            left.appendString(right.rawString());
            return std::move(left);
        }
        return varBinary(Operation, left, right);
    }
    Variant TextPart(const Variant& right) const override {
        // Only a text right operand of an addition counts as a text part. Any other right gives an
        // empty Variant, which signals that Apply would not simply append.
        return Operation == VarOp::Add && right.isString() ? right : Variant();
    }

private:
    [[gnu::noinline]] Variant valueOf() {
        return withOperands(LeftOperand(), RightOperand(),
                            [](const Variant& l, const Variant& r) { return varBinary(Operation, l, r); });
    }
};

// Unlike "+", the right side is converted to text whenever the left is text: 'n=' strcat 5 gives
// 'n=5'. A left that is not text falls back to varAdd.
class TStrCatNode final : public TfsOperatorNode {
public:
    TStrCatNode() : TfsOperatorNode(opPlus) {}
    Variant GetValue() override {
        // The left is read before the right, and concat takes it by move so it is extended instead
        // of copied.
        Variant l = FLeft->GetValue();
        return concat(std::move(l), FRight->GetValue());
    }
    TfsOperandOrder OperandOrder() const override { return TfsOperandOrder::Both; }
    Variant Apply(Variant&& left, const Variant& right) override { return concat(std::move(left), right); }
    // Always text, since concat appends the right's text form to a text left.
    Variant TextPart(const Variant& right) const override { return Variant(right.toString()); }

private:
    static Variant concat(Variant&& l, const Variant& r) {
        if (l.isString()) {
            l.appendString(r.toString());
            return std::move(l);
        }
        return varAdd(l, r);
    }
};

// FOptimizeBool is set by typing only when both operands are typed Boolean. Then a true left
// decides the result, and the right is not read.
class TOrNode final : public TfsOperatorNode {
public:
    TOrNode() : TfsOperatorNode(opOr) {}
    Variant GetValue() override {
        Variant l = FLeft->GetValue();
        // In the short-circuit form the result is the deciding operand's own value, not a
        // converted Boolean.
        if (FOptimizeBool) {
            if (!l.toBool())
                return FRight->GetValue();
            return l;
        }
        // Without short-circuiting both sides are always read and combined by varBinary.
        return varBinary(VarOp::Or, l, FRight->GetValue());
    }
    bool GetBool() override {
        if (FOptimizeBool)
            return FLeft->GetBool() || FRight->GetBool();
        // GetBool then computes the full value and converts it.
        return GetValue().toBool();
    }
    TfsOperandOrder OperandOrder() const override {
        return FOptimizeBool ? TfsOperandOrder::OrElse : TfsOperandOrder::Both;
    }
    Variant Apply(Variant&& left, const Variant& right) override { return varBinary(VarOp::Or, left, right); }
};

// Mirror of TOrNode: with two Boolean operands a false left is the result, and the right is not
// read.
class TAndNode final : public TfsOperatorNode {
public:
    TAndNode() : TfsOperatorNode(opAnd) {}
    Variant GetValue() override {
        Variant l = FLeft->GetValue();
        if (FOptimizeBool) {
            if (l.toBool())
                return FRight->GetValue();
            return l;
        }
        return varBinary(VarOp::And, l, FRight->GetValue());
    }
    bool GetBool() override {
        if (FOptimizeBool)
            return FLeft->GetBool() && FRight->GetBool();
        return GetValue().toBool();
    }
    TfsOperandOrder OperandOrder() const override {
        return FOptimizeBool ? TfsOperandOrder::AndThen : TfsOperandOrder::Both;
    }
    Variant Apply(Variant&& left, const Variant& right) override { return varBinary(VarOp::And, left, right); }
};

// A unary node keeps its operand in FLeft and leaves FRight empty, so the default LeftOnly order
// reads only it.
class TNotNode final : public TfsOperatorNode {
public:
    TNotNode() : TfsOperatorNode(opNot) {}
    Variant GetValue() override { return varNot(FLeft->GetValue()); }
    Variant Apply(Variant&& left, const Variant&) override { return varNot(left); }
};

class TUnMinusNode final : public TfsOperatorNode {
public:
    TUnMinusNode() : TfsOperatorNode(opUnMinus) {}
    Variant GetValue() override { return varNegate(FLeft->GetValue()); }
    Variant Apply(Variant&& left, const Variant&) override { return varNegate(left); }
};

class TInNode final : public TfsOperatorNode {
public:
    TInNode() : TfsOperatorNode(opIn) {}
    Variant GetValue() override {
        // A set literal on the right is never evaluated as a value; its Check tests the left
        // directly, which is why OperandOrder is LeftOnly in that case.
        if (TfsSetNode* set = setOnRight())
            return Variant(set->SetExpression()->Check(FLeft->GetValue()));
        // Otherwise the right is read before the left, matching RightFirst.
        const Variant r = FRight->GetValue();
        return member(FLeft->GetValue(), r);
    }
    TfsOperandOrder OperandOrder() const override {
        return setOnRight() != nullptr ? TfsOperandOrder::LeftOnly : TfsOperandOrder::RightFirst;
    }
    Variant Apply(Variant&& left, const Variant& right) override {
        if (TfsSetNode* set = setOnRight())
            return Variant(set->SetExpression()->Check(left));
        return member(left, right);
    }

private:
    TfsSetNode* setOnRight() const { return dynamic_cast<TfsSetNode*>(FRight); }

    // Membership in an array value, where a Null element between two others
    // stands for the range from the one before to the one after.
    static Variant member(const Variant& l, const Variant& r) {
        // Anything but a one-dimensional array raises InvalidVariantOp.
        if (!r.isArray() || r.arrayDimCount() != 1)
            raiseError(ErrorKind::InvalidVariantOp);
        const std::int64_t high = r.arrayHighBound(1);
        for (std::int64_t i = r.arrayLowBound(1); i <= high; ++i) {
            const int at = static_cast<int>(i);
            bool answer = varEquals(l, r.arrayElement(at));
            // A Null at i + 1 with an element after it makes elements i and i + 2 the bounds of a
            // range. For [1, Null, 5, 9] and 3: index 0 is not 3, index 1 is Null, and 1 <= 3 <= 5
            // gives true. For 7 the range fails, i jumps past the Null and the 5, and 9 is tested
            // next.
            if (!answer && i + 1 < high && r.arrayElement(at + 1).isNull()) {
                answer = varCompare(l, r.arrayElement(at)) >= 0 && varCompare(l, r.arrayElement(at + 2)) <= 0;
                i += 2;
            }
            if (answer)
                return Variant(true);
        }
        return Variant(false);
    }
};

// The right operand is never evaluated; it only names a class.
class TIsNode final : public TfsOperatorNode {
public:
    TIsNode() : TfsOperatorNode(opIs) {}
    Variant GetValue() override { return instanceOf(FLeft->GetValue()); }
    Variant Apply(Variant&& left, const Variant&) override { return instanceOf(left); }

private:
    Variant instanceOf(const Variant& left) const {
        ScriptObject* obj = left.toObject();
        const HostClass* cls = classOfRight();
        // An operand that is not an object, a right side that names no class, or an object without
        // a host class all give false, not an error.
        if (obj == nullptr || cls == nullptr || obj->hostClass() == nullptr)
            return Variant(false);
        return Variant(obj->hostClass()->inheritsFrom(cls));
    }

    // The class the right operand names: the first step of its designator.
    const HostClass* classOfRight() const {
        auto* node = dynamic_cast<TfsDesignatorNode*>(FRight);
        if (node == nullptr || node->Designator()->Count() == 0)
            return nullptr;
        TfsCustomVariable* ref = node->Designator()->GetItem(0)->Ref();
        // Only an entity of the Class kind is taken. Any other first step gives nullptr, so the
        // test is false.
        if (ref == nullptr || ref->Kind() != EntityKind::Class)
            return nullptr;
        return static_cast<TfsClassVariable*>(ref)->ClassRef();
    }
};

} // namespace

// Matching ignores case because the text is upper-cased first. ")" yields a plain node that only
// carries its code: AddOperator uses it to close a bracket and frees it, so it never enters the
// tree.
std::unique_ptr<TfsOperatorNode> CreateOperatorNode(const QString& text) {
    const QString op = text.toUpper();
    if (op == QLatin1StringView(">"))
        return std::make_unique<TCompareNode<opGreat>>();
    if (op == QLatin1StringView("<"))
        return std::make_unique<TCompareNode<opLess>>();
    if (op == QLatin1StringView("<="))
        return std::make_unique<TCompareNode<opLessEq>>();
    if (op == QLatin1StringView(">="))
        return std::make_unique<TCompareNode<opGreatEq>>();
    if (op == QLatin1StringView("<>"))
        return std::make_unique<TCompareNode<opNonEq>>();
    if (op == QLatin1StringView("="))
        return std::make_unique<TCompareNode<opEq>>();
    if (op == QLatin1StringView("+"))
        return std::make_unique<TArithNode<opPlus, VarOp::Add>>();
    if (op == QLatin1StringView("STRCAT"))
        return std::make_unique<TStrCatNode>();
    if (op == QLatin1StringView("-"))
        return std::make_unique<TArithNode<opMinus, VarOp::Sub>>();
    if (op == QLatin1StringView("OR"))
        return std::make_unique<TOrNode>();
    if (op == QLatin1StringView("XOR"))
        return std::make_unique<TArithNode<opXor, VarOp::Xor>>();
    if (op == QLatin1StringView("*"))
        return std::make_unique<TArithNode<opMul, VarOp::Mul>>();
    if (op == QLatin1StringView("/"))
        return std::make_unique<TArithNode<opDivFloat, VarOp::DivFloat>>();
    if (op == QLatin1StringView("DIV"))
        return std::make_unique<TArithNode<opDivInt, VarOp::DivInt>>();
    if (op == QLatin1StringView("MOD"))
        return std::make_unique<TArithNode<opMod, VarOp::Mod>>();
    if (op == QLatin1StringView("AND"))
        return std::make_unique<TAndNode>();
    if (op == QLatin1StringView("SHL"))
        return std::make_unique<TArithNode<opShl, VarOp::Shl>>();
    if (op == QLatin1StringView("SHR"))
        return std::make_unique<TArithNode<opShr, VarOp::Shr>>();
    if (op == QLatin1StringView("("))
        return std::make_unique<TLeftBracketNode>();
    if (op == QLatin1StringView(")"))
        return std::make_unique<TfsOperatorNode>(opRightBracket);
    if (op == QLatin1StringView("NOT"))
        return std::make_unique<TNotNode>();
    if (op == QLatin1StringView("UNMINUS"))
        return std::make_unique<TUnMinusNode>();
    if (op == QLatin1StringView("IN"))
        return std::make_unique<TInNode>();
    if (op == QLatin1StringView("IS"))
        return std::make_unique<TIsNode>();
    return nullptr;
}

// ---- building ---------------------------------------------------------------

TfsExpression::TfsExpression(TfsScript* Script) : FScript(Script) {
    // The sentinel binds least (priority 7), so every climb in AddOperator stops below it.
    // FCurNode is the insertion point where the next item is attached.
    FNode = new TNoneNode;
    FCurNode = FNode;
}

TfsExpression::~TfsExpression() {
    // Frees the whole tree. After TakeTree, FNode is nullptr and nothing is freed.
    delete FNode;
}

namespace {

// Fills the parent's left slot first and the right slot after it.
void attachTo(TfsExpressionNode* parent, TfsExpressionNode* node) {
    if (parent->FLeft == nullptr)
        parent->FLeft = node;
    else
        parent->FRight = node;
    if (node != nullptr)
        node->FParent = parent;
}

// Empties the slot holding node but leaves node's FParent as it was. The caller then either
// reattaches node or frees it.
void detachFrom(TfsExpressionNode* parent, TfsExpressionNode* node) {
    if (parent->FLeft == node)
        parent->FLeft = nullptr;
    else if (parent->FRight == node)
        parent->FRight = nullptr;
}

bool isBracket(const TfsExpressionNode* n) {
    auto* op = dynamic_cast<const TfsOperatorNode*>(n);
    return op != nullptr && op->Op() == opLeftBracket;
}

} // namespace

// An operand or prefix operator becomes the current node. The next operator climbs from it and can
// take it as its left operand.
void TfsExpression::attach(TfsExpressionNode* node) {
    node->SetSourcePos(FSourcePos);
    attachTo(FCurNode, node);
    FCurNode = node;
}

void TfsExpression::AddConst(const Variant& AValue) {
    attach(new TfsOperandNode(AValue));
}

void TfsExpression::AddDesignator(std::unique_ptr<TfsDesignator> ADesignator) {
    attach(new TfsDesignatorNode(std::move(ADesignator)));
}

void TfsExpression::AddSet(std::unique_ptr<TfsSetExpression> ASet) {
    attach(new TfsSetNode(std::move(ASet)));
}

void TfsExpression::AddOperator(const QString& Op) {
    std::unique_ptr<TfsOperatorNode> node = CreateOperatorNode(Op);
    if (!node)
        raiseEngineError(EngineMessage::IncompatibleTypes);
    node->SetSourcePos(FSourcePos);
    const TfsOperatorType code = node->Op();
    // Prefix operators and "(" are attached like operands, and what follows goes beneath them. For
    // "not a and b", "and" climbs past "not" (priority 1) and takes "not a" as its left operand.
    if (code == opLeftBracket || code == opNot || code == opUnMinus) {
        attach(node.release());
        return;
    }
    if (code == opRightBracket) {
        // Climbs past operands and operators (priorities up to 5) to the nearest open bracket or
        // the sentinel.
        TfsExpressionNode* n = FCurNode;
        while (n != nullptr && n->Priority() <= 5)
            n = n->FParent;
        if (n == nullptr || !isBracket(n))
            return; // an unbalanced ")" closes nothing
        // The bracket is replaced in its parent by what it enclosed. Its FLeft is cleared before
        // the delete so the enclosed subtree is not freed with it.
        TfsExpressionNode* parent = n->FParent;
        TfsExpressionNode* inner = n->FLeft;
        detachFrom(parent, n);
        n->FLeft = nullptr;
        delete n;
        if (inner != nullptr)
            attachTo(parent, inner);
        // The enclosed subtree becomes current, so the next operator takes it whole: in "(a + b) *
        // c", "*" gets the "+" node as its left operand. Empty brackets leave the parent current.
        FCurNode = inner != nullptr ? inner : parent;
        return;
    }
    TfsOperatorNode* N = node.release();
    // An operator that comes before any operand goes straight under the sentinel with no left
    // operand. Typing later reports it through lacksOperand.
    if (FCurNode == FNode) {
        attachTo(FNode, N);
        FCurNode = N;
        return;
    }
    // B is the subtree the new operator will take as its left operand, and A is the node it will
    // hang under.
    TfsExpressionNode* B = FCurNode;
    TfsExpressionNode* A = B->FParent;
    // Right after "(" the operator takes nothing and goes inside the bracket.
    if (isBracket(FCurNode)) {
        A = FCurNode;
        B = nullptr;
    }
    // For "a * b + c": from b, A is "*" (2), which is <= "+" (3), so B becomes "*" and A the
    // sentinel (7), where the loop stops. "+" then replaces "*" under the sentinel and takes "a *
    // b" as its left. For "a + b * c", "+" (3) > "*" (2) stops the loop at once, so "*" takes only
    // b.
    while (A->Priority() <= N->Priority()) {
        B = A;
        A = A->FParent;
    }
    if (B != nullptr)
        detachFrom(A, B);
    attachTo(A, N);
    if (B != nullptr)
        attachTo(N, B);
    FCurNode = N;
}

// ---- typing -----------------------------------------------------------------

namespace {

// The operators that a left operand of each type admits; other types admit all. A text left admits
// "+", "in" and comparisons, but not "-" or "*".
bool allowedForLeft(TfsVarType left, TfsOperatorType op) {
    switch (left) {
    case fvtBool:
        return op == opNonEq || op == opEq || op == opOr || op == opXor || op == opAnd || op == opNot;
    case fvtChar:
    case fvtString:
        return op == opGreat || op == opLess || op == opLessEq || op == opGreatEq || op == opNonEq ||
               op == opEq || op == opPlus || op == opIn;
    case fvtClass:
    case fvtArray:
        return op == opNonEq || op == opEq;
    default:
        return true;
    }
}

bool isComparison(TfsOperatorType op) {
    return op == opGreat || op == opLess || op == opLessEq || op == opGreatEq || op == opNonEq || op == opEq;
}

// Records the first failing node's position; the node has no meaningful type.
TfsTypeRec failed(TfsExpressionNode* node, QString& failPos) {
    // Only the first failure is kept. A node with no position records "0:0", so failPos is
    // non-empty once anything has failed, which is how Finalize reports failure.
    if (failPos.isEmpty())
        failPos = node->SourcePos().isEmpty() ? QStringLiteral("0:0") : node->SourcePos();
    node->SetTyp(fvtVariant);
    return TfsTypeRec{fvtVariant, QString()};
}

// An intermediate form that no grammar wrote may leave an operator without
// an operand; such an expression cannot be evaluated.
bool lacksOperand(const TfsOperatorNode* op) {
    // A unary operator or open bracket needs only FLeft; every other operator needs both children.
    const bool unary = op->Op() == opNot || op->Op() == opUnMinus || op->Op() == opLeftBracket;
    return op->FLeft == nullptr || (!unary && op->FRight == nullptr);
}

// The type of an operator node from those of its operands (R is a Variant
// for a unary operator); the first failing node leaves its position in
// failPos.
TfsTypeRec typeOperator(TfsOperatorNode* op, const TfsTypeRec& L, const TfsTypeRec& R, const TfsScript* script,
                        QString& failPos) {
    TfsExpressionNode* node = op;
    // Set before the compatibility check, and only when both operands are typed Boolean. It
    // enables the short-circuit forms of "and" and "or".
    if (L.Typ == fvtBool && R.Typ == fvtBool)
        op->FOptimizeBool = true;
    const TfsOperatorType code = op->Op();
    bool ok;
    // "is" between two class-typed operands skips the general compatibility test.
    if (code == opIs && L.Typ == fvtClass && R.Typ == fvtClass)
        ok = true;
    else
        ok = TypeRecsCompatible(L, R, script) && allowedForLeft(L.Typ, code);
    if (!ok)
        return failed(node, failPos);
    // The result starts as the left operand's type record, and the rules below apply in order. int
    // * float gives Float, int / int gives Float, int64 div int stays Int64, and any comparison,
    // "in" or "is" gives Boolean.
    TfsTypeRec result = L;
    auto pair = [&](TfsVarType a, TfsVarType b) {
        return (L.Typ == a && R.Typ == b) || (L.Typ == b && R.Typ == a);
    };
    if (pair(fvtInt, fvtFloat))
        result.Typ = fvtFloat;
    if (code == opDivFloat && L.Typ == fvtInt && R.Typ == fvtInt)
        result.Typ = fvtFloat;
    if (pair(fvtFloat, fvtInt64))
        result.Typ = fvtFloat;
    if (code == opDivFloat && (L.Typ == fvtInt || L.Typ == fvtInt64) &&
        (R.Typ == fvtInt || R.Typ == fvtInt64))
        result.Typ = fvtFloat;
    if (isComparison(code) || code == opIn || code == opIs)
        result.Typ = fvtBool;
    node->SetTyp(result.Typ);
    return result;
}

// A procedure called as an operand: it gives nothing to operate on. One that
// binds late is refused when it binds.
bool callsProcedure(TfsExpressionNode* operand) {
    // Only designator nodes can call a procedure.
    auto* node = dynamic_cast<TfsDesignatorNode*>(operand);
    if (node == nullptr)
        return false;
    // A designator whose binding is still pending is told that a value is required, so a procedure
    // it binds to later is refused then.
    if (node->Designator()->LateBindingPending())
        node->Designator()->SetValueRequired(true);
    return node->Designator()->CallsProcedure();
}

// Types the tree after the operands (left subtree, right subtree, then the
// node) and sets every node's height, with a stack of its own: a chain of
// operators is as deep as it is long.
TfsTypeRec typeTree(TfsExpressionNode* top, const TfsScript* script, QString& failPos) {
    struct Typed {
        TfsTypeRec type;
        int height;
        bool procedure = false; // a procedure called as the operand
    };
    // On the stack for the usual few operators.
    QVarLengthArray<std::pair<TfsExpressionNode*, bool>, 32> work{{top, false}};
    QVarLengthArray<Typed, 32> typed;
    while (!work.empty()) {
        const auto [node, operandsTyped] = work.back();
        work.removeLast();
        // An empty child, such as the missing right operand of a unary operator, types as Variant
        // with height 0.
        if (node == nullptr) {
            typed.push_back({{fvtVariant, QString()}, 0});
            continue;
        }
        auto* op = dynamic_cast<TfsOperatorNode*>(node);
        if (op == nullptr) {
            node->FHeight = 0;
            // The top node itself is not checked as a procedure call; only operands are.
            typed.push_back({{node->Typ(), node->TypeName()}, 0, node != top && callsProcedure(node)});
            continue;
        }
        // An operator missing an operand fails with height 1, and its children are not visited.
        if (!operandsTyped && lacksOperand(op)) {
            node->FHeight = 1;
            typed.push_back({failed(node, failPos), 1});
            continue;
        }
        if (!operandsTyped) {
            work.push_back({node, true});
            work.push_back({node->FRight, false});
            work.push_back({node->FLeft, false});
            continue;
        }
        const Typed R = std::move(typed.back());
        typed.removeLast();
        const Typed L = std::move(typed.back());
        typed.removeLast();
        // In "a + b * c", "*" gets height 1 and "+" gets height 2.
        node->FHeight = std::max(L.height, R.height) + 1;
        // An operand that calls a procedure fails the operator above it, whatever the types.
        if (L.procedure || R.procedure)
            typed.push_back({failed(node, failPos), node->FHeight});
        else
            typed.push_back({typeOperator(op, L.type, R.type, script, failPos), node->FHeight});
    }
    // The one entry left is the type of the top node.
    return typed.back().type;
}

} // namespace

QString TfsExpression::Finalize() {
    // The sentinel is dropped and its left child becomes the top. Its FLeft is cleared first so
    // deleting it does not free the tree.
    TfsExpressionNode* top = FNode->FLeft;
    FNode->FLeft = nullptr;
    delete FNode;
    // An empty expression becomes a single constant with an empty Variant value, typed Variant.
    if (top == nullptr) {
        top = new TfsOperandNode(Variant());
        top->SetTyp(fvtVariant);
    }
    top->FParent = nullptr;
    FNode = top;
    FCurNode = top;
    QString failPos;
    TfsTypeRec t = typeTree(FNode, FScript, failPos);
    // For taller trees GetValue and Evaluator go through EvaluateTree.
    FDeep = FNode->FHeight > kRecursionHeight;
    FTyp = t.Typ;
    FTypeName = t.TypeName;
    auto* dn = dynamic_cast<TfsDesignatorNode*>(FNode);
    // Only a single designator whose designator is not read-only can be written through SetValue.
    FIsReadOnly = !(dn != nullptr && !dn->Designator()->IsReadOnly());
    return failPos;
}

QString TfsExpression::Optimize(TfsDesignator* Designator) {
    // " " means the assignment stays as written.
    const QString none = QStringLiteral(" ");
    auto* target = dynamic_cast<TfsVariableDesignator*>(Designator);
    auto* top = dynamic_cast<TfsOperatorNode*>(FNode);
    if (target == nullptr || top == nullptr)
        return none;
    const TfsOperatorType code = top->Op();
    if (code != opPlus && code != opMinus && code != opMul && code != opDivFloat)
        return none;
    // Concatenation converts its right side to text; the compound statement
    // would add instead.
    if (dynamic_cast<TStrCatNode*>(top) != nullptr)
        return none;
    auto namesTarget = [&](TfsExpressionNode* n) {
        auto* d = dynamic_cast<TfsDesignatorNode*>(n);
        if (d == nullptr)
            return false;
        auto* v = dynamic_cast<TfsVariableDesignator*>(d->Designator());
        return v != nullptr && v->RefItem() == target->RefItem();
    };
    // Makes one side of the top the whole expression. The side is unlinked before the old top is
    // freed, and the target's node is freed along with the old top. The kept subtree's height from
    // Finalize still holds, so FDeep is recomputed from it.
    auto keep = [&](TfsExpressionNode*& side) {
        TfsExpressionNode* rest = side;
        side = nullptr;
        rest->FParent = nullptr;
        delete FNode;
        FNode = rest;
        FCurNode = rest;
        FDeep = rest->FHeight > kRecursionHeight;
    };
    // Indexed by operator: opPlus 0, opMinus 1, opMul 2, opDivFloat 3.
    static const char* kOps[] = {"+", "-", "*", "/"};
    const int index = code == opPlus ? 0 : code == opMinus ? 1 : code == opMul ? 2 : 3;
    // "x := x - y" keeps y and returns "-". A target on the left works for all four operators,
    // because the operand order is unchanged.
    if (namesTarget(top->FLeft) && top->FRight != nullptr) {
        keep(top->FRight);
        return QString::fromLatin1(kOps[index]);
    }
    const TfsVarType typ = target->RefItem() != nullptr ? target->RefItem()->Typ() : fvtVariant;
    // With the target on the right only "+" and "*" may swap operands, and not for a text,
    // character or Variant target, where "+" need not commute. "x := 2 * x" keeps 2 and returns
    // "*".
    if (namesTarget(top->FRight) && top->FLeft != nullptr && (code == opPlus || code == opMul) &&
        typ != fvtString && typ != fvtVariant && typ != fvtChar) {
        keep(top->FLeft);
        return QString::fromLatin1(kOps[index]);
    }
    return none;
}

// A designator node gives the item it reads, a constant or set node gives itself, and an operator
// gives nullptr.
TfsCustomVariable* TfsExpression::SingleItem() const {
    if (auto* d = dynamic_cast<TfsDesignatorNode*>(FNode))
        return d->Var();
    if (dynamic_cast<TfsOperatorNode*>(FNode) == nullptr)
        return FNode;
    return nullptr;
}

void TfsExpression::SetValue(Variant value) {
    // A write is also ignored when the top is not a designator node.
    if (FIsReadOnly)
        return;
    if (auto* d = dynamic_cast<TfsDesignatorNode*>(FNode))
        d->Designator()->SetValue(std::move(value));
}

} // namespace mb
