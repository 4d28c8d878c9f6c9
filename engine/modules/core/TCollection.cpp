/*
 * Keeps a vector of owning pointers to items, each item holding a pointer back to its collection;
 * every path that adds or removes an item sets or clears that pointer and then calls itemsChanged.
 * An item destroyed on its own comes back through release, which unlists it without a second
 * delete.
 */
#include "engine/modules/core/TCollection.h"

#include "engine/values/ScriptError.h"

#include <algorithm>

namespace mb {

TCollection::~TCollection() {
    Clear();
}

TCollectionItem* TCollection::Items(int index) const {
    // Any index outside 0..Count-1 raises, so Delete, which starts here, checks its index the same
    // way.
    if (index < 0 || index >= Count())
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return items_[static_cast<std::size_t>(index)].get();
}

int TCollection::IndexOf(const TCollectionItem* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

TCollectionItem& TCollection::AddItem(std::unique_ptr<TCollectionItem> item) {
    // An item still in another collection is released from it first, so that collection gives up
    // its pointer without deleting the item.
    if (item->collection_ != nullptr)
        item->collection_->release(item.get());
    item->collection_ = this;
    items_.push_back(std::move(item));
    // The reference is taken from the vector, since the move has emptied item.
    TCollectionItem& added = *items_.back();
    itemsChanged();
    return added;
}

void TCollection::Delete(int index) {
    TCollectionItem* item = Items(index);
    // The item is taken out of its slot before the erase, and its back pointer is cleared before
    // reset, so its destructor does not call release on this collection.
    std::unique_ptr<TCollectionItem> owned = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    item->collection_ = nullptr;
    owned.reset();
    itemsChanged();
}

void TCollection::Clear() {
    // Items destroyed one by one never see a half-cleared list.
    std::vector<std::unique_ptr<TCollectionItem>> items = std::move(items_);
    // The moved-from vector is cleared, so it is surely empty before any item is destroyed.
    items_.clear();
    for (auto& item : items)
        item->collection_ = nullptr;
    items.clear();
    itemsChanged();
}

void TCollection::release(TCollectionItem* item) {
    auto it = std::find_if(items_.begin(), items_.end(), [item](const auto& p) { return p.get() == item; });
    if (it != items_.end()) {
        // release gives up ownership without deleting, because the item is already being
        // destroyed.
        it->release();
        items_.erase(it);
    }
    item->collection_ = nullptr;
    itemsChanged();
}

} // namespace mb
