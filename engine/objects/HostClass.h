#pragma once

// How a host class is described to the engine.
//
// A HostClass is the engine's view of one C++ class that scripts can see: its
// name, its ancestor (the class relation that `is`, class checks and
// ClassNamesCompatible use), how to make an instance (default construction of
// the C++ type, for two-step construction), its published properties with
// typed getters and setters, and its event properties. Every class descends
// from HostClass::root(), the class "TObject", which is the description of
// ScriptObject itself.
//
// Describe a class once, in a function-local static, and register it in a
// script with TfsScript::AddClass:
//
//   const HostClass& dirListClass() {
//       static HostClass cls(std::in_place_type<TDirList>, "TDirList", &collectionClass(),
//                            [](HostClass& c) {
//                                c.publish("Count", &TDirList::count);           // read-only
//                                c.publish("Name", &TDirList::name, &TDirList::setName);
//                                c.publish("Size", &TDirList::size_);           // a data member
//                            });
//       return cls;
//   }
//
// Property kinds follow the C++ types: int and smaller -> Integer, qint64 ->
// Int64, double/float -> Float, bool -> Boolean, QString -> String, QChar ->
// Char, Variant -> Variant; enumerations and sets are published with
// publishEnum (ordinal values), objects with publishObject.

#include "engine/objects/ScriptObject.h"
#include "engine/values/Variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace mb {

class TfsCustomEvent;

enum class PropertyKind { Integer, Int64, Float, Char, String, Boolean, Enum, Set, Class, Variant };

struct PublishedProperty {
    QString name;
    PropertyKind kind = PropertyKind::Integer;
    QString typeName;                       // enumeration or set name, class name; "Boolean" for Boolean
    const HostClass* objectClass = nullptr; // the class of a Class property
    // The value in its kind: Integer/Enum/Set int, Int64 qint64, Float double,
    // Char one-character text, String text, Boolean bool, Class a handle.
    std::function<Variant(ScriptObject&)> get;
    // Receives the value already converted to the kind; empty: read-only.
    std::function<void(ScriptObject&, const Variant&)> set;
};

struct EventProperty {
    QString name;
    // Installs the bridge as the object's handler; nullptr clears the handler.
    std::function<void(ScriptObject&, TfsCustomEvent*)> set;
};

class HostClass {
public:
    using Factory = std::function<std::unique_ptr<ScriptObject>()>;
    using Setup = std::function<void(HostClass&)>;

    // A class bound to the C++ type T: objects of dynamic type T report this
    // class, and a default-constructible T can be built by two-step construction.
    template <class T>
    HostClass(std::in_place_type_t<T>, QString name, const HostClass* parent, const Setup& setup = {})
        : HostClass(std::move(name), parent, typeid(T), defaultFactory<T>()) {
        static_assert(std::is_base_of_v<ScriptObject, T>, "host classes describe ScriptObject descendants");
        if (setup)
            setup(*this);
    }
    // A class without a C++ type of its own (a script-visible name only).
    HostClass(QString name, const HostClass* parent, const Setup& setup = {});
    ~HostClass();
    HostClass(const HostClass&) = delete;
    HostClass& operator=(const HostClass&) = delete;

    // "TObject": the description of ScriptObject, ancestor of every class.
    static const HostClass& root();
    // The class described for a C++ type, or nullptr.
    static const HostClass* forType(const std::type_info& type);

    const QString& name() const { return name_; }
    const HostClass* parent() const { return parent_; }
    // True when this class is `other` or descends from it.
    bool inheritsFrom(const HostClass* other) const {
        for (const HostClass* c = this; c != nullptr; c = c->parent_)
            if (c == other)
                return true;
        return false;
    }
    // True when the class can build an instance by default construction.
    bool canConstruct() const { return static_cast<bool>(factory_); }
    // A new, constructed instance of exactly this class (nullptr when it cannot).
    std::unique_ptr<ScriptObject> newInstance() const { return factory_ ? factory_() : nullptr; }
    void setFactory(Factory factory) { factory_ = std::move(factory); }

