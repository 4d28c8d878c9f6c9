#pragma once

// The statement classes. Each one notifies the run-line handler (most of
// them) before it acts, does nothing once its script is terminated, and
// reads and writes its script's run flags: break and continue are consumed by
// the innermost loop, exit by the procedure call or Execute, terminated by
// nothing but the start and end of a run. Loops poll the interrupt request on
// every iteration, so even an empty loop stops on Ctrl+C.
//
// These small classes share one header: they are one stage, and each is a
// few lines.

#include "engine/designators/TfsDesignator.h"
#include "engine/expressions/TfsExpression.h"
#include "engine/expressions/TfsSetExpression.h"
#include "engine/statements/TfsStatement.h"
#include "engine/values/VariantOps.h"

#include <memory>
#include <vector>

namespace mb {

class TfsAssignmentStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
    // Takes the target and the source (the front end builds them first).
    void SetParts(std::unique_ptr<TfsDesignator> designator, std::unique_ptr<TfsCustomExpression> expression);
    // Reads through the single item of a one-item expression and assigns a
    // plain variable directly. What the statement then no longer reads goes:
    // the designator of a variable assigned directly, and the expression
    // around a tree whose top is read directly (the tree itself stays).
    void Optimize();
    // nullptr once Optimize let them go.
    TfsDesignator* Designator() const { return FDesignator.get(); }
    TfsCustomExpression* Expression() const { return FExpression.get(); }

protected:
    // The compound assignments: notify, then combine the target's value with
    // the source's by the operator and assign the result.
    void ExecuteCompound(VarOp op);
    void combine(VarOp op);
    // Stores a value the statement computed, as Execute stores the source's.
    void store(Variant&& value);
    // A source that adds to the target's own value (s := s + t + u): the
    // parts are computed as the tree would, and texts are appended in place.
    void findAppend(TfsOperatorNode* top);
    void executeAppend();

    std::unique_ptr<TfsDesignator> FDesignator;
    std::unique_ptr<TfsCustomExpression> FExpression;
    // The tree of an expression that went (FExpr is its top or within it).
    std::unique_ptr<TfsExpressionNode> FTree;
    TfsCustomVariable* FVar = nullptr;
    TfsCustomVariable* FExpr = nullptr;
    bool FPlainTarget = false;
    // The additions from the innermost out, and the target's value at the
    // far left of them; empty when the source is anything else.
    std::vector<TfsOperatorNode*> FAppendSpine;
    TfsCustomVariable* FAppendLeaf = nullptr;
};

class TfsAssignPlusStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Execute() override;
};

class TfsAssignMinusStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Execute() override;
};

class TfsAssignMulStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Execute() override;
};

class TfsAssignDivStmt : public TfsAssignmentStmt {
public:
    using TfsAssignmentStmt::TfsAssignmentStmt;
    void Execute() override;
};

class TfsCallStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
    void SetDesignator(std::unique_ptr<TfsDesignator> d) { FDesignator = std::move(d); }
    TfsDesignator* Designator() const { return FDesignator.get(); }
    // "" calls, "+" increments, "-" decrements.
    QString Modificator;

private:
    std::unique_ptr<TfsDesignator> FDesignator;
};

class TfsIfStmt : public TfsStatement {
public:
    TfsIfStmt(TfsScript* AProgram, const QString& UnitName, SourcePosition SourcePos);
    void Execute() override;
    std::unique_ptr<TfsCustomExpression> Condition;
    TfsStatement* ElseStmt() const { return FElseStmt.get(); }

private:
    std::unique_ptr<TfsStatement> FElseStmt;
    TfsCustomVariable* FCond = nullptr;
};

class TfsCaseSelector : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    bool Check(const Variant& value) { return SetExpression->Check(value); }
    std::unique_ptr<TfsSetExpression> SetExpression;
};

class TfsCaseStmt : public TfsStatement {
public:
    TfsCaseStmt(TfsScript* AProgram, const QString& UnitName, SourcePosition SourcePos);
    void Execute() override;
    std::unique_ptr<TfsCustomExpression> Condition;
    TfsStatement* ElseStmt() const { return FElseStmt.get(); }

private:
    std::unique_ptr<TfsStatement> FElseStmt;
};

class TfsRepeatStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
    std::unique_ptr<TfsCustomExpression> Condition;
    bool InverseCondition = false;

private:
    TfsCustomVariable* FCond = nullptr;
};

class TfsWhileStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
    std::unique_ptr<TfsCustomExpression> Condition;

private:
    TfsCustomVariable* FCond = nullptr;
};

class TfsForStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
    std::unique_ptr<TfsCustomExpression> BeginValue;
    std::unique_ptr<TfsCustomExpression> EndValue;
    bool Down = false;
    TfsCustomVariable* Variable = nullptr;
};

class TfsVbForStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
    std::unique_ptr<TfsCustomExpression> BeginValue;
    std::unique_ptr<TfsCustomExpression> EndValue;
    std::unique_ptr<TfsCustomExpression> Step; // may be absent: step 1
    TfsCustomVariable* Variable = nullptr;
};

class TfsCppForStmt : public TfsStatement {
public:
    TfsCppForStmt(TfsScript* AProgram, const QString& UnitName, SourcePosition SourcePos);
    void Execute() override;
    TfsStatement* FirstStmt() const { return FFirstStmt.get(); }
    TfsStatement* SecondStmt() const { return FSecondStmt.get(); }
    std::unique_ptr<TfsCustomExpression> Expression;

private:
    std::unique_ptr<TfsStatement> FFirstStmt;
    std::unique_ptr<TfsStatement> FSecondStmt;
    TfsCustomVariable* FCond = nullptr;
};

class TfsTryStmt : public TfsStatement {
public:
    TfsTryStmt(TfsScript* AProgram, const QString& UnitName, SourcePosition SourcePos);
    void Execute() override;
    bool IsExcept = false;
    TfsStatement* ExceptStmt() const { return FExceptStmt.get(); }

private:
    std::unique_ptr<TfsStatement> FExceptStmt;
};

class TfsBreakStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
};

class TfsContinueStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
};

class TfsExitStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
};

class TfsWithStmt : public TfsStatement {
public:
    using TfsStatement::TfsStatement;
    void Execute() override;
    std::unique_ptr<TfsDesignator> Designator;
    TfsCustomVariable* Variable = nullptr;
};

} // namespace mb
