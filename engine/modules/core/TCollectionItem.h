#pragma once

#include "engine/modules/core/TPersistent.h"

namespace mb {

class TCollection;

// An item of a collection. The collection owns it; destroying an item takes
// it out of its collection first.
class TCollectionItem : public TPersistent {
public:
    TCollectionItem() = default;
    ~TCollectionItem() override;

    TCollection* Collection() const { return collection_; }
    // The position in the collection, -1 outside one.
    int Index() const;

    bool canBeFreedByScript() const override { return scriptOwned() || collection_ != nullptr; }

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
};

} // namespace mb
