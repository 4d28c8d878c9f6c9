#pragma once

// The second half of a compilation: reads the intermediate form (one XML
// document, the same for every syntax) and builds the script's run-time
// objects from it: variables, constants, routines with their parameters and
// local scripts, and the statement tree with its designators and expressions.
// Every compile-time check of the engine happens here; a check raises a
// ScriptError with one of the engine's messages, and ParseILScript turns the
// first one into the script's ErrorMsg, ErrorPos and ErrorUnit.
//
// A designator whose members depend on a value that is not known at compile
// time (a Variant that holds nothing yet) keeps a copy of its element and is
// compiled again, by DoDesignator, when it first runs.
//
// The builder is one class in several files, one per stage: this core
// (program, statement lists, errors), statements, declarations, designators
// and expressions.

#include "engine/items/SourcePosition.h"
#include "engine/items/TfsVarType.h"
#include "engine/parser/ILSources.h"
#include "engine/parser/ILTree.h"
#include "engine/values/Variant.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace mb {

class TfsCustomExpression;
class TfsCustomVariable;
class TfsClassVariable;
class TfsDesignator;
class TfsDesignatorItem;
class TfsExpression;
class TfsScript;
class TfsSetExpression;
class TfsStatement;
class TfsWithStmt;
class TfsXMLItem;

// What a designator adds at its end: nothing, a call of the class's Create
// (object creation), or a call of Free (delete).
enum TfsEmitOp { emNone, emCreate, emFree };

class ILBuilder {
public:
    // Builds into `program`. `grammarTypes` is the type-alias section of the
    // grammar in force (nullptr for an intermediate form read from a stream).
    ILBuilder(TfsScript* program, std::shared_ptr<ILSources> sources,
              const TfsXMLItem* grammarTypes = nullptr);
    ~ILBuilder();
    ILBuilder(const ILBuilder&) = delete;
    ILBuilder& operator=(const ILBuilder&) = delete;

    // Builds everything below the root of an intermediate form. Errors are
    // reported through the script; what was built before an error stays.
    // The form is consumed: the tree's storage is let go of statement by
    // statement, as it is built from.
    void ParseILScript(ILTree& tree, ILRef root);

    // Builds and checks one designator; raises the engine's messages.
    std::unique_ptr<TfsDesignator> DoDesignator(ILRef dsgn, TfsScript* script, TfsEmitOp emitOp);
    std::unique_ptr<TfsExpression> BuildExpression(ILRef expr, TfsScript* script);
    // An expression whose value is tested or compared (a condition, a case
    // value or label, a loop bound): a procedure, which gives no value, is
    // refused with "Incompatible types".
    std::unique_ptr<TfsExpression> BuildValue(ILRef expr, TfsScript* script);
    std::unique_ptr<TfsSetExpression> BuildSet(ILRef set, TfsScript* script);

    // Compiling at run time (late binding): a Variant that still holds no
    // object cannot be bound again later, so it raises instead.
    void SetRunTime(bool on) { FRunTime = on; }
    // The used unit whose text the expressions come from.
    void SetUnitName(const QString& unit) { FUnitName = unit; }

private:
    struct WithScope {
        QString name; // the hidden variable
        TfsWithStmt* statement;
    };

    void ParseProgramNode(ILRef element, TfsScript* script);
    void DeclareRoutinesFirstPass(ILRef element, TfsScript* script);
    void BuildStatementList(ILRef element, TfsScript* script, TfsStatement* list);
    void BuildStatement(ILRef element, TfsScript* script, TfsStatement* list);
    // The builder of a statement element by its folded name, or nullptr. Out
    // of line: the table's initializer takes kilobytes of stack, which every
    // level of nested statements would otherwise hold.
    using StatementBuilder = void (ILBuilder::*)(ILRef, TfsScript*, TfsStatement*);
    [[gnu::noinline]] static StatementBuilder statementBuilder(const QString& name);
    void DeclareRoutine(ILRef element, TfsScript* script);
    void BuildRoutineBody(ILRef element, TfsScript* script, TfsStatement* list = nullptr);
    void BuildParameters(ILRef parameters, TfsScript* local, TfsCustomVariable* routine);
    void ParameterDefaults(ILRef parameters, TfsCustomVariable* routine);
    std::unique_ptr<TfsCustomVariable> BuildVariable(ILRef element, TfsScript* script, bool isRef,
                                                     bool isParam, TfsStatement* list, const QString& name);
    TfsCustomVariable* BuildArrayBounds(ILRef array, TfsScript* script, TfsVarType typ,
                                        const QString& typeName, Variant& value);
    Variant EvaluateInitialValue(ILRef init, TfsScript* script, TfsVarType typ,
                                 const QString& typeName);
    TfsVarType ResolveTypeName(const QString& typeName);
    TfsCustomVariable* ResolveName(TfsScript* script, const QString& name);
    void CheckNotDeclared(TfsScript* script, const QString& name);
    TfsClassVariable* RequireClass(const QString& className);
    void RequireCompatible(const TfsCustomVariable* target, const TfsCustomVariable* source);
    QString NewWithVariableName(TfsScript* script) const;
    bool LookupInWithScopes(const QString& name, TfsDesignator& designator, TfsDesignatorItem& first,
                            ILRef dsgn, TfsScript* script);
    void AddExpressionItems(ILRef element, TfsExpression& expression, TfsScript* script);
    QString SourceBetween(const QString& from, const QString& to);

