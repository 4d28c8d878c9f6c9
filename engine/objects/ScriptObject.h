#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

namespace mb {

class HostClass;

// Base of every host object that scripts can see. Scripts hold objects as
// 32-bit handles (ObjectHandles); an object gets its handle the first time it
// crosses into a script and gives it back in its destructor, so a handle of a
// freed object is stale and raises a script error instead of reaching freed
// memory.
//
// The object's class (name, ancestor, published properties) is the HostClass
// described for its dynamic C++ type; objects whose type has no description of
// its own may be given one with setHostClass.
class ScriptObject {
public:
    ScriptObject() = default;
    virtual ~ScriptObject();
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;

    const HostClass* hostClass() const { return class_ != nullptr ? class_ : describedClass(); }
    void setHostClass(const HostClass* cls) { class_ = cls; }

    // A raw instance: allocated for a class whose constructor has not run yet.
    bool isRaw() const { return raw_; }

    // Objects that a script constructed, and those the library hands over to
    // it, belong to the script.
    bool scriptOwned() const { return scriptOwned_; }
    void setScriptOwned(bool owned) { scriptOwned_ = owned; }
    // Whether a script's Free may destroy the object: its own objects, and
    // objects whose destruction takes them out of their owner (a child
    // element, an owned component, a collection item). Anything else the
    // library owns is not freed behind its owner's back.
    virtual bool canBeFreedByScript() const { return scriptOwned_; }
    // A script's Free: destroys the object. An object whose own event is
    // under way waits until it has returned.
    virtual void destroyByScript() { delete this; }

    // The component protocol: a component has a name and may own components.
    // Used when a host registers a form or data module and for component members.
    virtual bool isComponent() const { return false; }
    virtual QString componentName() const { return {}; }
    virtual std::vector<ScriptObject*> ownedComponents() const { return {}; }
    virtual ScriptObject* findComponent(const QString& name) const;

protected:
    void markRaw() { raw_ = true; }

private:
    friend class ObjectHandles;
    // The class described for the object's type, found at its first use.
    const HostClass* describedClass() const;
    mutable const HostClass* class_ = nullptr;
    // Written under the handle table's lock; read without it once set.
    std::atomic<std::uint32_t> handle_{0};
    bool raw_ = false;
    bool scriptOwned_ = false;
};

// The storage a script gets from TX (a class used as a value, or the first
// step of TX.Create): it stands for an instance of its class whose
// construction has not run. It accepts nothing but a constructor; the
// constructor's call-back builds the real object, which then takes over the
// raw instance's handle.
class RawInstance final : public ScriptObject {
public:
    // A new raw instance, kept in a process-wide list until it is constructed
    // (ObjectHandles::adopt), destroyed, or swept by destroyAll.
    static RawInstance* create(const HostClass* cls);
    static void destroy(RawInstance* raw);
    // Frees every raw instance that was never constructed (the end of a run).
    static void destroyAll();
    ~RawInstance() override;

private:
    explicit RawInstance(const HostClass* cls) {
        setHostClass(cls);
        markRaw();
    }
};

} // namespace mb