    // Published properties.
    HostClass& publishRaw(PublishedProperty property);
    // The property of that name (case-insensitive) in this class or its ancestors.
    const PublishedProperty* findPublished(const QString& name) const;
    // Every published property, inherited ones included, sorted by name.
    std::vector<const PublishedProperty*> allPublished() const;

    // Event properties.
    HostClass& publishEvent(QString name, std::function<void(ScriptObject&, TfsCustomEvent*)> set);
    const EventProperty* findEvent(const QString& name) const;

    // -- typed publishing ------------------------------------------------------
    template <class T, class V> HostClass& publish(const QString& name, V T::*member) {
        return publishTyped<T, V>(
            name, [member](T& o) { return o.*member; }, [member](T& o, V v) { o.*member = std::move(v); });
    }
    template <class T, class R> HostClass& publish(const QString& name, R (T::*getter)() const) {
        using V = std::decay_t<R>;
        return publishTyped<T, V>(
            name, [getter](T& o) { return (o.*getter)(); }, nullptr);
    }
    template <class T, class R, class A>
    HostClass& publish(const QString& name, R (T::*getter)() const, void (T::*setter)(A)) {
        using V = std::decay_t<R>;
        return publishTyped<T, V>(
            name, [getter](T& o) { return (o.*getter)(); },
            [setter](T& o, V v) { (o.*setter)(std::move(v)); });
    }
    // An enumeration or set property held as its ordinal (any integral or enum C++ type).
    template <class T, class E>
    HostClass& publishEnum(const QString& name, const QString& typeName, E T::*member, bool isSet = false) {
        PublishedProperty p;
        p.name = name;
        p.kind = isSet ? PropertyKind::Set : PropertyKind::Enum;
        p.typeName = typeName;
        p.get = [member](ScriptObject& o) -> Variant {
            T* t = dynamic_cast<T*>(&o);
            return t ? Variant(static_cast<int>(t->*member)) : Variant::null();
        };
        p.set = [member](ScriptObject& o, const Variant& v) {
            if (T* t = dynamic_cast<T*>(&o))
                t->*member = static_cast<E>(v.toInt32());
        };
        return publishRaw(std::move(p));
    }
    // An enumeration or set property served by a getter and a setter of its ordinal.
    template <class T>
    HostClass& publishEnum(const QString& name, const QString& typeName, int (T::*getter)() const,
                           void (T::*setter)(int), bool isSet = false) {
        PublishedProperty p;
        p.name = name;
        p.kind = isSet ? PropertyKind::Set : PropertyKind::Enum;
        p.typeName = typeName;
        p.get = [getter](ScriptObject& o) -> Variant {
            T* t = dynamic_cast<T*>(&o);
            return t ? Variant((t->*getter)()) : Variant::null();
        };
        p.set = [setter](ScriptObject& o, const Variant& v) {
            if (T* t = dynamic_cast<T*>(&o))
                (t->*setter)(v.toInt32());
        };
        return publishRaw(std::move(p));
    }
    // An object property: a pointer member of type U* (U a ScriptObject descendant).
    template <class T, class U>
    HostClass& publishObject(const QString& name, const HostClass& propertyClass, U* T::*member,
                             bool readOnly = false) {
        PublishedProperty p;
        p.name = name;
        p.kind = PropertyKind::Class;
        p.typeName = propertyClass.name();
        p.objectClass = &propertyClass;
        p.get = [member](ScriptObject& o) -> Variant {
            T* t = dynamic_cast<T*>(&o);
            return t ? Variant::fromObject(t->*member) : Variant::null();
        };
        if (!readOnly)
            p.set = [member](ScriptObject& o, const Variant& v) {
                if (T* t = dynamic_cast<T*>(&o))
                    t->*member = dynamic_cast<U*>(v.toObject());
            };
        return publishRaw(std::move(p));
    }

