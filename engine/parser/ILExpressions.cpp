// The builder's expressions: operands and operators in source order, sets,
// and the source text that macro arguments receive.

#include "engine/parser/ILBuilder.h"

#include "engine/designators/TfsDesignator.h"
#include "engine/expressions/TfsExpression.h"
#include "engine/expressions/TfsSetExpression.h"
#include "engine/language/Declarations.h"
#include "engine/language/EngineMessages.h"
#include "engine/runtime/StackGuard.h"
#include "engine/values/ScriptError.h"

namespace mb {

// Items are added flat in source order and Finalize resolves them. A non-empty result is taken as
// the error position where types clashed.
std::unique_ptr<TfsExpression> ILBuilder::BuildExpression(ILRef expr, TfsScript* script) {
    auto expression = std::make_unique<TfsExpression>(FProgram);
    AddExpressionItems(expr, *expression, script);
    const QString failed = expression->Finalize();
    if (!failed.isEmpty()) {
        setErrorPos(failed);
        raiseEngineError(EngineMessage::IncompatibleTypes);
    }
    expression->SetSourcePos(expr.position());
    return expression;
}

// A lone designator that calls a procedure has no value and is an error. A late-bound one is told
// that a value is required when it binds.
std::unique_ptr<TfsExpression> ILBuilder::BuildValue(ILRef expr, TfsScript* script) {
    std::unique_ptr<TfsExpression> expression = BuildExpression(expr, script);
    if (auto* designator = dynamic_cast<TfsDesignator*>(expression->SingleItem())) {
        if (designator->CallsProcedure()) {
            setErrorPos(expr);
            raiseEngineError(EngineMessage::IncompatibleTypes);
        }
        if (designator->LateBindingPending())
            designator->SetValueRequired(true);
    }
    return expression;
}

void ILBuilder::AddExpressionItems(ILRef element, TfsExpression& expression, TfsScript* script) {
    // Parentheses, arguments and sets nest as deep as the source does.
    checkStackDepth();
    const int n = element.count();
    for (int i = 0; i < n; ++i) {
        const ILRef c = element.child(i);
        setErrorPos(c);
        expression.SetSourcePos(c.position());
        if (c.is(QLatin1StringView("op"))) {
            // Operators are compared in lower case, so the case of their spelling does not matter.
            const QString op = c.text().toLower();
            // An operator left dangling at the end closes nothing.
            if (i == n - 1 && op != QLatin1StringView(")"))
                continue;
            expression.AddOperator(op);
        } else if (c.is(QLatin1StringView("number")) || c.is(QLatin1StringView("string"))) {
            expression.AddConst(LiteralToVariant(c.text()));
        } else if (c.is(QLatin1StringView("dsgn"))) {
            expression.AddDesignator(DoDesignator(c, script, emNone));
        } else if (c.is(QLatin1StringView("set"))) {
            expression.AddSet(BuildSet(c, script));
        } else if (c.is(QLatin1StringView("new"))) {
            // A new with no child adds nothing; its first child is compiled as a constructor call.
            if (c.count() > 0)
                expression.AddDesignator(DoDesignator(c.child(0), script, emCreate));
        } else if (c.is(QLatin1StringView("expr"))) {
            // A nested expr adds its items to the same expression, not to a sub-expression.
            AddExpressionItems(c, expression, script);
        }
    }
}

// Each expr is built as a value, and a range element adds a marker among them in source order;
// other children are ignored.
std::unique_ptr<TfsSetExpression> ILBuilder::BuildSet(ILRef set, TfsScript* script) {
    auto result = std::make_unique<TfsSetExpression>();
    for (int i = 0; i < set.count(); ++i) {
        const ILRef c = set.child(i);
        if (c.is(QLatin1StringView("expr")))
            result->AddExpression(BuildValue(c, script));
        else if (c.is(QLatin1StringView("range")))
            result->AddRangeMarker();
    }
    return result;
}

// from and to are "line:column" texts in the current unit. The text from the first up to, but not
// including, the second is returned, empty when either cannot be found.
QString ILBuilder::SourceBetween(const QString& from, const QString& to) {
    return FSources->between(FUnitName, from, to);
}

} // namespace mb
