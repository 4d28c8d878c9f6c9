#pragma once

// Member helpers: the entities through which scripts reach host functions,
// class members, properties, events, array elements and characters of texts.
// A designator sets a helper's context (the previous step's entity and value,
// and its own script) right before each use.
//
// Every member call checks its object first: a stale or forged handle raises
// "Invalid object reference", an object of a class that does not descend from
// the member's class raises "Invalid class typecast", and a raw instance (a
// class used as a value, not yet constructed) accepts nothing but a
// constructor. Free on nil does nothing.

#include "engine/builtins/BuiltinArgs.h"
#include "engine/items/TfsCustomVariable.h"
#include "engine/script/TfsScript.h"

#include <functional>
#include <memory>

namespace mb {

class HostClass;
class ScriptObject;
class TfsCustomEvent;
class TfsMethodHelper;
class TfsProcVariable;
class TfsPropertyHelper;

using TfsGetValueEvent =
    std::function<Variant(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName)>;
using TfsSetValueEvent = std::function<void(ScriptObject* Instance, const HostClass* ClassType,
                                            const QString& PropName, const Variant& Value)>;
using TfsGetValueNewEvent = std::function<Variant(ScriptObject* Instance, const HostClass* ClassType,
                                                  const QString& PropName, TfsPropertyHelper& Caller)>;
using TfsSetValueNewEvent =
    std::function<void(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName,
                       const Variant& Value, TfsPropertyHelper& Caller)>;
// Creates an event bridge for an object and a script procedure.
using TfsEventClass =
    std::function<std::unique_ptr<TfsCustomEvent>(ScriptObject* Instance, TfsProcVariable* Handler)>;

enum class HelperKind : std::uint8_t { Property, Method, Component, Event, Array, String };

class TfsCustomHelper : public TfsCustomVariable {
public:
    TfsCustomHelper(HelperKind kind, const QString& AName, TfsVarType ATyp, const QString& ATypeName);

    HelperKind HelperType() const { return FHelperKind; }
    TfsCustomVariable* ParentRef() const { return FParentRef; }
    void SetParentRef(TfsCustomVariable* ref) { FParentRef = ref; }
    const Variant& ParentValue() const { return FParentValue; }
    void SetParentValue(Variant v) { FParentValue = std::move(v); }
    TfsScript* Prog() const { return FProgram; }
    void SetProg(TfsScript* s) { FProgram = s; }

protected:
    HelperKind FHelperKind;
    TfsCustomVariable* FParentRef = nullptr;
    Variant FParentValue;
    TfsScript* FProgram = nullptr;
};

class TfsPropertyHelper : public TfsCustomHelper {
public:
    TfsPropertyHelper(const QString& AName, TfsVarType ATyp, const QString& ATypeName);

    Variant GetValue() override;
    void SetValue(Variant value) override;

    const HostClass* ClassRef() const { return FClassRef; }
    void SetClassRef(const HostClass* c) { FClassRef = c; }
    bool IsPublished() const { return FIsPublished; }
    void SetIsPublished(bool v) { FIsPublished = v; }
    TfsGetValueEvent OnGetValue;
    TfsSetValueEvent OnSetValue;
    TfsGetValueNewEvent OnGetValueNew;
    TfsSetValueNewEvent OnSetValueNew;

    // What OnGetValue and OnSetValue come down to for this property, when
    // the module that registered it knows (its dispatchers answer a property
    // from a table that never changes): read and written directly, with the
    // same checks and the same result.
    using DirectGet = Variant (*)(ScriptObject* self);
    using DirectSet = void (*)(ScriptObject* self, const Variant& value);
    void SetDirectAccess(DirectGet get, DirectSet set) {
        FDirectGet = get;
        FDirectSet = set;
    }
    // Whether GetValue and SetValue come down to the direct access.
    bool DirectlyReadable() const { return !FIsPublished && FDirectGet != nullptr && (OnGetValue || OnGetValueNew); }
    bool DirectlyWritable() const {
        return !FIsPublished && !FIsReadOnly && FDirectSet != nullptr && (OnSetValue || OnSetValueNew);
    }
    // Reading and writing the property of the object `self` holds (the
    // value of the step before it) through the direct access, with the
    // checks and the result GetValue and SetValue give; the helper's context
    // is left as it is.
    Variant GetOn(const Variant& self);
    void SetOn(const Variant& self, const Variant& value);

private:
    // A Boolean property gives True or False whatever its getter gave.
    Variant typed(Variant result) const {
        return FTyp != fvtBool || result.isBool() ? result : truthOf(result);
    }
    static Variant truthOf(const Variant& result);

    const HostClass* FClassRef = nullptr;
    bool FIsPublished = false;
    DirectGet FDirectGet = nullptr;
    DirectSet FDirectSet = nullptr;
};

class TfsMethodHelper : public TfsCustomHelper {
public:
    // Parses the declaration in Script (see ParseMethodDeclaration).
    TfsMethodHelper(const QString& Syntax, const TfsScript* Script);

    // The call (see TfsHelpers.cpp).
    Variant GetValue() override;
    // The indexed assignment of an index method; others ignore it.
    void SetValue(Variant value) override;

    // Argument i; for i equal to the parameter count, the value being assigned.
    Variant GetVParam(int index) const;
    void SetVParam(int index, const Variant& value);

