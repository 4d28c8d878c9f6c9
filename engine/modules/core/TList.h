#pragma once

#include "engine/objects/ScriptObject.h"

#include <cstdint>
#include <vector>

namespace mb {

// A list of object references that owns nothing. Entries are kept as
// handles: an entry whose object was freed reads as a stale reference that
// raises when used, never as freed memory.
class TList : public ScriptObject {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    int Add(ScriptObject* item);
    void Clear() { items_.clear(); }
    void Delete(int index);
    int IndexOf(ScriptObject* item) const;
    void Insert(int index, ScriptObject* item);
    int Remove(ScriptObject* item);
    // The entry as a handle (0 for nil); raises outside 0..Count-1.
    std::uint32_t Items(int index) const;
    void SetItems(int index, ScriptObject* item);

private:
    void check(int index) const;

    std::vector<std::uint32_t> items_;
};

} // namespace mb
