#include "engine/objects/ObjectHandles.h"

#include "engine/objects/ScriptObject.h"
#include "engine/values/ScriptError.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace mb {

namespace {

constexpr unsigned kIndexBits = 21;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kMaxGeneration = (1u << (31 - kIndexBits)) - 1;
// What an object keeps in place of a handle once it is gone for scripts: no
// handle has bit 31.
constexpr std::uint32_t kGone = 1u << 31;

// A slot holds its object and its generation in one word, so that a reader
// sees the two of one moment without the lock: the object in the low 48 bits
// (a user-space address), the generation above them.
constexpr unsigned kGenerationShift = 48;
constexpr std::uint64_t kObjectMask = (std::uint64_t(1) << kGenerationShift) - 1;

struct Slot {
    std::atomic<std::uint64_t> word{std::uint64_t(1) << kGenerationShift};
    // The same object as a plain pointer, written by the lock's holders only:
    // the objects a script never frees stay reachable to leak checkers until
    // the program ends, as they do to the script.
    ScriptObject* live = nullptr;

    ScriptObject* object() const {
        return reinterpret_cast<ScriptObject*>(word.load(std::memory_order_acquire) & kObjectMask);
    }
    std::uint32_t generation() const {
        return static_cast<std::uint32_t>(word.load(std::memory_order_acquire) >> kGenerationShift);
    }
    void set(ScriptObject* object, std::uint32_t generation) {
        live = object;
        word.store((std::uint64_t(generation) << kGenerationShift) | reinterpret_cast<std::uintptr_t>(object),
                   std::memory_order_release);
    }
};

// Slots live in chunks that never move, so that resolve reads them without
// the lock; the lock orders the writers (handleOf, release, adopt).
constexpr unsigned kChunkBits = 12;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
constexpr std::uint32_t kChunks = (kIndexMask + 1) >> kChunkBits;

struct Table {
    std::mutex mutex;
    std::atomic<Slot*> chunks[kChunks] = {};
    std::atomic<std::uint32_t> size{1};  // slot 0 is never used: handle 0 means no object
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

Slot& slotAt(Table& t, std::uint32_t index) {
    return t.chunks[index >> kChunkBits].load(std::memory_order_acquire)[index & (kChunkSize - 1)];
}

// The slot of a live handle, or nullptr.
Slot* slotOf(Table& t, std::uint32_t handle) {
    std::uint32_t index = handle & kIndexMask;
    std::uint32_t generation = handle >> kIndexBits;
    if (index == 0 || index >= t.size.load(std::memory_order_acquire))
        return nullptr;
    Slot& s = slotAt(t, index);
    const std::uint64_t word = s.word.load(std::memory_order_acquire);
    if ((word & kObjectMask) == 0 || (word >> kGenerationShift) != generation)
        return nullptr;
    return &s;
}

std::uint32_t nextGeneration(std::uint32_t generation) {
    return generation == kMaxGeneration ? 1 : generation + 1;
}

} // namespace

std::uint32_t ObjectHandles::handleOf(ScriptObject* object) {
    if (object == nullptr)
        return 0;
    // An object that has crossed before keeps its handle until it goes; one
    // that has gone for scripts (it is on its way out) crosses as nil.
    if (const std::uint32_t handle = object->handle_.load(std::memory_order_acquire); handle != 0)
        return handle == kGone ? 0 : handle;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (object->handle_ != 0)
        return object->handle_ == kGone ? 0 : object->handle_.load();
    std::uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.front();
        t.freeSlots.pop_front();
    } else {
        index = t.size.load(std::memory_order_relaxed);
        if (index > kIndexMask)
            raiseError(ErrorKind::TooManyObjects);
        if (t.chunks[index >> kChunkBits].load(std::memory_order_relaxed) == nullptr)
            t.chunks[index >> kChunkBits].store(new Slot[kChunkSize], std::memory_order_release);
        t.size.store(index + 1, std::memory_order_release);
    }
    Slot& s = slotAt(t, index);
    const std::uint32_t generation = s.generation();
    s.set(object, generation);
    ++t.live;
    const std::uint32_t handle = makeHandle(index, generation);
    object->handle_.store(handle, std::memory_order_release);
    return handle;
}

ScriptObject* ObjectHandles::resolve(std::uint32_t handle) {
    // Without the lock: a slot's word is read whole, once.
    Table& t = table();
    const std::uint32_t index = handle & kIndexMask;
    if (index == 0 || index >= t.size.load(std::memory_order_acquire))
        return nullptr;
    const std::uint64_t word = slotAt(t, index).word.load(std::memory_order_acquire);
    if ((word >> kGenerationShift) != (handle >> kIndexBits))
        return nullptr;
    return reinterpret_cast<ScriptObject*>(word & kObjectMask);
}

void ObjectHandles::release(ScriptObject* object) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Slot* s = slotOf(t, object->handle_);
    if (s != nullptr && s->object() == object) {
        s->set(nullptr, nextGeneration(s->generation()));
        t.freeSlots.push_back(object->handle_ & kIndexMask);
        --t.live;
    }
    object->handle_ = kGone;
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
            if (Slot* old = slotOf(t, constructed->handle_); old != nullptr && old->object() == constructed) {
                old->set(nullptr, nextGeneration(old->generation()));
                t.freeSlots.push_back(constructed->handle_ & kIndexMask);
                --t.live;
            }
            handle = raw->handle_;
            rawSlot->set(constructed, rawSlot->generation());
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