    // Lets go of the consumed tree's nodes below a statement just built.
    void releaseBefore(ILRef statement);

    // Statements (one signature, so that one table dispatches them).
    void buildAssignStatement(ILRef element, TfsScript* script, TfsStatement* list);
    void buildCallStatement(ILRef element, TfsScript* script, TfsStatement* list);
    void buildDelete(ILRef element, TfsScript* script, TfsStatement* list);
    void buildBreak(ILRef element, TfsScript* script, TfsStatement* list);
    void buildContinue(ILRef element, TfsScript* script, TfsStatement* list);
    void buildExit(ILRef element, TfsScript* script, TfsStatement* list);
    // A statement of the element's kind with its condition, the element's first child.
    template <class Statement>
    std::unique_ptr<Statement> conditional(ILRef element, TfsScript* script);
    void buildAssignment(ILRef target, ILRef modificator, ILRef source, SourcePosition pos, TfsScript* script,
                         TfsStatement* list);
    void buildCall(ILRef element, TfsScript* script, TfsStatement* list, TfsEmitOp emitOp);
    void buildIf(ILRef element, TfsScript* script, TfsStatement* list);
    void buildCase(ILRef element, TfsScript* script, TfsStatement* list);
    void buildFor(ILRef element, TfsScript* script, TfsStatement* list);
    void buildVbFor(ILRef element, TfsScript* script, TfsStatement* list);
    void buildCppFor(ILRef element, TfsScript* script, TfsStatement* list);
    void buildWhile(ILRef element, TfsScript* script, TfsStatement* list);
    void buildRepeat(ILRef element, TfsScript* script, TfsStatement* list);
    void buildTry(ILRef element, TfsScript* script, TfsStatement* list);
    void buildReturn(ILRef element, TfsScript* script, TfsStatement* list);
    void buildWith(ILRef element, TfsScript* script, TfsStatement* list);
    void buildUses(ILRef element, TfsScript* script, TfsStatement* list);
    void buildVarDeclaration(ILRef element, TfsScript* script, TfsStatement* list);
    void buildConst(ILRef element, TfsScript* script, TfsStatement* list);
    // The loop variable of a counted loop, checked.
    TfsCustomVariable* loopVariable(ILRef ident, TfsScript* script);
    // An expression built and checked against a target (loop bounds and steps).
    std::unique_ptr<TfsExpression> boundExpression(ILRef expr, TfsScript* script,
                                                   const TfsCustomVariable* target);
    // Appends a finished statement and records its line.
    void append(TfsStatement* list, std::unique_ptr<TfsStatement> statement);
    void checkArguments(TfsDesignator& designator);
    // The step after `designator`'s last one that a name or "[" at `position`
    // stands for. A designator to return as it is when what follows binds
    // late, else nullptr.
    std::unique_ptr<TfsDesignator> addStepAfter(std::unique_ptr<TfsDesignator>& designator,
                                                const QString& text, SourcePosition position, ILRef dsgn,
                                                TfsScript* script);
    // An index step (an element, a character, a default or indexed property)
    // that has as many indexes as its entity takes.
    static bool indexesComplete(const TfsDesignatorItem& step);
    // The value of a previous designator step, where reading it at compile
    // time is harmless (a variable, a parameter, a constant); otherwise
    // nothing is known about it yet.
    static bool valueKnownAtCompileTime(const TfsCustomVariable* entity);
    std::unique_ptr<TfsDesignator> lateBound(std::unique_ptr<TfsDesignator> designator,
                                             ILRef element);
    // Where an error would be reported: an element (its pos, read only when
    // an error happens) or a position text.
    void setErrorPos(ILRef element);
    void setErrorPos(SourcePosition pos);
    QString errorPos() const { return errorPosition().text(); }
    SourcePosition errorPosition() const;

    TfsScript* FProgram;
    std::shared_ptr<ILSources> FSources;
    ILRef FGrammarTypes;
    ILRef FILRoot;
    ILRef FProgRoot;
    ILRef FProgRootTypes;
    std::vector<WithScope> FWithList;
    // The tree being consumed (its storage is let go of as it is built from).
    ILTree* FConsumed = nullptr;
    // Elements the builder made itself (a unit's form from the host, the
    // target of a return), alive as long as the builder.
    ILTree FMade;
    ILRef FErrorElement;
    SourcePosition FErrorPos;
    QString FUnitName;
    bool FRunTime = false;
};

} // namespace mb
