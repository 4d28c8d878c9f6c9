// The builder's designators: the steps of an access path checked and bound,
// with scopes, default arguments, and the designators that bind late.

#include "engine/parser/ILBuilder.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/designators/TfsDesignator.h"
#include "engine/expressions/TfsExpression.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsVariable.h"
#include "engine/language/EngineMessages.h"
#include "engine/objects/HostClass.h"
#include "engine/objects/ScriptObject.h"
#include "engine/runtime/StackGuard.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"
#include "engine/xml/XmlText.h"

namespace mb {

namespace {

// What a designator that binds late keeps of its source: a copy of its
// element, compiled again at the first use with the values of that moment.
class ILDesignatorSource final : public TfsLateBindingSource {
public:
    // The element is the root of `element`, the copy.
    ILDesignatorSource(std::unique_ptr<ILTree> element, std::shared_ptr<ILSources> sources, QString unit)
        : element_(std::move(element)), sources_(std::move(sources)), unit_(std::move(unit)) {}

    // Compiles the copied element again with a fresh builder in run-time mode, so a variant step
    // whose value needs running code is computed now (see addStepAfter) and not deferred once
    // more. The unit name lets macro arguments find their source text.
    std::unique_ptr<TfsDesignator> Compile(TfsDesignator& target) override {
        ILBuilder builder(target.Program(), sources_);
        builder.SetRunTime(true);
        builder.SetUnitName(unit_);
        return builder.DoDesignator(element_->root(), target.Program(), emNone);
    }

private:
    // Owned copy of the element's subtree, read at each Compile.
    std::unique_ptr<ILTree> element_;
    // Shared with the builder that made the copy, so macro arguments can still be cut from the
    // unit's source at compile time.
    std::shared_ptr<ILSources> sources_;
    QString unit_;
};

// An omitted optional argument: the parameter's default value. Read when the
// call runs, so that a routine may be called before the declaration that
// computes its defaults has been built.
class DefaultArgument final : public TfsCustomExpression {
public:
    // The type, type name and read-only flag come from the parameter, so checkArguments'
    // RequireCompatible sees the parameter's own type.
    explicit DefaultArgument(TfsParamItem* param) : param_(param) {
        FTyp = param->Typ();
        FTypeName = param->TypeName();
        FIsReadOnly = true;
    }
    // The default is read from the parameter each time the argument is evaluated, not captured
    // here.
    Variant GetValue() override { return param_->DefValue(); }
    // A default value cannot be assigned: writes are ignored.
    void SetValue(Variant) override {}

private:
    TfsParamItem* param_;
};

// A designator that binds late keeps the general evaluation (none of the
// fast kinds: its steps so far are not what it stands for); its type is
// that of its last step until it binds.
void finalizeLate(TfsDesignator& designator) {
    // Needs at least one step. The type, type name and read-only flag are copied from the last
    // step's entity.
    TfsCustomVariable* last = designator.GetItem(designator.Count() - 1)->Ref();
    designator.SetTyp(last->Typ());
    designator.SetTypeName(last->TypeName());
    designator.SetIsReadOnly(last->IsReadOnly());
}

} // namespace

// A step has all its indexes when its entity is indexed and the step holds at least as many
// arguments as the entity has parameters. Its flag marks indexing and is set for default and index
// properties; array and string helpers count as indexed too. A step with no entity is never
// complete. Example: an array helper with one parameter and one argument is complete, so a second
// index opens a step of its own.
bool ILBuilder::indexesComplete(const TfsDesignatorItem& step) {
    const TfsCustomVariable* entity = step.Ref();
    if (entity == nullptr)
        return false;
    // A default or indexed property, an element of an array or a character.
    bool indexed = step.Flag();
    if (entity->Kind() == EntityKind::Helper) {
        const HelperKind kind = static_cast<const TfsCustomHelper*>(entity)->HelperType();
        indexed = indexed || kind == HelperKind::Array || kind == HelperKind::String;
    }
    return indexed && step.Count() >= entity->ParamCount();
}

// True for entities whose value can be read without running anything: variables, parameters and
// prefixes already computed. Routines and properties are excluded, since reading them would run
// code while building.
bool ILBuilder::valueKnownAtCompileTime(const TfsCustomVariable* entity) {
    return entity->IsVariable() || entity->Kind() == EntityKind::Param ||
           dynamic_cast<const TfsDesignatorPrefix*>(entity);
}

// Copies the element's subtree into a standalone tree and hands it to the designator as its
// late-binding source, along with the shared sources and the unit name. The steps built so far
// stay and give the designator its type.
std::unique_ptr<TfsDesignator> ILBuilder::lateBound(std::unique_ptr<TfsDesignator> designator,
                                                    ILRef element) {
    auto copy = std::make_unique<ILTree>();
    copy->graft(*element.tree(), element.index());
    designator->SetLateBindingSource(std::make_unique<ILDesignatorSource>(std::move(copy), FSources, FUnitName));
    finalizeLate(*designator);
    return designator;
}

// Searches the with-scopes innermost first, so the list is walked from its end. A scope whose
// hidden local is missing is skipped. In a variant scope the name binds late through that
// variable, unless ordinary lookup already finds it. In a class scope a member of that name is
// taken, and the hidden variable is inserted as the first step. Returns false when no scope claims
// the name, leaving the caller to resolve it.
bool ILBuilder::LookupInWithScopes(const QString& name, TfsDesignator& designator, TfsDesignatorItem& first,
                                   ILRef dsgn, TfsScript* script) {
    for (auto scope = FWithList.rbegin(); scope != FWithList.rend(); ++scope) {
        TfsCustomVariable* hidden = script->FindLocal(scope->name);
        if (hidden == nullptr)
            continue;
        if (hidden->Typ() == fvtVariant) {
            if (script->Find(name) != nullptr)
                return false;
            // Nothing is known of the object yet: the designator binds at its
            // first use, through the hidden variable.
            first.SetRef(hidden);
            // The copy holds a node of its own naming the hidden variable at the first step's
            // position, passed to graft with the designator's subtree, so the recompiled path is
            // read from that variable. Name and position are escaped because they are written as
            // XML attribute text.
            auto copy = std::make_unique<ILTree>();
            const std::uint32_t node =
                copy->addRaw(copy->nameId(u"node"),
                             QStringLiteral("text=\"") + EscapeXmlText(scope->name) + QStringLiteral("\" pos=\"") +
                                 EscapeXmlText(first.SourcePos()) + u'"',
                             nullptr, 0);
            copy->graft(*dsgn.tree(), dsgn.index(), &node, 1);
            designator.SetLateBindingSource(std::make_unique<ILDesignatorSource>(std::move(copy), FSources, FUnitName));
            finalizeLate(designator);
            return true;
        }
        TfsCustomHelper* member = RequireClass(hidden->TypeName())->Find(name);
        if (member == nullptr)
            continue;
        // The hidden variable becomes step 0 and the original first step is re-pointed at the
        // member, so the name reads as hidden.member. The inserted step takes the name's position
        // so errors point at the name.
        auto step = std::make_unique<TfsDesignatorItem>();
        step->SetRef(hidden);
        step->SetSourcePos(first.Position());
        designator.Insert(0, std::move(step));
        first.SetRef(member);
        return true;
    }
    return false;
}

// Appends the step made by text, a member name or "[", after the last step. Returns null when it
// extended the designator in place. It returns a designator only when it turned that designator
// late, and the caller must then return it as is. The designator itself may be replaced when a
// run-time prefix is computed, hence the reference.
std::unique_ptr<TfsDesignator> ILBuilder::addStepAfter(std::unique_ptr<TfsDesignator>& designator,
                                                       const QString& text, SourcePosition position,
                                                       ILRef dsgn, TfsScript* script) {
    TfsDesignatorItem* previous = designator->GetItem(designator->Count() - 1);
    TfsCustomVariable* P = previous->Ref();
    const bool bracket = text == QLatin1StringView("[");

    // An indexed property takes the index list that follows it.
    if (P->Kind() == EntityKind::Helper &&
        static_cast<TfsCustomHelper*>(P)->HelperType() == HelperKind::Method &&
        static_cast<TfsMethodHelper*>(P)->IndexMethod() && !previous->Flag()) {
        // An index property not yet flagged takes the following index list as its arguments. It is
        // flagged, no step is added, and any text other than "[" is an error.
        previous->SetFlag(true);
        setErrorPos(previous->Position());
        if (!bracket)
            raiseEngineError(EngineMessage::IndexRequired);
        return nullptr;
    }

    TfsVarType T = P->Typ();
    // The previous step's value, read only where reading runs nothing.
    Variant value = Variant::null();
    bool valueRead = false;
    // Reads the previous step's value lazily, at most once, and only where valueKnownAtCompileTime
    // holds. Otherwise value stays null and valueRead false.
    auto readValue = [&] {
        if (valueRead || !valueKnownAtCompileTime(P))
            return;
        valueRead = true;
        if (auto* prefix = dynamic_cast<TfsDesignatorPrefix*>(P))
            value = prefix->Peek();
        else
            value = P->GetValue();
    };

    if (T == fvtVariant) {
        // In run-time mode a variant that needs running code is evaluated once. The steps so far
        // become a prefix whose arguments are checked and which the script takes ownership of. A
        // new designator then starts with that prefix as its only step. previous and P are
        // re-pointed because the old steps now belong to the prefix.
        if (FRunTime && !valueKnownAtCompileTime(P)) {
            // The steps so far are computed once, now, and their value
            // stands first in the designator.
            std::unique_ptr<TfsDesignator> prefix = std::move(designator);
            checkArguments(*prefix);
            auto holder = std::make_unique<TfsDesignatorPrefix>(FinalizeDesignator(std::move(prefix)));
            // The raw pointer is taken before ownership moves into the script.
            TfsDesignatorPrefix* raw = holder.get();
            script->Add(QString(), std::move(holder));
            raw->Compute();
            designator = std::make_unique<TfsDesignator>(script);
            previous = designator->AddStep(raw, previous->Position());
            P = raw;
        }
        if (!valueKnownAtCompileTime(P)) {
            // A routine or property is never run to type a designator.
            return lateBound(std::move(designator), dsgn);
        }
        // The value's actual kind decides the step. A string is treated as a string, and an array
        // gets its element helper, which needs "[". An object handle is treated as its host class,
        // whose name is written to P so the class lookup below finds it.
        readValue();
        if (value.isString()) {
            T = fvtString;
        } else if (value.isArray()) {
            if (!bracket)
                raiseEngineError(EngineMessage::IndexRequired);
            designator->AddStep(script->Find(QStringLiteral("__ArrayHelper")), position);
            return nullptr;
        } else if (value.isHandle() && value.toObject() != nullptr) {
            T = fvtClass;
            P->SetTypeName(value.toObject()->hostClass() != nullptr ? value.toObject()->hostClass()->name()
                                                                    : QStringLiteral("TObject"));
        } else if (FRunTime) {
            // Still no object: nothing to bind to.
            if (value.isEmptyOrNull())
                raiseError(ErrorKind::VariantCast, Variant::typeName(value.varType()),
                           Variant::typeName(varInteger));
            raiseEngineError(EngineMessage::ArrayTypeRequired);
        } else {
            // At compile time the variant may not hold its value yet, so the designator binds
            // late.
            return lateBound(std::move(designator), dsgn);
        }
    }

    // Strings have only brackets: "[" adds the string helper step, whose index comes from the
    // following arguments.
    if (T == fvtString) {
        if (!bracket)
            raiseEngineError(EngineMessage::StringsHaveNoMembers);
        designator->AddStep(script->Find(QStringLiteral("__StringHelper")), position);
    } else if (T == fvtClass) {
        TfsClassVariable* cls = RequireClass(P->TypeName());
        // A bracket after an object goes to the class's default property, flagged as indexed so
        // that the index list becomes its arguments.
        if (bracket) {
            if (cls->DefProperty() == nullptr)
                raiseEngineError(EngineMessage::NoDefaultProperty, cls->Name());
            designator->AddStep(cls->DefProperty(), position)->SetFlag(true);
            return nullptr;
        }
        if (TfsCustomHelper* member = cls->Find(text)) {
            designator->AddStep(member, position);
            return nullptr;
        }
        // No member of that name: the name may be a component owned by the object, which needs the
        // object itself, so the value is read now.
        readValue();
        const bool noObject = value.isEmptyOrNull() || (value.isInteger() && value.toInt64() == 0);
        // With no object yet, at compile time with the script not running and class late binding
        // enabled, only the first step is kept. The whole path is compiled again at first use. It
        // is typed as variant because the member's type is unknown.
        if (noObject && !FRunTime && !script->IsRunning() && script->UseClassLateBinding()) {
            while (designator->Count() > 1)
                (void)designator->Remove(designator->GetItem(designator->Count() - 1));
            std::unique_ptr<TfsDesignator> late = lateBound(std::move(designator), dsgn);
            late->SetTyp(fvtVariant);
            return late;
        }
        // Null cannot stand for an object: its conversion raises.
        if (valueRead && value.isNull())
            (void)value.toInt32();
        // The component is found now, by name, on the object read above. The step binds to it as a
        // read-only class variable owned by the script, typed by its host class, or TObject when
        // it has none.
        ScriptObject* object = value.isEmptyOrNull() ? nullptr : value.toObject();
        ScriptObject* component = object != nullptr ? object->findComponent(text) : nullptr;
        if (component == nullptr)
            raiseEngineError(EngineMessage::UndeclaredIdentifier, text);
        const HostClass* componentClass = component->hostClass();
        auto entity = std::make_unique<TfsVariable>(QString(), fvtClass,
                                                    componentClass != nullptr ? componentClass->name()
                                                                              : QStringLiteral("TObject"));
        entity->SetValue(Variant::fromObject(component));
        entity->SetIsReadOnly(true);
        TfsVariable* raw = entity.get();
        script->Add(QString(), std::move(entity));
        designator->AddStep(raw, position);
    } else if (T == fvtArray && P->RefItem() != nullptr) {
        // The element helper of the array variable or parameter.
        designator->AddStep(P->RefItem(), position);
    } else {
        raiseEngineError(EngineMessage::ArrayTypeRequired);
    }
    return nullptr;
}

// Builds a designator from a dsgn element's children in order. The first node resolves through
// with-scopes or ordinary lookup, later nodes add steps through addStepAfter, and expr children
// become arguments of the last step. A late designator is returned as soon as one arises,
// unfinished and with its arguments unchecked. emCreate appends the class's Create after the first
// name, and emFree appends TObject's Free after the last. Otherwise the result is finalized and
// its arguments are checked, with defaults filled in.
std::unique_ptr<TfsDesignator> ILBuilder::DoDesignator(ILRef dsgn, TfsScript* script,
                                                       TfsEmitOp emitOp) {
    // Designators nest through their arguments, so the depth is checked on every call.
    checkStackDepth();
    auto designator = std::make_unique<TfsDesignator>(script);
    for (int i = 0; i < dsgn.count(); ++i) {
        const ILRef c = dsgn.child(i);
        setErrorPos(c);
        if (c.is(QLatin1StringView("addr"))) {
            // @ must be followed by exactly one name; anything else is an error.
            if (dsgn.count() != 2 || !dsgn.child(1).is(QLatin1StringView("node")))
                raiseEngineError(EngineMessage::VariableRequired);
            const ILRef node = dsgn.child(1);
            // @Name yields the name as a text (how a procedure is given to an event).
            auto text = std::make_unique<TfsStringVariable>(QString(), fvtString, QString());
            text->SetValue(Variant(node.text()));
            TfsStringVariable* raw = text.get();
            script->Add(QString(), std::move(text));
            designator->AddStep(raw, node.position());
            break;
        }
        if (c.is(QLatin1StringView("expr"))) {
            // An expr before any step has nothing to apply to and is skipped.
            if (designator->Count() > 0) {
                TfsDesignatorItem* step = designator->GetItem(designator->Count() - 1);
                if (indexesComplete(*step)) {
                    // Brackets one after the other can arrive as one list of
                    // indexes (C++Script's a[i][j]): those the step has no
                    // place for index its element, as a bracket of their own.
                    if (std::unique_ptr<TfsDesignator> late =
                            addStepAfter(designator, QStringLiteral("["), c.position(), dsgn, script))
                        return late;
                    // The error position and the last step are taken again, since addStepAfter may
                    // have moved the one and appended to the other.
                    setErrorPos(c);
                    step = designator->GetItem(designator->Count() - 1);
                }
                std::unique_ptr<TfsExpression> argument = BuildExpression(c, script);
                // A macro receives the argument's source text instead of its value.
                if (step->Ref() != nullptr && step->Ref()->IsMacro())
                    argument->SetSource(SourceBetween(c.pos(), c.pos1()));
                step->AddArgument(std::move(argument));
            }
            continue;
        }
        if (!c.is(QLatin1StringView("node")))
            continue;

        const QString text = c.text();
        // The first name: with-scopes are tried before ordinary resolution, so a member of a
        // class-typed with-object shadows a global of the same name.
        if (designator->Count() == 0) {
            TfsDesignatorItem* step = designator->AddStep(nullptr, c.position());
            if (LookupInWithScopes(text, *designator, *step, dsgn, script)) {
                // A variant with-scope has made the designator late: the rest of the path lives in
                // its copy, so it is returned now.
                if (designator->LateBindingPending())
                    return designator;
                continue;
            }
            TfsCustomVariable* ref = ResolveName(script, text);
            step->SetRef(ref);
            // new Name(...): the name must be a class, and its Create becomes the second step,
            // taking any arguments that follow.
            if (emitOp == emCreate) {
                if (ref->Kind() != EntityKind::Class)
                    raiseEngineError(EngineMessage::ClassTypeRequired);
                designator->AddStep(static_cast<TfsClassVariable*>(ref)->Find(QStringLiteral("Create")),
                                    c.position());
                if (designator->GetItem(1)->Ref() == nullptr)
                    raiseEngineError(EngineMessage::UndeclaredIdentifier, QStringLiteral("Create"));
            }
            continue;
        }

        // Each later name is added after the last step; a designator returned here binds late and
        // is passed up unfinished.
        if (std::unique_ptr<TfsDesignator> late = addStepAfter(designator, text, c.position(), dsgn, script))
            return late;
    }

    // The object freed must be typed as a class or variant; an empty designator counts as an
    // integer and fails.
    if (emitOp == emFree) {
        const TfsVarType last =
            designator->Count() > 0 ? designator->GetItem(designator->Count() - 1)->Ref()->Typ() : fvtInt;
        if (last != fvtClass && last != fvtVariant)
            raiseEngineError(EngineMessage::ClassTypeRequired);
        TfsClassVariable* object = RequireClass(QStringLiteral("TObject"));
        TfsCustomHelper* free = object->Find(QStringLiteral("Free"));
        if (free == nullptr)
            raiseEngineError(EngineMessage::UndeclaredIdentifier, QStringLiteral("Free"));
        designator->AddStep(free, errorPosition());
    }

    // Finalized first, then checked, so defaults are filled into the finished designator.
    std::unique_ptr<TfsDesignator> finished = FinalizeDesignator(std::move(designator));
    checkArguments(*finished);
    return finished;
}

// For each step, counts the arguments against the entity's required and total parameters. A
// DefaultArgument is appended at the step's position for each omitted optional parameter, then
// each argument is checked against its parameter. Example: with three parameters of which one is
// required and one argument given, two defaults are added. Four arguments raise TooManyParameters.
void ILBuilder::checkArguments(TfsDesignator& designator) {
    for (int s = 0; s < designator.Count(); ++s) {
        TfsDesignatorItem* step = designator.GetItem(s);
        TfsCustomVariable* E = step->Ref();
        setErrorPos(step->Position());
        const int given = step->Count();
        if (given < E->GetNumberOfRequiredParams())
            raiseEngineError(EngineMessage::NotEnoughParameters);
        if (given > E->ParamCount())
            raiseEngineError(EngineMessage::TooManyParameters);
        for (int j = given; j < E->ParamCount(); ++j) {
            auto fill = std::make_unique<DefaultArgument>(E->GetParam(j));
            fill->SetSourcePos(step->Position());
            step->AddArgument(std::move(fill));
        }
        for (int j = 0; j < E->ParamCount(); ++j) {
            TfsCustomExpression* argument = step->Argument(j);
            setErrorPos(argument->Position());
            RequireCompatible(E->GetParam(j), argument);
        }
    }
}

} // namespace mb
