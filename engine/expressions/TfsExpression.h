#pragma once

// Expressions: a flat list of operands and operator texts, as the front end
// reads them, becomes an operator-precedence tree while the items arrive
// (AddConst, AddDesignator, AddSet, AddOperator), is typed once (Finalize)
// and is evaluated by walking the tree each time its value is read. A
// designator node for a plain variable reads the variable itself; "and"/"or"
// between Booleans skip their right side when the left decides.

#include "engine/items/TfsCustomVariable.h"

#include <memory>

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
    ~TfsExpressionNode() override;
    virtual int Priority() const = 0;

    TfsExpressionNode* FLeft = nullptr;
    TfsExpressionNode* FRight = nullptr;
    TfsExpressionNode* FParent = nullptr;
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

class TfsOperatorNode : public TfsExpressionNode {
public:
    explicit TfsOperatorNode(TfsOperatorType Op) : FOp(Op) {}
    int Priority() const override;
    TfsOperatorType Op() const { return FOp; }
    bool FOptimizeBool = false;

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

    Variant GetValue() override { return ValueOf(FNode); }
    // Writes through the designator of a single designator node; a read-only
    // expression ignores the write.
    void SetValue(Variant value) override;

    TfsExpressionNode* Top() const { return FNode; }
    TfsCustomVariable* Evaluator() override { return FNode; }
    TfsScript* Script() const { return FScript; }

private:
    void attach(TfsExpressionNode* node);

    TfsExpressionNode* FCurNode;
    TfsExpressionNode* FNode;
    TfsScript* FScript;
};

} // namespace mb
