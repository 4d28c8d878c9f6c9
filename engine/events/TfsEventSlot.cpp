/*
 * Keeps the two-way link between an object's event slot and its bridge, with a set of all live
 * slots so that the end of a run can unlink every one.
 */
#include "engine/events/TfsEventSlot.h"

#include "engine/classes/TfsCustomEvent.h"
#include "engine/runtime/RunEnd.h"

#include <unordered_set>

namespace mb {

namespace {

std::unordered_set<TfsEventSlot*>& liveSlots() {
    static std::unordered_set<TfsEventSlot*> s;
    return s;
}

} // namespace

TfsEventSlot::TfsEventSlot() {
    // The run-end step is registered once, when the first slot is constructed.
    static const bool registered = [] {
        addRunEndStep(RunEndStep::DisconnectEvents, &TfsEventSlot::DisconnectAll);
        return true;
    }();
    (void)registered;
    liveSlots().insert(this);
}

TfsEventSlot::~TfsEventSlot() {
    if (bridge_ != nullptr) {
        // The object goes: the bridge outlives it and must not call it.
        bridge_->FSlot = nullptr;
        bridge_->FInstance = nullptr;
        bridge_ = nullptr;
    }
    liveSlots().erase(this);
}

void TfsEventSlot::Set(TfsCustomEvent* bridge) {
    if (bridge == bridge_)
        return;
    // The old bridge loses its back link to this slot.
    if (bridge_ != nullptr)
        bridge_->FSlot = nullptr;
    bridge_ = bridge;
    if (bridge != nullptr) {
        // A bridge already held by another slot is taken from it, so a bridge stands in at most
        // one slot.
        if (bridge->FSlot != nullptr)
            bridge->FSlot->bridge_ = nullptr;
        bridge->FSlot = this;
    }
}

void TfsEventSlot::DisconnectAll() {
    // Set changes only the links, never the set, so the loop can go on over it.
    for (TfsEventSlot* slot : liveSlots())
        slot->Set(nullptr);
}

} // namespace mb
