#pragma once

// Expressions: a flat list of operands and operator texts, as the front end
// reads them, becomes an operator-precedence tree while the items arrive
// (AddConst, AddDesignator, AddSet, AddOperator), is typed once (Finalize)
// and is evaluated by walking the tree each time its value is read. A
// designator node for a plain variable reads the variable itself; "and"/"or"
// between Booleans skip their right side when the left decides.

#include "engine/items/TfsCustomVariable.h"

#include <memory>
#include <utility>

namespace mb {

class TfsDesignator;
class TfsScript;
class TfsSetExpression;

enum TfsOperatorType : std::uint8_t {
    opNone,
    opGreat,
    opLess,
    opLessEq,
    opGreatEq,
    opNonEq,
    opEq,
    opPlus,
    opMinus,
    opOr,
    opXor,
    opMul,
    opDivFloat,
    opDivInt,
    opMod,
    opAnd,
    opShl,
    opShr,
    opLeftBracket,
    opRightBracket,
    opNot,
    opUnMinus,
    opIn,
    opIs,
};

// Base of everything that has a value computed from parts: expressions and
// the arguments of designator steps. Source is the expression's text, which a
// macro parameter receives instead of the value.
class TfsCustomExpression : public TfsCustomVariable {
public:
    TfsCustomExpression() : TfsCustomVariable(QString(), fvtVariant, QString()) {
        FKind = EntityKind::Expression;
    }
    const QString& Source() const { return FSource; }
    void SetSource(const QString& s) { FSource = s; }
    // What reading the value comes down to, once the expression is complete:
    // statements read it directly and skip a level of calls.
    virtual TfsCustomVariable* Evaluator() { return this; }

protected:
    QString FSource;
};

class TfsExpressionNode : public TfsCustomVariable {
public:
    TfsExpressionNode() : TfsCustomVariable(QString(), fvtVariant, QString()) { FKind = EntityKind::Other; }
    // Frees the whole subtree, level by level: a chain of a hundred thousand
    // operators is freed without a call per level.
    ~TfsExpressionNode() override;
    virtual int Priority() const = 0;

    TfsExpressionNode* FLeft = nullptr;
    TfsExpressionNode* FRight = nullptr;
    TfsExpressionNode* FParent = nullptr;
    // Levels of operators below and including this node (0 for an operand),
    // set when the expression is typed.
    int FHeight = 0;
};

class TfsOperandNode : public TfsExpressionNode {
public:
    explicit TfsOperandNode(const Variant& AValue);
    int Priority() const override { return 0; }

protected:
    TfsOperandNode() = default;
};

class TfsDesignatorNode : public TfsOperandNode {
public:
    explicit TfsDesignatorNode(std::unique_ptr<TfsDesignator> ADesignator);
    ~TfsDesignatorNode() override;
    Variant GetValue() override { return ValueOf(FVar); }
    TfsDesignator* Designator() const { return FDesignator.get(); }
    TfsCustomVariable* Var() const { return FVar; }

private:
    std::unique_ptr<TfsDesignator> FDesignator;
    TfsCustomVariable* FVar;
};

class TfsSetNode : public TfsOperandNode {
public:
    explicit TfsSetNode(std::unique_ptr<TfsSetExpression> ASet);
    ~TfsSetNode() override;
    Variant GetValue() override;
    TfsSetExpression* SetExpression() const { return FSetExpression.get(); }

private:
    std::unique_ptr<TfsSetExpression> FSetExpression;
};

// Which operands an operator node reads, and in what order.
enum class TfsOperandOrder : std::uint8_t {
    LeftOnly,   // the left operand only (unary operators, "in" a set, "is")
    Both,       // left, then right
    RightFirst, // right, then left ("in" an array value)
    AndThen,    // left; the right only when the left is True, and then it is the result
    OrElse,     // left; the right only when the left is False, and then it is the result
};

class TfsOperatorNode : public TfsExpressionNode {
public:
    explicit TfsOperatorNode(TfsOperatorType Op) : FOp(Op) {}
    int Priority() const override;
    TfsOperatorType Op() const { return FOp; }
    bool FOptimizeBool = false;

