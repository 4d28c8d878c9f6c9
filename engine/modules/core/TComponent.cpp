#include "engine/modules/core/TComponent.h"

#include "engine/values/ScriptError.h"

#include <algorithm>

namespace mb {

TComponent::~TComponent() {
    DestroyComponents();
    SetOwner(nullptr);
}

void TComponent::DestroyComponents() {
    // Components destroyed one by one never see a half-emptied list.
    std::vector<TComponent*> owned = std::move(components_);
    components_.clear();
    for (TComponent* c : owned) {
        c->owner_ = nullptr;
        c->destroyWithOwner();
    }
}

void TComponent::SetOwner(TComponent* owner) {
    if (owner == owner_)
        return;
    for (TComponent* o = owner; o != nullptr; o = o->owner_)
        if (o == this)
            throw ScriptError(QStringLiteral("EComponentError"),
                              QStringLiteral("A component cannot own itself or its owner"));
    if (owner_ != nullptr) {
        // A component is in its owner's list once; owners mostly lose their
        // components in the order they got them.
        auto& list = owner_->components_;
        if (auto at = std::find(list.begin(), list.end(), this); at != list.end())
            list.erase(at);
    }
    owner_ = owner;
    if (owner_ != nullptr)
        owner_->components_.push_back(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return components_[static_cast<std::size_t>(index)];
}

std::vector<ScriptObject*> TComponent::ownedComponents() const {
    return {components_.begin(), components_.end()};
}

} // namespace mb
