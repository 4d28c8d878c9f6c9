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

#include "engine/items/TfsVarType.h"
#include "engine/values/Variant.h"

#include <QHash>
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

// The source texts of one compilation (the main text under the empty name,
// each used unit under its name), for the source text of expressions that
// macro functions receive. Shared with the designators that bind late.
class ILSources {
public:
    void setText(const QString& unit, const QString& text);
    // The text between two positions ("line:col") of a unit's text; empty when
    // either position is missing or outside the text.
    QString between(const QString& unit, const QString& from, const QString& to);

    bool NeedDeclareVars = true;

private:
    struct Text {
        QString text;
        std::vector<int> lineStarts; // computed at the first use
    };
    int offsetOf(Text& t, const QString& position);
    QHash<QString, Text> texts_;
};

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
    // The form is consumed: each routine's element is emptied once its body
    // is built, while that memory is still at hand (freeing a large form in
    // one go at the end costs as much as building from it).
    void ParseILScript(TfsXMLItem& root);

    // Builds and checks one designator; raises the engine's messages.
    std::unique_ptr<TfsDesignator> DoDesignator(const TfsXMLItem& dsgn, TfsScript* script, TfsEmitOp emitOp);
    std::unique_ptr<TfsExpression> BuildExpression(const TfsXMLItem& expr, TfsScript* script);
    std::unique_ptr<TfsSetExpression> BuildSet(const TfsXMLItem& set, TfsScript* script);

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

    void ParseProgramNode(const TfsXMLItem& element, TfsScript* script);
    void DeclareRoutinesFirstPass(const TfsXMLItem& element, TfsScript* script);
    void BuildStatementList(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void BuildStatement(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void DeclareRoutine(const TfsXMLItem& element, TfsScript* script);
    void BuildRoutineBody(const TfsXMLItem& element, TfsScript* script, TfsStatement* list = nullptr);
    void BuildParameters(const TfsXMLItem& parameters, TfsScript* local, TfsCustomVariable* routine);
    void ParameterDefaults(const TfsXMLItem& parameters, TfsCustomVariable* routine);
    std::unique_ptr<TfsCustomVariable> BuildVariable(const TfsXMLItem& element, TfsScript* script, bool isRef,
                                                     bool isParam, TfsStatement* list, const QString& name);
    TfsCustomVariable* BuildArrayBounds(const TfsXMLItem& array, TfsScript* script, TfsVarType typ,
                                        const QString& typeName, Variant& value);
    Variant EvaluateInitialValue(const TfsXMLItem& init, TfsScript* script, TfsVarType typ,
                                 const QString& typeName);
    TfsVarType ResolveTypeName(const QString& typeName);
    TfsCustomVariable* ResolveName(TfsScript* script, const QString& name);
    void CheckNotDeclared(TfsScript* script, const QString& name);
    TfsClassVariable* RequireClass(const QString& className);
    void RequireCompatible(const TfsCustomVariable* target, const TfsCustomVariable* source);
    QString NewWithVariableName(TfsScript* script) const;
    bool LookupInWithScopes(const QString& name, TfsDesignator& designator, TfsDesignatorItem& first,
                            const TfsXMLItem& dsgn, TfsScript* script);
    void AddExpressionItems(const TfsXMLItem& element, TfsExpression& expression, TfsScript* script);
    QString SourceBetween(const QString& from, const QString& to);

    // Statements (one signature, so that one table dispatches them).
    void buildAssignStatement(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildCallStatement(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildDelete(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    template <class Jump> void buildJump(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    // A statement of the element's kind with its condition, the element's first child.
    template <class Statement>
    std::unique_ptr<Statement> conditional(const TfsXMLItem& element, TfsScript* script);
    void buildAssignment(const TfsXMLItem& target, const TfsXMLItem* modificator, const TfsXMLItem& source,
                         const QString& pos, TfsScript* script, TfsStatement* list);
    void buildCall(const TfsXMLItem& element, TfsScript* script, TfsStatement* list, TfsEmitOp emitOp);
    void buildIf(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildCase(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildFor(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildVbFor(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildCppFor(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildWhile(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildRepeat(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildTry(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildReturn(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildWith(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildUses(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildVarDeclaration(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    void buildConst(const TfsXMLItem& element, TfsScript* script, TfsStatement* list);
    // The loop variable of a counted loop, checked.
    TfsCustomVariable* loopVariable(const TfsXMLItem& ident, TfsScript* script);
    // An expression built and checked against a target (loop bounds and steps).
    std::unique_ptr<TfsExpression> boundExpression(const TfsXMLItem& expr, TfsScript* script,
                                                   const TfsCustomVariable* target);
    // Appends a finished statement and records its line.
    template <class T> T* append(TfsStatement* list, std::unique_ptr<T> statement);
    void checkArguments(TfsDesignator& designator);
    // The value of a previous designator step, where reading it at compile
    // time is harmless (a variable, a parameter, a constant); otherwise
    // nothing is known about it yet.
    static bool valueKnownAtCompileTime(const TfsCustomVariable* entity);
    std::unique_ptr<TfsDesignator> lateBound(std::unique_ptr<TfsDesignator> designator,
                                             const TfsXMLItem& element);
    // Where an error would be reported: an element (its pos, read only when
    // an error happens) or a position text.
    void setErrorPos(const TfsXMLItem& element);
    void setErrorPos(const QString& pos);
    QString errorPos() const;

    TfsScript* FProgram;
    std::shared_ptr<ILSources> FSources;
    const TfsXMLItem* FGrammarTypes;
    const TfsXMLItem* FILRoot = nullptr;
    const TfsXMLItem* FProgRoot = nullptr;
    const TfsXMLItem* FProgRootTypes = nullptr;
    std::vector<WithScope> FWithList;
    // Elements the builder made itself (a unit's form from the host, the
    // target of a return), alive as long as the builder.
    std::vector<std::unique_ptr<TfsXMLItem>> FMadeElements;
    const TfsXMLItem* FErrorElement = nullptr;
    QString FErrorPos;
    QString FUnitName;
    bool FRunTime = false;
};

} // namespace mb
