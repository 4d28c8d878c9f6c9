/*
 * Implements the list over a vector of object handles. Every item that is added, inserted or set
 * is first turned into a handle by ObjectHandles::handleOf, and IndexOf compares those handles.
 * Bad positions raise a ListIndex script error.
 */
#include "engine/modules/core/TList.h"

#include "engine/objects/ObjectHandles.h"
#include "engine/values/ScriptError.h"

#include <algorithm>

namespace mb {

void TList::check(int index) const {
    // The valid range is 0..Count-1. For example, with Count 3, index 3 raises.
    if (index < 0 || index >= Count())
        raiseError(ErrorKind::ListIndex, QString::number(index));
}

int TList::Add(ScriptObject* item) {
    items_.push_back(ObjectHandles::handleOf(item));
    return Count() - 1;
}

void TList::Delete(int index) {
    check(index);
    items_.erase(items_.begin() + index);
}

int TList::IndexOf(ScriptObject* item) const {
    // Only the first equal handle is found, so an object added twice keeps its later entries.
    const std::uint32_t h = ObjectHandles::handleOf(item);
    auto it = std::find(items_.begin(), items_.end(), h);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Insert(int index, ScriptObject* item) {
    // Unlike check, this accepts index == Count, which appends. With Count 3, index 3 puts the
    // item last.
    if (index < 0 || index > Count())
        raiseError(ErrorKind::ListIndex, QString::number(index));
    items_.insert(items_.begin() + index, ObjectHandles::handleOf(item));
}

int TList::Remove(ScriptObject* item) {
    const int index = IndexOf(item);
    // An absent item leaves the list unchanged, and -1 is returned.
    if (index >= 0)
        items_.erase(items_.begin() + index);
    return index;
}

std::uint32_t TList::Items(int index) const {
    check(index);
    return items_[static_cast<std::size_t>(index)];
}

void TList::SetItems(int index, ScriptObject* item) {
    check(index);
    items_[static_cast<std::size_t>(index)] = ObjectHandles::handleOf(item);
}

} // namespace mb
