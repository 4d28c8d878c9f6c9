// The builder's declarations: used units, variables and constants, routines
// with their parameters, and the names and types they refer to.

#include "engine/parser/ILBuilder.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/designators/TfsDesignator.h"
#include "engine/expressions/TfsExpression.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/items/TfsVariable.h"
#include "engine/language/EngineMessages.h"
#include "engine/language/TypeCompatibility.h"
#include "engine/script/TfsScript.h"
#include "engine/statements/TfsStatements.h"
#include "engine/values/ScriptError.h"
#include "engine/xml/TfsXMLDocument.h"

namespace mb {

// A unit's declarations are made in the calling script, under the unit's name. A host callback,
// when set, supplies the unit's form as text; an empty text declares nothing. Without the
// callback, the element's own children are the units' program nodes.
void ILBuilder::buildUses(ILRef e, TfsScript* script, TfsStatement*) {
    const QString saved = FUnitName;
    FUnitName = e.attribute(u"unit");
    if (FProgram->OnGetILUnit) {
        QString text;
        FProgram->OnGetILUnit(FProgram, FUnitName, text);
        if (!text.isEmpty()) {
            TfsXMLDocument document;
            document.loadFromBytes(text.toUtf8());
            // Copied into FMade because the local document dies at the end of this block, while
            // the built objects may still refer to its elements.
            ParseProgramNode(FMade.ref(FMade.addXml(*document.Root())), script);
        }
    } else {
        for (int i = 0; i < e.count(); ++i)
            ParseProgramNode(e.child(i), script);
    }
    // Restored only on normal exit; after an error the unit's name stays, and that is what
    // ParseILScript reports.
    FUnitName = saved;
}

void ILBuilder::buildVarDeclaration(ILRef e, TfsScript* script, TfsStatement* list) {
    // Every identifier in the element declares one variable; BuildVariable is given the whole
    // element so it can find the type and initial value that go with that name.
    for (int i = 0; i < e.count(); ++i) {
        const ILRef c = e.child(i);
        setErrorPos(c);
        if (!c.is(QLatin1StringView("ident")))
            continue;
        const QString name = c.text();
        CheckNotDeclared(script, name);
        std::unique_ptr<TfsCustomVariable> variable = BuildVariable(e, script, false, false, list, name);
        script->Add(name, std::move(variable));
    }
}

void ILBuilder::buildConst(ILRef e, TfsScript* script, TfsStatement*) {
    // Needs a name and an expression; an element with fewer children declares nothing.
    if (e.count() < 2)
        return;
    ILRef ident = e.child(0);
    setErrorPos(ident);
    const QString name = ident.text();
    CheckNotDeclared(script, name);
    std::unique_ptr<TfsExpression> expression = BuildExpression(e.child(1), script);
    // Evaluated once, at compile time, and the constant takes the expression's own type.
    const Variant value = expression->GetValue();
    auto constant = std::make_unique<TfsVariable>(name, expression->Typ(), expression->TypeName());
    constant->SetValue(value);
    constant->SetIsReadOnly(true);
    constant->SetSourcePos(ident.position());
    constant->SetSourceUnit(FUnitName);
    script->Add(name, std::move(constant));
}

// A function names itself in a "name" child and falls back to its first child; a procedure always
// uses its first child. Procedures get type fvtInt and are not functions. A function is Variant
// unless it has a type child, and a function typed "void" is not a function.
void ILBuilder::DeclareRoutine(ILRef e, TfsScript* script) {
    const bool isFunction = e.is(QLatin1StringView("function"));
    ILRef nameItem = isFunction ? e.childNamed(QLatin1StringView("name")) : ILRef();
    if (nameItem.isNull() && e.count() > 0)
        nameItem = e.child(0);
    if (nameItem.isNull())
        return;
    TfsVarType typ = fvtInt;
    QString typeName;
    bool isFunc = false;
    if (isFunction) {
        typ = fvtVariant;
        isFunc = true;
        if (const ILRef type = e.childNamed(QLatin1StringView("type")); !type.isNull()) {
            setErrorPos(type);
            typeName = type.text();
            typ = ResolveTypeName(typeName);
            isFunc = typeName.compare(QLatin1StringView("void"), Qt::CaseInsensitive) != 0;
        }
    }
    setErrorPos(nameItem);
    const QString name = nameItem.text();
    CheckNotDeclared(script, name);
    auto routine = std::make_unique<TfsProcVariable>(name, typ, typeName, script, isFunc);
    routine->SetSourcePos(e.position());
    routine->SetSourceUnit(FUnitName);
    TfsProcVariable* raw = routine.get();
    // Added before its parameters are built; raw stays valid because the script now owns the
    // routine.
    script->Add(name, std::move(routine));
    for (int i = 0; i < e.count(); ++i)
        if (e.child(i).is(QLatin1StringView("parameters")))
            BuildParameters(e.child(i), raw->Prog(), raw);
}

// Second pass over a routine, reached in statement order. If its name is bound to something other
// than a routine, DeclareRoutine raises IdentifierRedeclared through CheckNotDeclared. Defaults
// are filled in before the body is compiled in the routine's own script.
void ILBuilder::BuildRoutineBody(ILRef e, TfsScript* script, TfsStatement*) {
    const bool isFunction = e.is(QLatin1StringView("function"));
    ILRef nameItem = isFunction ? e.childNamed(QLatin1StringView("name")) : ILRef();
    if (nameItem.isNull() && e.count() > 0)
        nameItem = e.child(0);
    if (nameItem.isNull())
        return;
    setErrorPos(nameItem);
    TfsCustomVariable* routine = script->FindLocal(nameItem.text());
    if (routine == nullptr || routine->Kind() != EntityKind::Proc) {
        // A routine the first pass did not see (declared inside a statement
        // other than a block) is declared where it stands.
        DeclareRoutine(e, script);
        routine = script->FindLocal(nameItem.text());
    }
    auto* proc = static_cast<TfsProcVariable*>(routine);
    for (int i = 0; i < e.count(); ++i)
        if (e.child(i).is(QLatin1StringView("parameters")))
            ParameterDefaults(e.child(i), proc);
    ParseProgramNode(e, proc->Prog());
    // Done with the body: its elements are let go of as the list they stand
    // in goes on (ParseILScript consumes the form).
    FErrorElement = ILRef();
}

// Walks the identifiers in the same order BuildParameters added them, so the nth identifier
// matches parameter n. It stops quietly if there are more identifiers than parameters.
void ILBuilder::ParameterDefaults(ILRef parameters, TfsCustomVariable* routine) {
    // The defaults are computed here, where the routine stands in the text:
    // they see the declarations before it (with the values they have while
    // the script compiles).
    auto* proc = static_cast<TfsProcVariable*>(routine);
    int index = 0;
    for (int i = 0; i < parameters.count(); ++i) {
        const ILRef group = parameters.child(i);
        if (!group.is(QLatin1StringView("var")))
            continue;
        const ILRef init = group.childNamed(QLatin1StringView("init"));
        for (int j = 0; j < group.count(); ++j) {
            const ILRef c = group.child(j);
            if (!c.is(QLatin1StringView("ident")))
                continue;
            if (index >= proc->ParamCount())
                return;
            TfsParamItem* param = proc->GetParam(index++);
            if (init.isNull())
                continue;
            setErrorPos(c);
            Variant value = EvaluateInitialValue(init, proc->Prog(), param->Typ(), param->TypeName());
            // Stored both as the default and as the current value.
            param->SetDefValue(value);
            param->SetValue(std::move(value));
        }
    }
}

// A "varparams" marker makes every name of the group right after it by reference. A "varparam"
// marker inside a group applies only to the name that follows it: in [varparam, a, b], a is by
// reference and b by value.
void ILBuilder::BuildParameters(ILRef parameters, TfsScript* local, TfsCustomVariable* routine) {
    auto* proc = static_cast<TfsProcVariable*>(routine);
    bool groupIsRef = false;
    for (int i = 0; i < parameters.count(); ++i) {
        const ILRef group = parameters.child(i);
        if (group.is(QLatin1StringView("varparams"))) {
            groupIsRef = true;
            continue;
        }
        if (!group.is(QLatin1StringView("var")))
            continue;
        bool marked = false;
        for (int j = 0; j < group.count(); ++j) {
            const ILRef c = group.child(j);
            if (c.is(QLatin1StringView("varparam"))) {
                marked = true;
                continue;
            }
            if (!c.is(QLatin1StringView("ident")))
                continue;
            setErrorPos(c);
            const QString name = c.text();
            CheckNotDeclared(local, name);
            std::unique_ptr<TfsCustomVariable> built =
                BuildVariable(group, local, marked || groupIsRef, true, nullptr, name);
            // The cast holds because BuildVariable builds a TfsParamItem whenever isParam is true.
            std::unique_ptr<TfsParamItem> param(static_cast<TfsParamItem*>(built.release()));
            proc->AddParam(std::move(param));
            marked = false;
        }
        // The group marker lasts for one group only.
        groupIsRef = false;
    }
}

std::unique_ptr<TfsCustomVariable> ILBuilder::BuildVariable(ILRef e, TfsScript* script,
                                                            bool isRef, bool isParam, TfsStatement* list,
                                                            const QString& name) {
    // Taken before setErrorPos moves to the type element, so the variable keeps the position its
    // caller set, that of its name.
    const SourcePosition sourcePos = errorPosition();
    QString typeName = QStringLiteral("Variant");
    bool listForm = false;
    for (int i = 0; i < e.count(); ++i) {
        if (e.child(i).is(QLatin1StringView("type"))) {
            setErrorPos(e.child(i));
            typeName = e.child(i).text();
            // listForm means the type comes after the names, as in [ident a, ident b, type, init],
            // and every name shares what follows. With the type first, as in [type, ident a, init,
            // ident b], each name gets only what stands between it and the next identifier: a gets
            // the init and b gets none.
            listForm = i != 0;
            break;
        }
    }
    TfsVarType typ = ResolveTypeName(typeName);
    Variant value;
    // Starting value by type: false, an empty string, null for arrays, variants, enums and
    // constructors, and 0 for everything else.
    switch (typ) {
    case fvtBool:
        value = Variant(false);
        break;
    case fvtChar:
    case fvtString:
        value = Variant(QString());
        break;
    case fvtArray:
    case fvtVariant:
    case fvtEnum:
    case fvtConstructor:
        value = Variant::null();
        break;
    default:
        value = Variant(0);
        break;
    }

    // Scanning starts just after the first identifier with this name (case-insensitive); when none
    // matches, from stays -1 and scanning starts at 0.
    int from = -1;
    for (int i = 0; i < e.count() && from < 0; ++i)
        if (e.child(i).is(QLatin1StringView("ident")) &&
            e.child(i).text().compare(name, Qt::CaseInsensitive) == 0)
            from = i + 1;
    TfsCustomVariable* arrayHelper = nullptr;
    ILRef init;
    for (int i = std::max(from, 0); i < e.count(); ++i) {
        const ILRef c = e.child(i);
        if (!listForm && c.is(QLatin1StringView("ident")))
            break;
        if (c.is(QLatin1StringView("array"))) {
            arrayHelper = BuildArrayBounds(c, script, typ, typeName, value);
            // The declared type remains in typ only as the array helper's element type; the
            // variable itself becomes an array.
            typ = fvtArray;
        } else if (c.is(QLatin1StringView("init"))) {
            // A parameter's default is computed when its routine's
            // declaration is built (ParameterDefaults).
            init = c;
        }
    }

    std::unique_ptr<TfsCustomVariable> entity;
    // A parameter records whether it has a default; char and string variables get their own class.
    if (isParam)
        entity = std::make_unique<TfsParamItem>(name, typ, typeName, !init.isNull(), isRef);
    else if (typ == fvtChar || typ == fvtString)
        entity = std::make_unique<TfsStringVariable>(name, typ, typeName);
    else
        entity = std::make_unique<TfsVariable>(name, typ, typeName);
    entity->SetValue(value);
    entity->SetRefItem(arrayHelper);
    entity->SetSourcePos(sourcePos);
    entity->SetSourceUnit(FUnitName);
    entity->SetOnGetVarValue(script->OnGetVarValue);

    // The initial value becomes a statement only where there is a list to put it in; parameters
    // pass none, and their defaults come from ParameterDefaults.
    if (!init.isNull() && list != nullptr && init.count() > 0) {
        // The initial value is assigned where the declaration stands, each
        // time execution reaches it.
        auto designator = std::make_unique<TfsDesignator>(script);
        designator->AddStep(entity.get(), sourcePos);
        std::unique_ptr<TfsDesignator> target = FinalizeDesignator(std::move(designator));
        std::unique_ptr<TfsExpression> expression = BuildExpression(init.child(0), script);
        RequireCompatible(entity.get(), expression.get());
        auto statement = std::make_unique<TfsAssignmentStmt>(script, FUnitName, e.position());
        statement->SetParts(std::move(target), std::move(expression));
        statement->Optimize();
        append(list, std::move(statement));
    }
    return entity;
}

// Each dim takes up to two expressions, evaluated at compile time: two give the low and high
// bounds, one value n gives 0..n-1 (dim [10] is 0..9). A dim with none is skipped, and an array
// with no dims gets the single range 0..0. The unnamed helper is owned by the script, and the
// variable refers to it through SetRefItem.
TfsCustomVariable* ILBuilder::BuildArrayBounds(ILRef array, TfsScript* script, TfsVarType typ,
                                               const QString& typeName, Variant& value) {
    std::vector<std::pair<int, int>> bounds;
    for (int i = 0; i < array.count(); ++i) {
        const ILRef dim = array.child(i);
        if (!dim.is(QLatin1StringView("dim")))
            continue;
        std::vector<int> values;
        for (int j = 0; j < dim.count() && values.size() < 2; ++j) {
            if (!dim.child(j).is(QLatin1StringView("expr")))
                continue;
            std::unique_ptr<TfsExpression> bound = BuildExpression(dim.child(j), script);
            values.push_back(bound->GetValue().toInt32());
        }
        if (values.size() == 2)
            bounds.emplace_back(values[0], values[1]);
        else if (values.size() == 1)
            bounds.emplace_back(0, values[0] - 1);
    }
    if (bounds.empty())
        bounds.emplace_back(0, 0);
    value = Variant::createArray(bounds, varVariant);
    auto helper = std::make_unique<TfsArrayHelper>(QString(), int(bounds.size()), typ, typeName);
    TfsArrayHelper* raw = helper.get();
    script->Add(QString(), std::move(helper));
    return raw;
}

Variant ILBuilder::EvaluateInitialValue(ILRef init, TfsScript* script, TfsVarType typ,
                                        const QString& typeName) {
    // An empty initializer gives null without any type check.
    if (init.count() < 1)
        return Variant::null();
    std::unique_ptr<TfsExpression> expression = BuildExpression(init.child(0), script);
    Variant value = expression->GetValue();
    // A temporary variable of the declared type stands as the target, so the same compatibility
    // rule as an assignment applies.
    TfsVariable probe(QString(), typ, typeName);
    RequireCompatible(&probe, expression.get());
    return value;
}

// The program's own type aliases are tried first. When none matches, the grammar's type section is
// tried, or, with no grammar, the last types element of the form's root. The first alias whose
// name matches case-insensitively gives its type attribute; otherwise the name is used as it is. A
// class type must name a known class.
TfsVarType ILBuilder::ResolveTypeName(const QString& typeName) {
    QString resolved = typeName;
    auto alias = [&](ILRef types) {
        if (types.isNull())
            return false;
        for (int i = 0; i < types.count(); ++i) {
            const ILRef a = types.child(i);
            if (a.name().compare(typeName, Qt::CaseInsensitive) == 0) {
                resolved = a.attribute(u"type");
                return true;
            }
        }
        return false;
    };
    if (!alias(FProgRootTypes)) {
        ILRef fallback = FGrammarTypes;
        if (fallback.isNull() && !FILRoot.isNull())
            fallback = FILRoot.lastChildNamed(QLatin1StringView("types"));
        alias(fallback);
    }
    const TfsVarType typ = VarTypeOfTypeName(resolved, FProgram);
    if (typ == fvtClass)
        RequireClass(resolved);
    return typ;
}

TfsCustomVariable* ILBuilder::ResolveName(TfsScript* script, const QString& name) {
    if (TfsCustomVariable* found = script->Find(name))
        return found;
    // Without required declarations, an unknown name becomes a Variant added to the top-level
    // program rather than to the local script, so it is visible everywhere afterwards.
    if (FSources->NeedDeclareVars)
        raiseEngineError(EngineMessage::UndeclaredIdentifier, name);
    auto variable = std::make_unique<TfsVariable>(name, fvtVariant, QString());
    TfsVariable* raw = variable.get();
    FProgram->Add(name, std::move(variable));
    return raw;
}

void ILBuilder::CheckNotDeclared(TfsScript* script, const QString& name) {
    // Only the local scope is checked, so a local name may hide an outer one.
    if (script->FindLocal(name) != nullptr)
        raiseEngineError(EngineMessage::IdentifierRedeclared, name);
}

TfsClassVariable* ILBuilder::RequireClass(const QString& className) {
    TfsClassVariable* cls = FProgram->FindClass(className);
    if (cls == nullptr)
        raiseEngineError(EngineMessage::UnknownType, className);
    return cls;
}

void ILBuilder::RequireCompatible(const TfsCustomVariable* target, const TfsCustomVariable* source) {
    if (!VariablesCompatible(target, source, FProgram))
        raiseIncompatibleTypes(target->GetFullTypeName(), source->GetFullTypeName());
}

} // namespace mb
