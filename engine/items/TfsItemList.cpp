#include "engine/items/TfsItemList.h"

#include <algorithm>

namespace mb {

void TfsItemList::Clear() {
    // First child first, as the children may refer to later ones.
    std::vector<std::unique_ptr<EngineObject>> items = std::move(FItems);
    FItems.clear();
    for (auto& item : items)
        item.reset();
}

std::unique_ptr<EngineObject> TfsItemList::Remove(EngineObject* item) {
    auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto& p) { return p.get() == item; });
    if (it == FItems.end())
        return nullptr;
    std::unique_ptr<EngineObject> owned = std::move(*it);
    FItems.erase(it);
    return owned;
}

} // namespace mb
