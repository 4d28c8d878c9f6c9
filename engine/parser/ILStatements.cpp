// The builder's statements: assignments, calls, branches, loops, try, jumps,
// return and with.

#include "engine/parser/ILBuilder.h"

#include "engine/designators/TfsDesignator.h"
#include "engine/expressions/TfsExpression.h"
#include "engine/expressions/TfsSetExpression.h"
#include "engine/items/TfsVariable.h"
#include "engine/language/EngineMessages.h"
#include "engine/script/TfsScript.h"
#include "engine/statements/TfsStatements.h"
#include "engine/values/ScriptError.h"
#include "engine/xml/XmlText.h"

#include <algorithm>

namespace mb {

void ILBuilder::buildAssignStatement(ILRef e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    // "Set x = e" wraps the assignment it introduces.
    if (e.count() == 1 && e.child(0).is(QLatin1StringView("assignstmt"))) {
        buildAssignStatement(e.child(0), script, list);
        return;
    }
    // A node with fewer than two children has no target or no source, so nothing is appended.
    if (e.count() < 2)
        return;
    // The optional modificator sits between target and source: for children [target, modificator,
    // source] the source is child 2, and for [target, source] it is child 1.
    const bool withModificator = e.count() > 2 && e.child(1).is(QLatin1StringView("modificator"));
    buildAssignment(e.child(0), withModificator ? e.child(1) : ILRef(), e.child(withModificator ? 2 : 1), e.position(),
                    script, list);
}

// A plain call, built with emNone, may carry a modificator as its second child; see buildCall.
void ILBuilder::buildCallStatement(ILRef e, TfsScript* script, TfsStatement* list) {
    buildCall(e, script, list, emNone);
}

// Built on the call path with emFree, so the designator is emitted for freeing and any second
// child is neither read as a modificator nor checked for being read-only.
void ILBuilder::buildDelete(ILRef e, TfsScript* script, TfsStatement* list) {
    buildCall(e, script, list, emFree);
}

// Sets up the statement kinds whose first child is a condition; callers add the branches or body
// from child 1 on and append the result themselves.
template <class Statement>
std::unique_ptr<Statement> ILBuilder::conditional(ILRef e, TfsScript* script) {
    setErrorPos(e);
    auto statement = std::make_unique<Statement>(script, FUnitName, e.position());
    statement->Condition = BuildValue(e.child(0), script);
    return statement;
}

// Break, continue and exit carry no children, only the position of their node.
void ILBuilder::buildBreak(ILRef e, TfsScript* script, TfsStatement* list) {
    append(list, std::make_unique<TfsBreakStmt>(script, FUnitName, e.position()));
}

void ILBuilder::buildContinue(ILRef e, TfsScript* script, TfsStatement* list) {
    append(list, std::make_unique<TfsContinueStmt>(script, FUnitName, e.position()));
}

void ILBuilder::buildExit(ILRef e, TfsScript* script, TfsStatement* list) {
    append(list, std::make_unique<TfsExitStmt>(script, FUnitName, e.position()));
}


// The target designator is built before the source expression, and both exist before the read-only
// and compatibility checks run. Without a written modificator, the operator comes from the
// expression's Optimize against the target. Only its first character picks the statement class: a
// modificator "+=" gives '+' and TfsAssignPlusStmt, and an empty operator gives a plain
// TfsAssignmentStmt.
void ILBuilder::buildAssignment(ILRef target, ILRef modificator, ILRef source, SourcePosition pos,
                                TfsScript* script, TfsStatement* list) {
    std::unique_ptr<TfsDesignator> designator = DoDesignator(target, script, emNone);
    QString op = !modificator.isNull() ? modificator.text() : QString();
    std::unique_ptr<TfsExpression> expression = BuildExpression(source, script);
    if (designator->IsReadOnly())
        raiseEngineError(EngineMessage::LeftSideCannotBeAssigned);
    RequireCompatible(designator.get(), expression.get());
    if (modificator.isNull())
        op = expression->Optimize(designator.get());
    std::unique_ptr<TfsAssignmentStmt> statement;
    // An empty operator maps to a space, which no case matches, so it falls to the plain
    // assignment.
    switch (op.isEmpty() ? u' ' : op[0].unicode()) {
    case u'*':
        statement = std::make_unique<TfsAssignMulStmt>(script, FUnitName, pos);
        break;
    case u'+':
        statement = std::make_unique<TfsAssignPlusStmt>(script, FUnitName, pos);
        break;
    case u'-':
        statement = std::make_unique<TfsAssignMinusStmt>(script, FUnitName, pos);
        break;
    case u'/':
        statement = std::make_unique<TfsAssignDivStmt>(script, FUnitName, pos);
        break;
    default:
        statement = std::make_unique<TfsAssignmentStmt>(script, FUnitName, pos);
        break;
    }
    // The statement takes ownership of both parts before its own Optimize runs, so that Optimize
    // sees the finished assignment.
    statement->SetParts(std::move(designator), std::move(expression));
    statement->Optimize();
    append(list, std::move(statement));
}

// A call node without children appends nothing. The designator in child 0 is built with the given
// emit operation; a second child counts as a modificator only for plain calls (emNone), and then
// the target must be writable.
void ILBuilder::buildCall(ILRef e, TfsScript* script, TfsStatement* list, TfsEmitOp emitOp) {
    setErrorPos(e);
    if (e.count() < 1)
        return;
    auto statement = std::make_unique<TfsCallStmt>(script, FUnitName, e.position());
    std::unique_ptr<TfsDesignator> designator = DoDesignator(e.child(0), script, emitOp);
    if (emitOp == emNone && e.count() > 1) {
        statement->Modificator = e.child(1).text();
        if (designator->IsReadOnly())
            raiseEngineError(EngineMessage::LeftSideCannotBeAssigned);
    }
    statement->SetDesignator(std::move(designator));
    append(list, std::move(statement));
}

// The condition comes from child 0 through conditional. Later children whose names are neither
// "thenstmt" nor "elsestmt" are skipped.
void ILBuilder::buildIf(ILRef e, TfsScript* script, TfsStatement* list) {
    std::unique_ptr<TfsIfStmt> statement = conditional<TfsIfStmt>(e, script);
    // The branches go by name: a then part without statements may be left
    // out, and the else part is then second.
    for (int i = 1; i < e.count(); ++i) {
        const ILRef c = e.child(i);
        if (c.is(QLatin1StringView("thenstmt")))
            BuildStatementList(c, script, statement.get());
        else if (c.is(QLatin1StringView("elsestmt")))
            BuildStatementList(c, script, statement->ElseStmt());
    }
    append(list, std::move(statement));
}

// Each "caseselector" child after the condition becomes a selector. Any other child is taken as
// the else part only when it is the last child, and is skipped elsewhere. A selector without
// children is skipped entirely.
void ILBuilder::buildCase(ILRef e, TfsScript* script, TfsStatement* list) {
    std::unique_ptr<TfsCaseStmt> statement = conditional<TfsCaseStmt>(e, script);
    for (int i = 1; i < e.count(); ++i) {
        const ILRef c = e.child(i);
        if (!c.is(QLatin1StringView("caseselector"))) {
            if (i == e.count() - 1)
                BuildStatement(c, script, statement->ElseStmt());
            continue;
        }
        if (c.count() < 1)
            continue;
        // A branch whose statement is empty still takes its values: they
        // select nothing rather than the else part.
        setErrorPos(c);
        auto selector = std::make_unique<TfsCaseSelector>(script, FUnitName, c.position());
        // The selector's values are built as a set from child 0; its statement in child 1 is
        // optional.
        selector->SetExpression = BuildSet(c.child(0), script);
        if (c.count() > 1)
            BuildStatement(c.child(1), script, selector.get());
        statement->Add(std::move(selector));
    }
    append(list, std::move(statement));
}

// The name is resolved in the script; it must be a real variable of type int, float, variant or
// int64, else ForLoopVariable is raised.
TfsCustomVariable* ILBuilder::loopVariable(ILRef ident, TfsScript* script) {
    setErrorPos(ident);
    TfsCustomVariable* variable = ResolveName(script, ident.text());
    const TfsVarType typ = variable->Typ();
    if (!variable->IsVariable() || (typ != fvtInt && typ != fvtFloat && typ != fvtVariant && typ != fvtInt64))
        raiseEngineError(EngineMessage::ForLoopVariable);
    // The loop stores its value directly: a constant would be overwritten.
    if (variable->IsReadOnly())
        raiseEngineError(EngineMessage::LeftSideCannotBeAssigned);
    return variable;
}

// Used for the begin, end and step values of both for forms, so that each value must be compatible
// with the loop variable.
std::unique_ptr<TfsExpression> ILBuilder::boundExpression(ILRef expr, TfsScript* script,
                                                          const TfsCustomVariable* target) {
    std::unique_ptr<TfsExpression> expression = BuildValue(expr, script);
    RequireCompatible(target, expression.get());
    return expression;
}

// Children are the variable, the begin value, an optional "downto" marker, the end value and the
// body. For [i, 10, downto, 1, body], next becomes 3, so the end is child 3 and the body child 4.
// With fewer than three children the new statement is dropped and nothing is appended.
void ILBuilder::buildFor(ILRef e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    auto statement = std::make_unique<TfsForStmt>(script, FUnitName, e.position());
    if (e.count() < 3)
        return;
    statement->Variable = loopVariable(e.child(0), script);
    statement->BeginValue = boundExpression(e.child(1), script, statement->Variable);
    int next = 2;
    if (e.child(2).is(QLatin1StringView("downto"))) {
        statement->Down = true;
        next = 3;
    }
    if (next < e.count())
        statement->EndValue = boundExpression(e.child(next), script, statement->Variable);
    if (next + 1 < e.count())
        BuildStatement(e.child(next + 1), script, statement.get());
    append(list, std::move(statement));
}

// Children are the variable, the begin value, the end value, an optional step and the body. The
// step is recognised only by the name "expr" on child 3: [i, 1, 10, expr, body] puts the body at
// 4, and [i, 1, 10, body] puts it at 3.
void ILBuilder::buildVbFor(ILRef e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    auto statement = std::make_unique<TfsVbForStmt>(script, FUnitName, e.position());
    if (e.count() < 3)
        return;
    statement->Variable = loopVariable(e.child(0), script);
    statement->BeginValue = boundExpression(e.child(1), script, statement->Variable);
    statement->EndValue = boundExpression(e.child(2), script, statement->Variable);
    int body = 3;
    if (e.count() > 3 && e.child(3).is(QLatin1StringView("expr"))) {
        statement->Step = boundExpression(e.child(3), script, statement->Variable);
        body = 4;
    }
    if (body < e.count())
        BuildStatement(e.child(body), script, statement.get());
    append(list, std::move(statement));
}

// Each of the three parts is built into its own statement list of the loop: the first part into
// FirstStmt, the step into SecondStmt, and the body into the loop itself.
void ILBuilder::buildCppFor(ILRef e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    auto statement = std::make_unique<TfsCppForStmt>(script, FUnitName, e.position());
    // The parts are not always one element each (a declaration of two names
    // is two elements, in the first part as in the body): everything before
    // the condition is the first part, the element after it the step, and
    // all later ones the body.
    int condition = 0;
    // The first "expr" child is the condition. For [decl, decl, expr, step, s1, s2], condition is
    // 2, so the first part is children 0–1, the step is child 3 and the body is children 4–5.
    // Without any "expr" child, condition equals count and every child goes into the first part.
    while (condition < e.count() && !e.child(condition).is(QLatin1StringView("expr")))
        ++condition;
    for (int i = 0; i < condition; ++i)
        BuildStatement(e.child(i), script, statement->FirstStmt());
    if (condition < e.count())
        statement->Expression = BuildValue(e.child(condition), script);
    if (condition + 1 < e.count())
        BuildStatement(e.child(condition + 1), script, statement->SecondStmt());
    for (int i = condition + 2; i < e.count(); ++i)
        BuildStatement(e.child(i), script, statement.get());
    append(list, std::move(statement));
}

// The condition is child 0 and the body, when present, child 1.
void ILBuilder::buildWhile(ILRef e, TfsScript* script, TfsStatement* list) {
    std::unique_ptr<TfsWhileStmt> statement = conditional<TfsWhileStmt>(e, script);
    if (e.count() > 1)
        BuildStatement(e.child(1), script, statement.get());
    append(list, std::move(statement));
}

// The condition is the last child unless that child is an "inverse" marker, in which case it is
// the one before. For [s1, s2, cond, inverse], condition is 2, the body is children 0–1 and
// InverseCondition is set. A node without children appends nothing.
void ILBuilder::buildRepeat(ILRef e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    auto statement = std::make_unique<TfsRepeatStmt>(script, FUnitName, e.position());
    int condition = e.count() - 1;
    if (condition > 0 && e.child(condition).is(QLatin1StringView("inverse"))) {
        statement->InverseCondition = true;
        --condition;
    }
    if (condition < 0)
        return;
    for (int i = 0; i < condition; ++i)
        BuildStatement(e.child(i), script, statement.get());
    // Errors in the condition are reported at the condition rather than at the start of the loop.
    setErrorPos(e.child(condition));
    statement->Condition = BuildValue(e.child(condition), script);
    append(list, std::move(statement));
}

// An "exceptstmt" and a "finallystmt" both fill ExceptStmt; only IsExcept, set for the former,
// tells the two apart. Every other child is part of the protected body, built in order.
void ILBuilder::buildTry(ILRef e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    auto statement = std::make_unique<TfsTryStmt>(script, FUnitName, e.position());
    for (int i = 0; i < e.count(); ++i) {
        const ILRef c = e.child(i);
        if (c.is(QLatin1StringView("exceptstmt"))) {
            statement->IsExcept = true;
            BuildStatementList(c, script, statement->ExceptStmt());
        } else if (c.is(QLatin1StringView("finallystmt"))) {
            BuildStatementList(c, script, statement->ExceptStmt());
        } else {
            BuildStatement(c, script, statement.get());
        }
    }
    append(list, std::move(statement));
}

// A return with one child is rewritten as an assignment to Result followed by an exit. A return
// without a value appends only the exit.
void ILBuilder::buildReturn(ILRef e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    if (e.count() == 1) {
        // return value: Result := value, then exit.
        ILRef value = e.child(0);
        // Kept with the builder: an error's position may point into it.
        const QString pos = EscapeXmlText(value.pos());
        // A raw "node" element naming Result becomes the single child of a "dsgn" element. That
        // element then goes through buildAssignment like a written target.
        const std::uint32_t node = FMade.addRaw(
            FMade.nameId(u"node"), QStringLiteral("text=\"Result\" pos=\"") + pos + u'"', nullptr, 0);
        const std::uint32_t target =
            FMade.addRaw(FMade.nameId(u"dsgn"), QStringLiteral("pos=\"") + pos + u'"', &node, 1);
        buildAssignment(FMade.ref(target), ILRef(), value, e.position(), script, list);
    }
    append(list, std::make_unique<TfsExitStmt>(script, FUnitName, e.position()));
}

// Each "dsgn" child opens one scope. It holds a hidden variable of the designator's type, added to
// the script, and a TfsWithStmt, which is appended to the list and pushed onto FWithList. The last
// non-designator child is the body. The body is built into the same list after every with
// statement, while their scopes are open. Resizing FWithList back to its size on entry closes only
// the scopes this call opened, which keeps nested withs balanced.
void ILBuilder::buildWith(ILRef e, TfsScript* script, TfsStatement* list) {
    setErrorPos(e);
    const size_t scopes = FWithList.size();
    ILRef body;
    for (int i = 0; i < e.count(); ++i) {
        const ILRef c = e.child(i);
        if (!c.is(QLatin1StringView("dsgn"))) {
            body = c;
            continue;
        }
        std::unique_ptr<TfsDesignator> designator = DoDesignator(c, script, emNone);
        if (designator->Typ() != fvtClass && designator->Typ() != fvtVariant)
            raiseEngineError(EngineMessage::ClassTypeRequired);
        const QString hidden = NewWithVariableName(script);
        auto variable = std::make_unique<TfsVariable>(hidden, designator->Typ(), designator->TypeName());
        // The raw pointer is taken before the script takes ownership, so the with statement can
        // refer to the variable.
        TfsVariable* raw = variable.get();
        script->Add(hidden, std::move(variable));
        auto statement = std::make_unique<TfsWithStmt>(script, FUnitName, e.position());
        statement->Designator = std::move(designator);
        statement->Variable = raw;
        FWithList.push_back(WithScope{hidden, statement.get()});
        append(list, std::move(statement));
    }
    if (!body.isNull())
        BuildStatement(body, script, list);
    FWithList.resize(scopes);
}

// Tries _WithList_0, _WithList_1 and so on, skipping any name that is already a local of the
// script or held by an open with scope (compared without case). If _WithList_0 is open, the result
// is _WithList_1.
QString ILBuilder::NewWithVariableName(TfsScript* script) const {
    for (int n = 0;; ++n) {
        QString name = QStringLiteral("_WithList_%1").arg(n);
        if (script->FindLocal(name) != nullptr)
            continue;
        if (std::any_of(FWithList.begin(), FWithList.end(),
                        [&](const WithScope& s) { return s.name.compare(name, Qt::CaseInsensitive) == 0; }))
            continue;
        return name;
    }
}

} // namespace mb
