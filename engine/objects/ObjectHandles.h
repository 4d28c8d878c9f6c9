#pragma once

#include <cstddef>
#include <cstdint>

namespace mb {

class ScriptObject;

// The process-wide table of object handles. A handle is a non-zero 31-bit
// number: a slot index and a generation that changes every time the slot is
// reused, so the handle of a freed object never finds the next object of its
// slot until the generation wraps (1023 reuses); even then the class checks
// of the member calls stand between a script and a wrong object.
//
// An object receives its handle when it first crosses into a script and keeps
// it until it is destroyed (~ScriptObject releases it). The table does not
// own the objects. Changes are made under a lock, so objects may be
// destroyed on any thread; resolving a handle reads without it.
class ObjectHandles {
public:
    // The object's handle, created on first use; 0 for nullptr.
    static std::uint32_t handleOf(ScriptObject* object);
    // The live object of a handle, or nullptr for 0, a stale or a forged handle.
    static ScriptObject* resolve(std::uint32_t handle);
    // The handle goes stale (~ScriptObject, or an object that leaves the
    // scripts' reach before it is destroyed); the object never crosses into a
    // script again, a later handleOf gives 0.
    static void release(ScriptObject* object);
    // Two-step construction: `constructed` takes over the handle of the raw
    // instance `raw`, which is then destroyed. Returns the handle.
    static std::uint32_t adopt(ScriptObject* raw, ScriptObject* constructed);
    // Number of live handles (tests, diagnostics).
    static std::size_t liveCount();
};

} // namespace mb
