#pragma once

// How a class module describes a class's members: one row per constructor,
// method or property, in registration order, with the body its dispatcher
// runs. Bodies receive the object (a raw instance for a constructor called on
// a class) and the arguments in declaration order. ClassTable registers the
// rows and dispatches to them.

#include "engine/builtins/BuiltinArgs.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/objects/HostClass.h"
#include "engine/objects/ObjectCast.h"
#include "engine/objects/ScriptObject.h"
#include "engine/values/ScriptError.h"

#include <QString>

#include <memory>
#include <span>
#include <typeinfo>

namespace mb {

using MemberBody = Variant (*)(ScriptObject* self, BuiltinArgs& args);
using PropertyGet = Variant (*)(ScriptObject* self);
using PropertySet = void (*)(ScriptObject* self, const Variant& value);
// The bridge class of an event member (eventClass<TfsNotifyEvent> and the like).
using BridgeClass = TfsEventClass (*)();

struct ClassMember {
    enum Kind : std::uint8_t { Constructor, Method, Property, IndexProperty, DefaultProperty, Event };
    Kind kind;
    const char* text;   // the declaration; a property's name
    const char* params; // index types of an indexed property
    const char* type;   // a property's type
    MemberBody call;    // constructor, method, reading an indexed property
    MemberBody put;     // writing an indexed property (the value comes last); nullptr: read-only
    PropertyGet get;
    PropertySet set; // nullptr: read-only
    BridgeClass bridge = nullptr;
};

inline ClassMember ctor(const char* decl, MemberBody body) {
    return {ClassMember::Constructor, decl, nullptr, nullptr, body, nullptr, nullptr, nullptr};
}
inline ClassMember method(const char* decl, MemberBody body) {
    return {ClassMember::Method, decl, nullptr, nullptr, body, nullptr, nullptr, nullptr};
}
inline ClassMember property(const char* name, const char* type, PropertyGet get, PropertySet set = nullptr) {
    return {ClassMember::Property, name, nullptr, type, nullptr, nullptr, get, set};
}
inline ClassMember indexProperty(const char* name, const char* params, const char* type, MemberBody get,
                                 MemberBody put = nullptr) {
    return {ClassMember::IndexProperty, name, params, type, get, put, nullptr, nullptr};
}
inline ClassMember defaultProperty(const char* name, const char* params, const char* type, MemberBody get,
                                   MemberBody put = nullptr) {
    return {ClassMember::DefaultProperty, name, params, type, get, put, nullptr, nullptr};
}

// An event member: assigning a procedure binds it through the bridge class.
inline ClassMember event(const char* name, BridgeClass bridge) {
    return {ClassMember::Event, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, bridge};
}

// One class of the module: its description, its script-visible ancestor and
// its members.
struct ClassEntry {
    const HostClass& (*cls)();
    const char* ancestor;
    std::span<const ClassMember> members;
};

// ---- argument and object helpers for the bodies -------------------------

// The object as the class a member was registered on; anything else raises
// "Invalid class typecast".
template <class T> T& self(ScriptObject* o) {
    // An object of the very class of the last object that was a T is a T:
    // the cast is then made without the walk through the class hierarchy.
    thread_local const std::type_info* known = nullptr;
    if (o != nullptr && &typeid(*o) == known)
        return *static_cast<T*>(o);
    T* t = dynamic_cast<T*>(o);
    if (t == nullptr)
        raiseError(o == nullptr ? ErrorKind::NilObject : ErrorKind::InvalidCast);
    known = &typeid(*o);
    return *t;
}

inline QString argText(BuiltinArgs& a, int i) {
    return a.get(i).toString();
}
// A text argument the body keeps (see BuiltinArgs::take).
inline QString argTextKept(BuiltinArgs& a, int i) {
    return a.take(i).toString();
}
// A text argument where the caller holds it, when it is a text, else its
// conversion kept in `copy`; valid until the body returns.
inline const QString& argTextView(BuiltinArgs& a, int i, QString& copy) {
    const Variant* held = a.peek(i);
    if (held != nullptr && held->isString())
        return held->rawString();
    return copy = argText(a, i);
}
inline int argInt(BuiltinArgs& a, int i) {
    return a.get(i).toInt32();
}
// An object argument; nil gives nullptr, an object of another class raises.
template <class T = ScriptObject> T* argObject(BuiltinArgs& a, int i) {
    return objectAs<T>(a.get(i).toObject());
}
// An object argument that must be there.
template <class T> T& argRequired(BuiltinArgs& a, int i) {
    T* t = argObject<T>(a, i);
    if (t == nullptr)
        raiseError(ErrorKind::NilObject);
    return *t;
}
inline Variant objectValue(const ScriptObject* o) {
    return Variant::fromObject(const_cast<ScriptObject*>(o));
}
// A kept handle as a value: the plain 0 for nil.
inline Variant handleValue(std::uint32_t h) {
    return h == 0 ? Variant(0) : Variant::fromHandle(h);
}

// What a constructor returns: for a raw instance, a new object of the raw
// instance's class (which may descend from T) set up by init; a constructor
// called on an existing object returns that object.
template <class T, class Init> Variant construct(ScriptObject* self, Init init) {
    if (self != nullptr && !self->isRaw())
        return Variant::fromObject(self);
    const HostClass* cls = self != nullptr ? self->hostClass() : nullptr;
    std::unique_ptr<ScriptObject> made = cls != nullptr ? cls->newInstance() : nullptr;
    if (!made)
        raiseError(ErrorKind::NoConstructor, cls != nullptr ? cls->name() : QStringLiteral("?"));
    T* t = dynamic_cast<T*>(made.get());
    if (t == nullptr)
        raiseError(ErrorKind::InvalidCast);
    init(*t);
    return Variant::fromObject(made.release());
}

} // namespace mb
