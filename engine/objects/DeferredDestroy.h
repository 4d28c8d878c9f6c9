#pragma once

namespace mb {

// For an object that script code may free from inside one of the object's
// own operations: a handler that the operation runs frees it, or its owner.
// The operation holds an InUse for its whole length. A free meanwhile only
// lets go of everything a script can reach (handles, events, links, owner)
// and the object is destroyed when the last InUse ends, so the operation
// never works on freed memory; after a handler it asks freed() and stops.
class DeferredDestroy {
public:
    class InUse {
    public:
        explicit InUse(DeferredDestroy& object) : object_(object) { ++object_.uses_; }
        ~InUse() {
            if (--object_.uses_ != 0)
                return;
            if (object_.freed_) {
                // The destructor may use the object once more.
                object_.freed_ = false;
                object_.destroyNow();
            } else {
                object_.unused();
            }
        }
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        DeferredDestroy& object_;
    };

    // Freed while in use: gone for scripts, destroyed when the use ends.
    bool freed() const { return freed_; }
    bool inUse() const { return uses_ > 0; }

protected:
    DeferredDestroy() = default;
    virtual ~DeferredDestroy() = default;
    DeferredDestroy(const DeferredDestroy&) = delete;
    DeferredDestroy& operator=(const DeferredDestroy&) = delete;

    // Destroys the object now or, while it is in use, when the use ends.
    void destroyWhenUnused() {
        if (uses_ == 0) {
            destroyNow();
            return;
        }
        if (freed_)
            return;
        freed_ = true;
        letGo();
    }
    // Takes the object out of every script's reach.
    virtual void letGo() = 0;
    virtual void destroyNow() = 0;
    // The last use ended and the object stays.
    virtual void unused() noexcept {}

private:
    int uses_ = 0;
    bool freed_ = false;
};

} // namespace mb
