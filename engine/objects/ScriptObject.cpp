/*
 * Hands a ScriptObject's handle back to the table when the object is destroyed, and looks up its
 * class lazily by dynamic type. Every RawInstance stays in a locked process-wide set from creation
 * until deletion, so destroyAll can free those never constructed.
 */
#include "engine/objects/ScriptObject.h"

#include "engine/objects/HostClass.h"
#include "engine/objects/ObjectHandles.h"

#include <mutex>
#include <typeinfo>
#include <unordered_set>

namespace mb {

ScriptObject::~ScriptObject() {
    // Objects that never crossed into a script still have handle 0 and skip the table's lock.
    if (handle_ != 0)
        ObjectHandles::release(this);
}

const HostClass* ScriptObject::describedClass() const {
    // Caches the result in class_; a nullptr result makes hostClass look it up again on the next
    // call.
    class_ = HostClass::forType(typeid(*this));
    return class_;
}

ScriptObject* ScriptObject::findComponent(const QString& name) const {
    for (ScriptObject* c : ownedComponents())
        if (c != nullptr && c->componentName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

namespace {

struct RawList {
    std::mutex mutex;
    std::unordered_set<RawInstance*> items;
};

RawList& raws() {
    static RawList* r = new RawList;
    return *r;
}

} // namespace

RawInstance* RawInstance::create(const HostClass* cls) {
    auto* raw = new RawInstance(cls);
    RawList& r = raws();
    std::lock_guard lock(r.mutex);
    r.items.insert(raw);
    return raw;
}

RawInstance::~RawInstance() {
    RawList& r = raws();
    std::lock_guard lock(r.mutex);
    r.items.erase(this);
}

void RawInstance::destroy(RawInstance* raw) {
    delete raw;
}

void RawInstance::destroyAll() {
    std::unordered_set<RawInstance*> all;
    {
        RawList& r = raws();
        std::lock_guard lock(r.mutex);
        // Swapping the set out under the lock lets each destructor below take the lock again and
        // erase itself from the now-empty set without deadlock.
        all.swap(r.items);
    }
    for (RawInstance* raw : all)
        delete raw;
}

} // namespace mb