    // GetValue taken apart, for evaluating a tree too deep to recurse: the
    // operands the node reads, and its result from their values (right is
    // Unassigned for LeftOnly). GetValue and Apply give the same results.
    virtual TfsOperandOrder OperandOrder() const { return TfsOperandOrder::LeftOnly; }
    virtual Variant Apply(Variant&& left, const Variant& right);
    // The text Apply appends to a text on its left for this right operand;
    // anything but a text when Apply would do something else.
    virtual Variant TextPart(const Variant&) const { return Variant(); }

protected:
    // The operands as they are read: a designator node stands for what it
    // reads, so the read skips the node. Bound again whenever a child changed.
    TfsCustomVariable* LeftOperand() {
        if (FBoundLeft != FLeft)
            bind(FLeft, FBoundLeft, FLeftOperand);
        return FLeftOperand;
    }
    TfsCustomVariable* RightOperand() {
        if (FBoundRight != FRight)
            bind(FRight, FBoundRight, FRightOperand);
        return FRightOperand;
    }
    // Both operands at once: false when a child changed since they were
    // bound (then LeftOperand and RightOperand bind them again).
    bool OperandsBound() const { return FBoundLeft == FLeft && FBoundRight == FRight; }
    TfsCustomVariable* BoundLeft() const { return FLeftOperand; }
    TfsCustomVariable* BoundRight() const { return FRightOperand; }

    TfsOperatorType FOp;

private:
    static void bind(TfsExpressionNode* child, TfsExpressionNode*& bound, TfsCustomVariable*& operand);

    TfsExpressionNode* FBoundLeft = nullptr;
    TfsExpressionNode* FBoundRight = nullptr;
    TfsCustomVariable* FLeftOperand = nullptr;
    TfsCustomVariable* FRightOperand = nullptr;
};

// The operator node for an operator text ("+", "strcat", "div", "unminus",
// ...); nullptr for a text no grammar produces.
std::unique_ptr<TfsOperatorNode> CreateOperatorNode(const QString& text);

class TfsExpression : public TfsCustomExpression {
public:
    explicit TfsExpression(TfsScript* Script);
    ~TfsExpression() override;

    void AddConst(const Variant& AValue);
    void AddDesignator(std::unique_ptr<TfsDesignator> ADesignator);
    void AddSet(std::unique_ptr<TfsSetExpression> ASet);
    // Adds an operator by its text; raises "Incompatible types" for a text no
    // grammar produces.
    void AddOperator(const QString& Op);
    // Types the tree; returns the position of the first node that failed the
    // type check, or the empty text.
    QString Finalize();
    // For an assignment to Designator: " " (no rewriting) or "+", "-", "*",
    // "/" after removing the target from the expression.
    QString Optimize(TfsDesignator* Designator);
    // The one variable, designator, constant or set of a one-item expression.
    TfsCustomVariable* SingleItem() const;

    Variant GetValue() override { return FDeep ? EvaluateTree(FNode) : ValueOf(FNode); }
    // Writes through the designator of a single designator node; a read-only
    // expression ignores the write.
    void SetValue(Variant value) override;

    TfsExpressionNode* Top() const { return FNode; }
    // Hands the tree over (the expression is then empty, and only to be
    // freed): for one whose top is read directly.
    std::unique_ptr<TfsExpressionNode> TakeTree() {
        FCurNode = nullptr;
        return std::unique_ptr<TfsExpressionNode>(std::exchange(FNode, nullptr));
    }
    TfsCustomVariable* Evaluator() override {
        if (FDeep)
            return this;
        return FNode;
    }
    TfsScript* Script() const { return FScript; }

    // Trees higher than this are evaluated with a stack of their own instead
    // of one native call per level; subtrees up to this height still recurse.
    static constexpr int kRecursionHeight = 64;
    // The value of a tree of any height, without a native call per level;
    // subtrees up to recursionHeight are read through their GetValue.
    static Variant EvaluateTree(TfsExpressionNode* top, int recursionHeight = kRecursionHeight);

private:
    void attach(TfsExpressionNode* node);

    TfsExpressionNode* FCurNode;
    TfsExpressionNode* FNode;
    TfsScript* FScript;
    bool FDeep = false;
};

} // namespace mb
