#pragma once

#include "engine/classes/TfsHelpers.h"
#include "engine/items/TfsCustomVariable.h"

#include <functional>

namespace mb {

class HostClass;
class TfsScript;

// A host class made visible to scripts (TfsScript::AddClass), which then
// receives its constructors, methods, properties and events. Its members are
// its published properties (as property helpers, sorted by name) followed by
// what was added, in order; a member it lacks is looked up in the class named
// as its ancestor.
//
// A class module may hand its members over as a source that adds them when
// the class is first asked for one (or given one more): a script that never
// names a class does not pay for its members. Until then the class has
// neither its published properties nor its default property; the default
// property of the ancestor is taken at that moment too.
//
// Its value, the first step of TX.Create or TX(obj), is a new raw instance of
// the class when no argument was given, else the argument unchanged.
class TfsClassVariable : public TfsCustomVariable {
public:
    TfsClassVariable(const HostClass* AClass, const QString& Ancestor);

    TfsMethodHelper* AddMethod(const QString& Syntax, TfsCallMethodEvent CallEvent);
    TfsMethodHelper* AddMethod(const QString& Syntax, TfsCallMethodNewEvent CallEvent);
    // "constructor Create(...)" is registered as a function of result type Constructor.
    TfsMethodHelper* AddConstructor(const QString& Syntax, TfsCallMethodEvent CallEvent);
    TfsMethodHelper* AddConstructor(const QString& Syntax, TfsCallMethodNewEvent CallEvent);
    // Params is a comma-separated list of index type names.
    TfsMethodHelper* AddIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                      TfsCallMethodEvent CallEvent, bool AReadOnly = false);
    TfsMethodHelper* AddIndexProperty(const QString& Name, const QString& Params, const QString& Typ,
                                      TfsCallMethodNewEvent CallEvent, bool AReadOnly = false);
    TfsMethodHelper* AddDefaultProperty(const QString& Name, const QString& Params, const QString& Typ,
                                        TfsCallMethodEvent CallEvent, bool AReadOnly = false);
    TfsMethodHelper* AddDefaultProperty(const QString& Name, const QString& Params, const QString& Typ,
                                        TfsCallMethodNewEvent CallEvent, bool AReadOnly = false);
    // A property served by host events; read-only without a setter.
    TfsPropertyHelper* AddProperty(const QString& Name, const QString& Typ, TfsGetValueEvent GetEvent,
                                   TfsSetValueEvent SetEvent = {});
    TfsPropertyHelper* AddPropertyEx(const QString& Name, const QString& Typ, TfsGetValueNewEvent GetEvent,
                                     TfsSetValueNewEvent SetEvent = {});
    TfsEventHelper* AddEvent(const QString& Name, TfsEventClass AEvent);
    TfsComponentHelper* AddComponent(ScriptObject* Component);

    // What adds the class module's members (see above); it runs once, at the
    // first use of the members, or at once when members are not deferred.
    using MemberSource = std::function<void(TfsClassVariable&)>;
    void SetMemberSource(MemberSource source);
    // Whether member sources wait for the first use (the default); with
    // false every class is complete as soon as it is registered.
    static void SetMembersOnDemand(bool onDemand);
    static bool MembersOnDemand();

    // The member of that name, here or in the ancestors; nullptr when none.
    TfsCustomHelper* Find(const QString& Name) const;
    TfsCustomHelper* Members(int index) const {
        ensureMembers();
        return static_cast<TfsCustomHelper*>(FMembers.Item(index));
    }
    int MembersCount() const {
        ensureMembers();
        return FMembers.Count();
    }

    Variant GetValue() override;
    void SetValue(Variant) override {}

    const QString& Ancestor() const { return FAncestor; }
    const HostClass* ClassRef() const { return FClassRef; }
    TfsCustomHelper* DefProperty() const {
        ensureMembers();
        return FDefProperty;
    }
    void SetDefProperty(TfsCustomHelper* p) {
        ensureMembers();
        FDefProperty = p;
    }
    // The default property is the ancestor's until the class has one of its
    // own (TfsScript::AddClass asks for it).
    void SetInheritsDefProperty() { FInheritsDefProperty = true; }
    TfsScript* Program() const { return FProgram; }
    void SetProgram(TfsScript* s) { FProgram = s; }

private:
    template <class Event> TfsMethodHelper* addMethodHelper(const QString& Syntax, Event CallEvent);
    template <class Event>
    TfsMethodHelper* addIndex(const QString& Name, const QString& Params, const QString& Typ, Event CallEvent,
                              bool AReadOnly);
    TfsPropertyHelper* newProperty(const QString& Name, const QString& Typ);
    // Adds the published properties, the ancestor's default property and
    // what the member source adds, the first time the members are used.
    void ensureMembers() const {
        if (!FMembersReady)
            const_cast<TfsClassVariable*>(this)->completeMembers();
    }
    void completeMembers();

    QString FAncestor;
    const HostClass* FClassRef;
    TfsCustomHelper* FDefProperty = nullptr;
    TfsItemList FMembers;
    TfsScript* FProgram = nullptr;
    MemberSource FMemberSource;
    bool FMembersReady = false;
    bool FInheritsDefProperty = false;
};

} // namespace mb