    const QString& Category() const { return FCategory; }
    void SetCategory(const QString& c) { FCategory = c; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& d) { FDescription = d; }
    bool IndexMethod() const { return FIndexMethod; }
    void SetIndexMethod(bool v) { FIndexMethod = v; }
    const QString& Syntax() const { return FSyntax; }
    const HostClass* ClassRef() const { return FClassRef; }
    void SetClassRef(const HostClass* c) { FClassRef = c; }
    bool IsConstructor() const { return FTyp == fvtConstructor; }
    // A new call-back stands for itself: the direct bodies are forgotten.
    void SetOnCall(TfsCallMethodEvent e) {
        FOnCall = std::move(e);
        FBody = nullptr;
        FMemberBody = nullptr;
    }
    void SetOnCallNew(TfsCallMethodNewEvent e) {
        FOnCallNew = std::move(e);
        FBody = nullptr;
        FMemberBody = nullptr;
    }
    // The upper-case name a call passes to the call-back.
    const QString& CallName() const { return FIndexMethod ? FGetName : FUppercaseName; }
    const TfsCallMethodEvent& OnCall() const { return FOnCall; }
    const TfsCallMethodNewEvent& OnCallNew() const { return FOnCallNew; }

    // The body behind the call-back of a built-in function, which takes
    // nothing but its arguments: a call may hand them over directly instead
    // of through the parameters (nullptr for every other method).
    using Body = Variant (*)(BuiltinArgs& args);
    Body DirectBody() const { return FBody; }
    void SetDirectBody(Body body) { FBody = body; }
    // The same for a class member whose module's dispatcher answers it from
    // a table that never changes: the body the dispatcher would find for the
    // class and CallName.
    using MemberBody = Variant (*)(ScriptObject* self, BuiltinArgs& args);
    void SetDirectMember(MemberBody body) { FMemberBody = body; }
    bool HasDirectMember() const { return FMemberBody != nullptr; }
    // The call of a method with a direct member body, the arguments handed
    // over as they are instead of through the parameters: the checks of the
    // object and the construction as GetValue does them.
    Variant CallWith(BuiltinArgs& args) { return invoke(&args); }
    // The same call on the object that `self` holds (the value of the step
    // before the method) instead of the context set for the helper, for a
    // method that is no constructor: the helper is left as it is.
    Variant CallOn(const Variant& self, BuiltinArgs& args);
    MemberBody DirectMember() const { return FMemberBody; }

private:
    Variant invoke(BuiltinArgs* direct);
    Variant call(ScriptObject* instance);

    QString FCategory;
    const HostClass* FClassRef = nullptr;
    QString FDescription;
    bool FIndexMethod = false;
    bool FBusy = false;
    bool FFree = false; // the method is Free
    TfsCallMethodEvent FOnCall;
    TfsCallMethodNewEvent FOnCallNew;
    Variant FSetValue;
    QString FSyntax;
    Variant FVarArray;
    QString FGetName; // upper-case name with ".GET"
    QString FSetName; // upper-case name with ".SET"
    Body FBody = nullptr;
    MemberBody FMemberBody = nullptr;
};

class TfsComponentHelper : public TfsCustomHelper {
public:
    explicit TfsComponentHelper(ScriptObject* Component);
    Variant GetValue() override;
    void SetValue(Variant) override {}

private:
    ScriptObject* FComponent;
};

class TfsEventHelper : public TfsCustomHelper {
public:
    TfsEventHelper(const QString& Name, TfsEventClass AEvent);
    // Reading an event property yields the empty text.
    Variant GetValue() override { return Variant(QString()); }
    // "0" clears the handler; any other text names a script procedure.
    void SetValue(Variant value) override;

    const HostClass* ClassRef() const { return FClassRef; }
    void SetClassRef(const HostClass* c) { FClassRef = c; }

private:
    const HostClass* FClassRef = nullptr;
    TfsEventClass FEvent;
};

// Element access of arrays of one to three dimensions. A dimension count of -1
// gives the general helper: three index parameters, the last two optional.
class TfsArrayHelper : public TfsCustomHelper {
public:
    TfsArrayHelper(const QString& AName, int DimCount, TfsVarType Typ, const QString& TypeName);
    Variant GetValue() override;
    void SetValue(Variant value) override;

    // The indexes as given to the parameters; returns how many apply.
    int Indexes(int out[3], int dims) const;
    // Every index given (the parameters up to the first omitted one); more
    // than the array has dimensions reach into its element.
    int GivenIndexes(int out[3]) const;
    // The array `container` with the element at the indexes given to the
    // parameters replaced by value (a value that is no array raises).
    Variant WithElement(Variant container, Variant value) const;
    // In place when the element lies in the array a variable holds.
    void AssignAppended(Variant&& left, const Variant* parts, int count) override;
};

// Character access of texts: one index parameter, 1-based.
class TfsStringHelper : public TfsCustomHelper {
public:
    TfsStringHelper();
    Variant GetValue() override;
    // Writes the changed text to the previous step.
    void SetValue(Variant value) override;
    // The text `container` with the character at the index given to the
    // parameter replaced by the first character of value.
    Variant WithElement(const Variant& container, const Variant& value) const;
};

// The object of a value that holds a handle: nullptr for Empty, Null and 0.
inline ScriptObject* ObjectOf(const Variant& value) {
    return value.toObject();
}

} // namespace mb
