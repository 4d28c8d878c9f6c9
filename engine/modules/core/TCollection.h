#pragma once

#include "engine/modules/core/TCollectionItem.h"

#include <memory>
#include <vector>

namespace mb {

// A list that owns its items. Clearing or destroying the collection destroys
// the items (their handles go stale); an item destroyed on its own leaves
// the list.
class TCollection : public TPersistent {
public:
    TCollection() = default;
    ~TCollection() override;

    int Count() const { return static_cast<int>(items_.size()); }
    // The item at the index; raises "List index out of bounds" outside 0..Count-1.
    TCollectionItem* Items(int index) const;
    int IndexOf(const TCollectionItem* item) const;
    // Takes the item over as the last one (out of its former collection).
    TCollectionItem& AddItem(std::unique_ptr<TCollectionItem> item);
    void Delete(int index);
    void Clear();

protected:
    // After an item came or went.
    virtual void itemsChanged() {}

private:
    friend class TCollectionItem;
    // An item being destroyed leaves the list without being destroyed again.
    void release(TCollectionItem* item);

    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

} // namespace mb
