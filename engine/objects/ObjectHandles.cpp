#include "engine/objects/ObjectHandles.h"

#include "engine/objects/ScriptObject.h"
#include "engine/values/ScriptError.h"

#include <deque>
#include <mutex>
#include <vector>

namespace mb {

namespace {

constexpr unsigned kIndexBits = 21;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kMaxGeneration = (1u << (31 - kIndexBits)) - 1;

struct Slot {
    ScriptObject* object = nullptr;
    std::uint32_t generation = 1;
};

struct Table {
    std::mutex mutex;
    std::vector<Slot> entries{Slot{}};   // slot 0 is never used: handle 0 means no object
    std::deque<std::uint32_t> freeSlots; // reused oldest first, so generations turn slowly
    std::size_t live = 0;
};

Table& table() {
    static Table* t = new Table; // outlives every static ScriptObject
    return *t;
}

std::uint32_t makeHandle(std::uint32_t index, std::uint32_t generation) {
    return (generation << kIndexBits) | index;
}

Slot* slotOf(Table& t, std::uint32_t handle) {
    std::uint32_t index = handle & kIndexMask;
    std::uint32_t generation = handle >> kIndexBits;
    if (index == 0 || index >= t.entries.size())
        return nullptr;
    Slot& s = t.entries[index];
    if (s.object == nullptr || s.generation != generation)
        return nullptr;
    return &s;
}

} // namespace

std::uint32_t ObjectHandles::handleOf(ScriptObject* object) {
    if (object == nullptr)
        return 0;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (object->handle_ != 0)
        return object->handle_;
    std::uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.front();
        t.freeSlots.pop_front();
    } else {
        if (t.entries.size() > kIndexMask)
            raiseError(ErrorKind::TooManyObjects);
        index = static_cast<std::uint32_t>(t.entries.size());
        t.entries.push_back(Slot{});
    }
    Slot& s = t.entries[index];
    s.object = object;
    ++t.live;
    object->handle_ = makeHandle(index, s.generation);
    return object->handle_;
}

ScriptObject* ObjectHandles::resolve(std::uint32_t handle) {
    if (handle == 0)
        return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Slot* s = slotOf(t, handle);
    return s != nullptr ? s->object : nullptr;
}

void ObjectHandles::release(ScriptObject* object) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Slot* s = slotOf(t, object->handle_);
    if (s != nullptr && s->object == object) {
        s->object = nullptr;
        s->generation = s->generation == kMaxGeneration ? 1 : s->generation + 1;
        t.freeSlots.push_back(object->handle_ & kIndexMask);
        --t.live;
    }
    object->handle_ = 0;
}

std::uint32_t ObjectHandles::adopt(ScriptObject* raw, ScriptObject* constructed) {
    Table& t = table();
    std::uint32_t handle;
    {
        std::lock_guard lock(t.mutex);
        Slot* rawSlot = slotOf(t, raw->handle_);
        if (rawSlot == nullptr || raw == constructed) {
            handle = constructed->handle_;
        } else {
            // The handle the call-back's result was given goes stale: the script
            // only ever sees the raw instance's handle.
            if (Slot* old = slotOf(t, constructed->handle_); old != nullptr && old->object == constructed) {
                old->object = nullptr;
                old->generation = old->generation == kMaxGeneration ? 1 : old->generation + 1;
                t.freeSlots.push_back(constructed->handle_ & kIndexMask);
                --t.live;
            }
            handle = raw->handle_;
            rawSlot->object = constructed;
            constructed->handle_ = handle;
            raw->handle_ = 0;
        }
    }
    if (raw != constructed)
        delete raw;
    return handle;
}

std::size_t ObjectHandles::liveCount() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.live;
}

} // namespace mb
