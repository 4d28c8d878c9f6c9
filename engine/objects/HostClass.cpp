/*
 * Keeps a process-wide map from C++ type to the HostClass described for it. Typed constructors
 * fill the map and their destructors empty it, under a mutex, so forType can find the description
 * of an object's dynamic type. Each class links to its parent, and root(), named TObject, ends
 * every chain. Lookups of published properties and events walk from a class up that chain,
 * comparing names case-insensitively, so a descendant's entry of the same name wins.
 */
#include "engine/objects/HostClass.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace mb {

namespace {

struct TypeRegistry {
    std::mutex mutex;
    std::unordered_map<std::type_index, const HostClass*> classes;
};

TypeRegistry& registry() {
    static TypeRegistry* r = new TypeRegistry; // outlives every static HostClass
    return *r;
}

} // namespace

HostClass::HostClass(QString name, const HostClass* parent, const Setup& setup)
    : name_(std::move(name)),
      parent_(parent != nullptr || name_ == QLatin1StringView("TObject") ? parent : &root()) {
    if (setup)
        setup(*this);
}

HostClass::HostClass(QString name, const HostClass* parent, const std::type_info& type, Factory factory)
    : name_(std::move(name)), parent_(parent), type_(&type), factory_(std::move(factory)) {
    // Only ScriptObject's own description may lack a parent; any other typed class without one
    // gets root.
    if (parent_ == nullptr && type != typeid(ScriptObject))
        parent_ = &root();
    TypeRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    // A later description of the same type replaces the earlier entry.
    r.classes[std::type_index(type)] = this;
}

HostClass::~HostClass() {
    if (type_ == nullptr)
        return;
    TypeRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(std::type_index(*type_));
    // Erases only while the entry still points here, so destroying a replaced description leaves
    // its successor registered.
    if (it != r.classes.end() && it->second == this)
        r.classes.erase(it);
}

const HostClass& HostClass::root() {
    static HostClass cls(std::in_place_type<ScriptObject>, QStringLiteral("TObject"), nullptr);
    return cls;
}

const HostClass* HostClass::forType(const std::type_info& type) {
    // ScriptObject maps straight to root without taking the lock.
    if (type == typeid(ScriptObject))
        return &root();
    TypeRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(std::type_index(type));
    return it != r.classes.end() ? it->second : nullptr;
}

HostClass& HostClass::publishRaw(PublishedProperty property) {
    published_.push_back(std::move(property));
    return *this;
}

const PublishedProperty* HostClass::findPublished(const QString& name) const {
    // Searches this class first, then each ancestor in turn, so the nearest declaration of a name
    // is the one found.
    for (const HostClass* c = this; c != nullptr; c = c->parent_)
        for (const PublishedProperty& p : c->published_)
            if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                return &p;
    return nullptr;
}

std::vector<const PublishedProperty*> HostClass::allPublished() const {
    std::vector<const PublishedProperty*> all;
    for (const HostClass* c = this; c != nullptr; c = c->parent_)
        for (const PublishedProperty& p : c->published_)
            if (findPublished(p.name) == &p) // a descendant's property of the same name hides it
                all.push_back(&p);
    // Own and inherited properties end up mixed in one case-insensitive name order.
    std::stable_sort(all.begin(), all.end(), [](const PublishedProperty* a, const PublishedProperty* b) {
        return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
    });
    return all;
}

HostClass& HostClass::publishEvent(QString name, std::function<void(ScriptObject&, TfsCustomEvent*)> set) {
    events_.push_back(EventProperty{std::move(name), std::move(set)});
    return *this;
}

const EventProperty* HostClass::findEvent(const QString& name) const {
    for (const HostClass* c = this; c != nullptr; c = c->parent_)
        for (const EventProperty& e : c->events_)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return &e;
    return nullptr;
}

} // namespace mb
