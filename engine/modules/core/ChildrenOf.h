#pragma once

#include "engine/modules/core/TFmxObject.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace mb {

// The children of one class, in their order, worked out again only after the
// children changed: reading the n-th of many in a loop costs the same
// however many there are. A parent that tells it of a child that came last or
// went (appended, removed) keeps it without going through the others, so
// that freeing or adding one of many between two reads costs the same too.
template <class T> class ChildrenOf {
public:
    const std::vector<T*>& of(const TFmxObject& parent) const {
        if (!valid_ || version_ != parent.childrenVersion()) {
            items_.clear();
            for (TFmxObject* c : parent.Children())
                if (auto* t = dynamic_cast<T*>(c))
                    items_.push_back(t);
            version_ = parent.childrenVersion();
            valid_ = true;
        }
        return items_;
    }

    void appended(const TFmxObject& parent, TFmxObject& child) const {
        if (!followsOneChange(parent))
            return;
        if (auto* t = dynamic_cast<T*>(&child))
            items_.push_back(t);
        version_ = parent.childrenVersion();
    }
    // The child may be on its way out, its own class gone: it is found by
    // its address.
    void removed(const TFmxObject& parent, const TFmxObject& child) const {
        if (!followsOneChange(parent))
            return;
        const auto it = std::find_if(items_.rbegin(), items_.rend(),
                                     [&](const T* t) { return static_cast<const TFmxObject*>(t) == &child; });
        if (it != items_.rend())
            items_.erase(std::next(it).base());
        version_ = parent.childrenVersion();
    }

private:
    // The list was right just before the change the parent tells of.
    bool followsOneChange(const TFmxObject& parent) const {
        return valid_ && version_ + 1 == parent.childrenVersion();
    }

    mutable std::vector<T*> items_;
    mutable std::uint64_t version_ = 0;
    mutable bool valid_ = false;
};

} // namespace mb
