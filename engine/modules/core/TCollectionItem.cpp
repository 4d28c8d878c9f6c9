/*
 * An item leaves its collection when destroyed, and finds its own index by a linear search of that
 * collection.
 */
#include "engine/modules/core/TCollectionItem.h"

#include "engine/modules/core/TCollection.h"

namespace mb {

TCollectionItem::~TCollectionItem() {
    if (collection_ != nullptr)
        collection_->release(this);
}

int TCollectionItem::Index() const {
    return collection_ != nullptr ? collection_->IndexOf(this) : -1;
}

} // namespace mb
