// The builder's core: the program and its statement lists, the dispatch of
// statements by element name, and where errors are reported.

#include "engine/parser/ILBuilder.h"

#include "engine/runtime/Interrupt.h"
#include "engine/runtime/StackGuard.h"
#include "engine/script/TfsScript.h"
#include "engine/statements/TfsStatements.h"
#include "engine/values/ScriptError.h"
#include "engine/xml/TfsXMLItem.h"

#include <QHash>

namespace mb {

// With no sources given, a fresh ILSources is used, so FSources is never null below. The grammar's
// type section is added to FMade, the builder's own tree, and referenced from there.
ILBuilder::ILBuilder(TfsScript* program, std::shared_ptr<ILSources> sources, const TfsXMLItem* grammarTypes)
    : FProgram(program), FSources(std::move(sources)) {
    if (!FSources)
        FSources = std::make_shared<ILSources>();
    if (grammarTypes != nullptr)
        FGrammarTypes = FMade.ref(FMade.addXml(*grammarTypes));
}

ILBuilder::~ILBuilder() = default;

// Only the element is stored; its position is read when an error is reported.
void ILBuilder::setErrorPos(ILRef element) {
    FErrorElement = element;
}

void ILBuilder::setErrorPos(SourcePosition pos) {
    // The element is cleared so that the text position takes effect in errorPosition.
    FErrorElement = ILRef();
    FErrorPos = pos;
}

SourcePosition ILBuilder::errorPosition() const {
    // A set element takes precedence over the stored position.
    return !FErrorElement.isNull() ? FErrorElement.position() : FErrorPos;
}

void ILBuilder::ParseILScript(ILTree& tree, ILRef root) {
    // Resets the per-compilation state, so one builder can build several forms.
    FWithList.clear();
    FProgram->SetErrorUnit(QString());
    FUnitName.clear();
    FILRoot = root;
    FConsumed = &tree;
    // Only the first error is reported, because the exception ends the whole build; statements
    // already appended stay in the script.
    try {
        ParseProgramNode(root, FProgram);
        FProgram->SetErrorPos(QString());
    } catch (const std::exception&) {
        FProgram->SetErrorMsg(currentScriptError().message());
        FProgram->SetErrorPos(errorPos());
        // FUnitName still names the unit being built when the error came from inside a used unit,
        // since buildUses restores it only on normal exit.
        FProgram->SetErrorUnit(FUnitName);
    }
    // Cleared so that a designator compiled later, at run time, does not release nodes of a tree
    // that is already gone.
    FConsumed = nullptr;
}

void ILBuilder::ParseProgramNode(ILRef element, TfsScript* script) {
    checkStackDepth();
    // Saved and restored because routine bodies and used units call this again while an outer
    // program node is still being built.
    const ILRef saved = FProgRoot;
    const ILRef savedTypes = FProgRootTypes;
    FProgRoot = element;
    FProgRootTypes = element.lastChildNamed(QLatin1StringView("types"));
    // Routines are declared before any statement is built, so a call may come before the routine's
    // declaration in the text.
    DeclareRoutinesFirstPass(element, script);
    BuildStatementList(element, script, script->Statement());
    FProgRoot = saved;
    FProgRootTypes = savedTypes;
}

void ILBuilder::DeclareRoutinesFirstPass(ILRef element, TfsScript* script) {
    checkStackDepth();
    // Recurses into blocks only; a routine inside any other statement is declared by
    // BuildRoutineBody when it is reached.
    for (int i = 0; i < element.count(); ++i) {
        const ILRef c = element.child(i);
        if (c.is(QLatin1StringView("compoundstmt")))
            DeclareRoutinesFirstPass(c, script);
        else if (c.is(QLatin1StringView("procedure")) || c.is(QLatin1StringView("function")))
            DeclareRoutine(c, script);
    }
}

void ILBuilder::BuildStatementList(ILRef element, TfsScript* script, TfsStatement* list) {
    for (int i = 0; i < element.count(); ++i) {
        const ILRef statement = element.child(i);
        BuildStatement(statement, script, list);
        // Each statement's nodes are let go of as soon as it is built, so memory stays bounded by
        // what remains of the form.
        releaseBefore(statement);
    }
}

void ILBuilder::releaseBefore(ILRef statement) {
    // A statement's subtree and every earlier sibling's take the indexes
    // below its own; nothing reads them again once it is built, except the
    // position of an error still to come, which is kept as text.
    if (FConsumed == nullptr || statement.tree() != FConsumed)
        return;
    // An error element about to be freed is first turned into its position text, so a later error
    // report still has a place to point at.
    if (!FErrorElement.isNull() && FErrorElement.tree() == FConsumed &&
        FErrorElement.index() < statement.index())
        setErrorPos(FErrorElement.position());
    FConsumed->releaseBelow(statement.index());
}

void ILBuilder::append(TfsStatement* list, std::unique_ptr<TfsStatement> statement) {
    // The code line is recorded before ownership moves into the list.
    FProgram->AddCodeLine(FUnitName, statement->Position());
    list->Add(std::move(statement));
}

ILBuilder::StatementBuilder ILBuilder::statementBuilder(const QString& name) {
    static const QHash<QString, StatementBuilder> kBuilders = {
        {QStringLiteral("assignstmt"), &ILBuilder::buildAssignStatement},
        {QStringLiteral("callstmt"), &ILBuilder::buildCallStatement},
        {QStringLiteral("delete"), &ILBuilder::buildDelete},
        {QStringLiteral("ifstmt"), &ILBuilder::buildIf},
        {QStringLiteral("casestmt"), &ILBuilder::buildCase},
        {QStringLiteral("forstmt"), &ILBuilder::buildFor},
        {QStringLiteral("vbforstmt"), &ILBuilder::buildVbFor},
        {QStringLiteral("cppforstmt"), &ILBuilder::buildCppFor},
        {QStringLiteral("whilestmt"), &ILBuilder::buildWhile},
        {QStringLiteral("repeatstmt"), &ILBuilder::buildRepeat},
        {QStringLiteral("trystmt"), &ILBuilder::buildTry},
        {QStringLiteral("break"), &ILBuilder::buildBreak},
        {QStringLiteral("continue"), &ILBuilder::buildContinue},
        {QStringLiteral("exit"), &ILBuilder::buildExit},
        {QStringLiteral("return"), &ILBuilder::buildReturn},
        {QStringLiteral("with"), &ILBuilder::buildWith},
        {QStringLiteral("compoundstmt"), &ILBuilder::BuildStatementList},
        {QStringLiteral("uses"), &ILBuilder::buildUses},
        {QStringLiteral("var"), &ILBuilder::buildVarDeclaration},
        {QStringLiteral("const"), &ILBuilder::buildConst},
        {QStringLiteral("procedure"), &ILBuilder::BuildRoutineBody},
        {QStringLiteral("function"), &ILBuilder::BuildRoutineBody},
    };
    // Names not in the table give a null builder.
    return kBuilders.value(name);
}

void ILBuilder::BuildStatement(ILRef e, TfsScript* script, TfsStatement* list) {
    // Statements nest as deep as the source does.
    checkStackDepth();
    // The compilation can be stopped at the start of each statement.
    pollCompileAbort();
    // Anything else (empty statements, names, types, parameters) builds nothing.
    if (const StatementBuilder builder = statementBuilder(e.foldedName()))
        (this->*builder)(e, script, list);
}

} // namespace mb
