#pragma once

#include "engine/classes/TfsHelpers.h"
#include "engine/items/TfsCustomVariable.h"

namespace mb {

class HostClass;
class TfsScript;

// A host class made visible to scripts (TfsScript::AddClass), which then
// receives its constructors, methods, properties and events. Its members are
// its published properties (as property helpers, sorted by name) followed by
// what was added, in order; a member it lacks is looked up in the class named
// as its ancestor.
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

    // The member of that name, here or in the ancestors; nullptr when none.
    TfsCustomHelper* Find(const QString& Name) const;
    TfsCustomHelper* Members(int index) const { return static_cast<TfsCustomHelper*>(FMembers.Item(index)); }
    int MembersCount() const { return FMembers.Count(); }

    Variant GetValue() override;
    void SetValue(Variant) override {}

    const QString& Ancestor() const { return FAncestor; }
    const HostClass* ClassRef() const { return FClassRef; }
    TfsCustomHelper* DefProperty() const { return FDefProperty; }
    void SetDefProperty(TfsCustomHelper* p) { FDefProperty = p; }
    TfsScript* Program() const { return FProgram; }
    void SetProgram(TfsScript* s) { FProgram = s; }

private:
    template <class Event> TfsMethodHelper* addMethodHelper(const QString& Syntax, Event CallEvent);
    template <class Event>
    TfsMethodHelper* addIndex(const QString& Name, const QString& Params, const QString& Typ, Event CallEvent,
                              bool AReadOnly);
    TfsPropertyHelper* newProperty(const QString& Name, const QString& Typ);

    QString FAncestor;
    const HostClass* FClassRef;
    TfsCustomHelper* FDefProperty = nullptr;
    TfsItemList FMembers;
    TfsScript* FProgram = nullptr;
};

} // namespace mb
