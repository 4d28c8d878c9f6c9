#pragma once

#include "engine/modules/core/TPersistent.h"

#include <QString>

#include <vector>

namespace mb {

// A component: a name, a free integer and an owner that destroys it with
// itself. A component destroyed on its own leaves its owner's list first;
// destroying an owner destroys its components (their handles go stale).
class TComponent : public TPersistent {
public:
    TComponent() = default;
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    // Moves the component to another owner's list (nullptr: none).
    void SetOwner(TComponent* owner);
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;

    QString Name;
    int Tag = 0;

    bool isComponent() const override { return true; }
    QString componentName() const override { return Name; }
    std::vector<ScriptObject*> ownedComponents() const override;
    bool canBeFreedByScript() const override { return scriptOwned() || owner_ != nullptr; }
    // The owner goes: the component goes with it, at once unless it must
    // wait for an operation of its own that is under way.
    virtual void destroyWithOwner() { delete this; }

protected:
    // Frees the owned components; a descendant that owns a Qt object calls
    // it before it destroys that object.
    void DestroyComponents();

private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_; // owned
};

} // namespace mb
