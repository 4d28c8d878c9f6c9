/*
 * Builds the script-side view of a host class: a TfsCustomVariable whose list FMembers holds
 * property, method, event and component helpers. The members are filled lazily. Each public
 * accessor and each Add call goes through ensureMembers, which on first use runs completeMembers
 * to add the published properties, take the ancestor's default property and run the deferred
 * member source. Find walks the ancestor chain through the owning TfsScript. As a variable, the
 * class's single parameter carries an optional cast argument, which GetValue consumes.
 */
#include "engine/classes/TfsClassVariable.h"

#include "engine/items/TfsParamItem.h"
#include "engine/language/TypeCompatibility.h"
#include "engine/objects/HostClass.h"
#include "engine/objects/ScriptObject.h"
#include "engine/script/TfsScript.h"

namespace mb {

namespace {

// Only Boolean, Enum, Set and Class get a type name, with Boolean falling back to "Boolean"; every
// other kind clears it. For a kind outside the switch, typ keeps the value the caller set (fvtInt
// in completeMembers).
void categoryOf(const PublishedProperty& p, TfsVarType& typ, QString& typeName) {
    typeName.clear();
    switch (p.kind) {
    case PropertyKind::Char:
        typ = fvtChar;
        break;
    case PropertyKind::Boolean:
        typ = fvtBool;
        typeName = p.typeName.isEmpty() ? QStringLiteral("Boolean") : p.typeName;
        break;
    case PropertyKind::Enum:
    case PropertyKind::Set:
        typ = fvtEnum;
        typeName = p.typeName;
        break;
    case PropertyKind::Float:
        typ = fvtFloat;
        break;
    case PropertyKind::String:
        typ = fvtString;
        break;
    case PropertyKind::Class:
        typ = fvtClass;
        typeName = p.typeName;
        break;
    case PropertyKind::Variant:
        typ = fvtVariant;
        break;
    case PropertyKind::Int64:
        typ = fvtInt64;
        break;
    case PropertyKind::Integer:
        typ = fvtInt;
        break;
    }
}

} // namespace

// The variable's name and type name are both the host class name. Its one unnamed Variant
// parameter is the slot that GetValue reads as the cast argument.
TfsClassVariable::TfsClassVariable(const HostClass* AClass, const QString& Ancestor)
    : TfsCustomVariable(AClass->name(), fvtClass, AClass->name()), FAncestor(Ancestor), FClassRef(AClass) {
    FKind = EntityKind::Class;
    Add(std::make_unique<TfsParamItem>(QString(), fvtVariant, QString(), true, false));
}

namespace {

// One switch shared by every class. SetMemberSource reads it on each call.
bool gMembersOnDemand = true;

} // namespace

void TfsClassVariable::SetMembersOnDemand(bool onDemand) {
    gMembersOnDemand = onDemand;
}

bool TfsClassVariable::MembersOnDemand() {
    return gMembersOnDemand;
}

void TfsClassVariable::SetMemberSource(MemberSource source) {
    // A null source is ignored.
    if (!source)
        return;
    if (FMembersReady) {
        // The members are in use already: the new ones follow them now.
        source(*this);
        return;
    }
    if (FMemberSource) {
        // A second source adds its members after the first one's.
        FMemberSource = [first = std::move(FMemberSource), second = std::move(source)](TfsClassVariable& c) {
            first(c);
            second(c);
        };
    } else {
        FMemberSource = std::move(source);
    }
    // When members are not deferred, the (possibly combined) source runs now, and completeMembers
    // clears it.
    if (!gMembersOnDemand)
        ensureMembers();
}

void TfsClassVariable::completeMembers() {
    // Set first: the members' own declarations may look at this class.
    FMembersReady = true;
    for (const PublishedProperty* p : FClassRef->allPublished()) {
        TfsVarType typ = fvtInt;
        QString typeName;
        categoryOf(*p, typ, typeName);
        auto helper = std::make_unique<TfsPropertyHelper>(p->name, typ, typeName);
        helper->SetIsPublished(true);
        helper->SetClassRef(FClassRef);
        FMembers.Add(std::move(helper));
    }
    // The ancestor is looked up only when SetInheritsDefProperty was called and a program is set.
    // A class that resolves to itself is skipped. Asking the ancestor for DefProperty may complete
    // the ancestor's own members first.
    if (FInheritsDefProperty && FProgram != nullptr) {
        TfsClassVariable* ancestor = FProgram->FindClass(FAncestor);
        if (ancestor != nullptr && ancestor != this)
            FDefProperty = ancestor->DefProperty();
    }
    if (FMemberSource) {
        // The source is moved out and cleared before it runs. Its Add calls reach ensureMembers,
        // which sees FMembersReady already true. A source set while this one runs is run at once
        // by SetMemberSource.
        MemberSource source = std::move(FMemberSource);
        FMemberSource = nullptr;
        source(*this);
    }
}

template <class Event>
TfsMethodHelper* TfsClassVariable::addMethodHelper(const QString& Syntax, Event CallEvent) {
    // Completing first keeps the published properties ahead of added members. The event's type
    // then chooses SetOnCall or SetOnCallNew at compile time.
    ensureMembers();
    auto helper = std::make_unique<TfsMethodHelper>(Syntax, FProgram);
    if constexpr (std::is_same_v<Event, TfsCallMethodEvent>)
        helper->SetOnCall(std::move(CallEvent));
    else
        helper->SetOnCallNew(std::move(CallEvent));
    helper->SetClassRef(FClassRef);
    return FMembers.Add(std::move(helper));
}

TfsMethodHelper* TfsClassVariable::AddMethod(const QString& Syntax, TfsCallMethodEvent CallEvent) {
    return addMethodHelper(Syntax, std::move(CallEvent));
}
TfsMethodHelper* TfsClassVariable::AddMethod(const QString& Syntax, TfsCallMethodNewEvent CallEvent) {
    return addMethodHelper(Syntax, std::move(CallEvent));
}

namespace {

// "constructor Create(AOwner: TComponent)" becomes "function Create(AOwner: TComponent):
// Constructor". Syntax without a blank gives "function: Constructor".
QString constructorSyntax(const QString& Syntax) {
    qsizetype blank = Syntax.indexOf(u' ');
    QString rest = blank >= 0 ? Syntax.mid(blank) : QString();
    return QStringLiteral("function") + rest + QStringLiteral(": Constructor");
}

} // namespace

TfsMethodHelper* TfsClassVariable::AddConstructor(const QString& Syntax, TfsCallMethodEvent CallEvent) {
    return addMethodHelper(constructorSyntax(Syntax), std::move(CallEvent));
}
TfsMethodHelper* TfsClassVariable::AddConstructor(const QString& Syntax, TfsCallMethodNewEvent CallEvent) {
    return addMethodHelper(constructorSyntax(Syntax), std::move(CallEvent));
}

template <class Event>
TfsMethodHelper* TfsClassVariable::addIndex(const QString& Name, const QString& Params, const QString& Typ,
                                            Event CallEvent, bool AReadOnly) {
    // With Name "Items", Params "Integer,String" and Typ "Variant", the syntax is "function
    // Items(p0: Integer; p1: String): Variant".
    QStringList pieces;
    const QStringList types = SplitCommaText(Params);
    for (qsizetype i = 0; i < types.size(); ++i)
        pieces << QStringLiteral("p%1: %2").arg(i).arg(types[i]);
    QString syntax = QStringLiteral("function ") + Name + u'(' + pieces.join(QStringLiteral("; ")) +
                     QStringLiteral("): ") + Typ;
    TfsMethodHelper* m = addMethodHelper(syntax, std::move(CallEvent));
    m->SetIndexMethod(true);
    m->SetIsReadOnly(AReadOnly);
    return m;
}

TfsMethodHelper* TfsClassVariable::AddIndexProperty(const QString& Name, const QString& Params,
                                                    const QString& Typ, TfsCallMethodEvent CallEvent,
                                                    bool AReadOnly) {
    return addIndex(Name, Params, Typ, std::move(CallEvent), AReadOnly);
}
TfsMethodHelper* TfsClassVariable::AddIndexProperty(const QString& Name, const QString& Params,
                                                    const QString& Typ, TfsCallMethodNewEvent CallEvent,
                                                    bool AReadOnly) {
    return addIndex(Name, Params, Typ, std::move(CallEvent), AReadOnly);
}
TfsMethodHelper* TfsClassVariable::AddDefaultProperty(const QString& Name, const QString& Params,
                                                      const QString& Typ, TfsCallMethodEvent CallEvent,
                                                      bool AReadOnly) {
    // addIndex has already completed the members, so an inherited default set by completeMembers
    // cannot later overwrite this one.
    TfsMethodHelper* m = addIndex(Name, Params, Typ, std::move(CallEvent), AReadOnly);
    FDefProperty = m;
    return m;
}
TfsMethodHelper* TfsClassVariable::AddDefaultProperty(const QString& Name, const QString& Params,
                                                      const QString& Typ, TfsCallMethodNewEvent CallEvent,
                                                      bool AReadOnly) {
    TfsMethodHelper* m = addIndex(Name, Params, Typ, std::move(CallEvent), AReadOnly);
    FDefProperty = m;
    return m;
}

TfsPropertyHelper* TfsClassVariable::newProperty(const QString& Name, const QString& Typ) {
    ensureMembers();
    // The script type comes from the type name as the program resolves it; the name itself is kept
    // as the type name.
    auto p = std::make_unique<TfsPropertyHelper>(Name, VarTypeOfTypeName(Typ, FProgram), Typ);
    p->SetClassRef(FClassRef);
    return FMembers.Add(std::move(p));
}

TfsPropertyHelper* TfsClassVariable::AddProperty(const QString& Name, const QString& Typ,
                                                 TfsGetValueEvent GetEvent, TfsSetValueEvent SetEvent) {
    TfsPropertyHelper* p = newProperty(Name, Typ);
    // The property is read-only exactly when no setter was given.
    p->SetIsReadOnly(!SetEvent);
    p->OnGetValue = std::move(GetEvent);
    p->OnSetValue = std::move(SetEvent);
    return p;
}

TfsPropertyHelper* TfsClassVariable::AddPropertyEx(const QString& Name, const QString& Typ,
                                                   TfsGetValueNewEvent GetEvent,
                                                   TfsSetValueNewEvent SetEvent) {
    TfsPropertyHelper* p = newProperty(Name, Typ);
    p->SetIsReadOnly(!SetEvent);
    p->OnGetValueNew = std::move(GetEvent);
    p->OnSetValueNew = std::move(SetEvent);
    return p;
}

TfsEventHelper* TfsClassVariable::AddEvent(const QString& Name, TfsEventClass AEvent) {
    ensureMembers();
    auto e = std::make_unique<TfsEventHelper>(Name, std::move(AEvent));
    e->SetClassRef(FClassRef);
    return FMembers.Add(std::move(e));
}

TfsComponentHelper* TfsClassVariable::AddComponent(ScriptObject* Component) {
    ensureMembers();
    return FMembers.Add(std::make_unique<TfsComponentHelper>(Component));
}

TfsCustomHelper* TfsClassVariable::Find(const QString& Name) const {
    // Matching compares uppercased names, and the first match wins: a member of this class hides
    // an ancestor's member of the same name.
    const QString key = UpperName(Name);
    const TfsClassVariable* cls = this;
    // Ancestor chains are short; the bound guards against a class named as
    // its own ancestor.
    for (int depth = 0; cls != nullptr && depth < 64; ++depth) {
        cls->ensureMembers();
        for (int i = 0; i < cls->FMembers.Count(); ++i) {
            auto* m = static_cast<TfsCustomHelper*>(cls->FMembers.Item(i));
            if (m->UppercaseName() == key)
                return m;
        }
        if (cls->FProgram == nullptr || cls->FAncestor.isEmpty())
            break;
        TfsClassVariable* next = cls->FProgram->FindClass(cls->FAncestor);
        // A class whose ancestor name resolves to itself ends the walk.
        if (next == cls)
            break;
        cls = next;
    }
    return nullptr;
}

Variant TfsClassVariable::GetValue() {
    // The cast argument is taken out and the slot is reset to null, so a later use without an
    // argument makes a fresh instance instead of reusing the old one.
    Variant& cast = GetParam(0)->PValue();
    Variant value = std::move(cast);
    cast = Variant::null();
    if (value.isNull())
        return Variant::fromObject(RawInstance::create(FClassRef));
    return value;
}

} // namespace mb