    // A read-only object property served by a getter that yields the
    // object (one the instance owns, such as a string list).
    template <class T, class U>
    HostClass& publishObject(const QString& name, const HostClass& propertyClass, U& (T::*getter)() const) {
        PublishedProperty p;
        p.name = name;
        p.kind = PropertyKind::Class;
        p.typeName = propertyClass.name();
        p.objectClass = &propertyClass;
        p.get = [getter](ScriptObject& o) -> Variant {
            T* t = dynamic_cast<T*>(&o);
            return t ? Variant::fromObject(&(t->*getter)()) : Variant::null();
        };
        return publishRaw(std::move(p));
    }

private:
    HostClass(QString name, const HostClass* parent, const std::type_info& type, Factory factory);

    template <class T> static Factory defaultFactory() {
        if constexpr (std::is_default_constructible_v<T>)
            return [] { return std::unique_ptr<ScriptObject>(new T()); };
        else
            return {};
    }

    template <class V> static constexpr PropertyKind kindOf() {
        if constexpr (std::is_same_v<V, bool>)
            return PropertyKind::Boolean;
        else if constexpr (std::is_same_v<V, QString>)
            return PropertyKind::String;
        else if constexpr (std::is_same_v<V, QChar>)
            return PropertyKind::Char;
        else if constexpr (std::is_same_v<V, Variant>)
            return PropertyKind::Variant;
        else if constexpr (std::is_floating_point_v<V>)
            return PropertyKind::Float;
        else if constexpr (std::is_integral_v<V> && sizeof(V) > 4)
            return PropertyKind::Int64;
        else {
            static_assert(std::is_integral_v<V>, "unsupported published property type");
            return PropertyKind::Integer;
        }
    }

    template <class V> static Variant toVariant(const V& v) {
        if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, QString> || std::is_same_v<V, Variant>)
            return Variant(v);
        else if constexpr (std::is_same_v<V, QChar>)
            return Variant(QString(v));
        else if constexpr (std::is_floating_point_v<V>)
            return Variant(static_cast<double>(v));
        else if constexpr (sizeof(V) > 4)
            return Variant(static_cast<long long>(v));
        else
            return Variant(static_cast<int>(v));
    }

    template <class V> static V fromVariant(const Variant& v) {
        if constexpr (std::is_same_v<V, bool>)
            return v.toBool();
        else if constexpr (std::is_same_v<V, QString>)
            return v.toString();
        else if constexpr (std::is_same_v<V, QChar>) {
            QString s = v.toString();
            return s.isEmpty() ? QChar() : s[0];
        } else if constexpr (std::is_same_v<V, Variant>)
            return v;
        else if constexpr (std::is_floating_point_v<V>)
            return static_cast<V>(v.toDouble());
        else if constexpr (sizeof(V) > 4)
            return static_cast<V>(v.toInt64());
        else
            return static_cast<V>(v.toInt32());
    }

    template <class T, class V, class G, class S>
    HostClass& publishTyped(const QString& name, G getter, S setter) {
        PublishedProperty p;
        p.name = name;
        p.kind = kindOf<V>();
        if (p.kind == PropertyKind::Boolean)
            p.typeName = QStringLiteral("Boolean");
        p.get = [getter](ScriptObject& o) -> Variant {
            T* t = dynamic_cast<T*>(&o);
            return t ? toVariant<V>(getter(*t)) : Variant::null();
        };
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
            p.set = [setter](ScriptObject& o, const Variant& v) {
                if (T* t = dynamic_cast<T*>(&o))
                    setter(*t, fromVariant<V>(v));
            };
        return publishRaw(std::move(p));
    }

    QString name_;
    const HostClass* parent_;
    const std::type_info* type_ = nullptr;
    Factory factory_;
    std::vector<PublishedProperty> published_;
    std::vector<EventProperty> events_;
};

} // namespace mb
