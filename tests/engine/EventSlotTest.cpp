// An event slot and its bridge: either may go first, and neither reaches the
// other afterwards.
#include "engine/events/TfsEventBridges.h"
#include "engine/events/TfsEventSlot.h"
#include "engine/objects/ScriptObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace mb;

TEST(EventSlots, SlotAndBridgeForgetEachOther) {
    ScriptObject object;
    // The bridge goes first: the slot is empty.
    auto slot = std::make_unique<TfsEventSlot>();
    auto bridge = std::make_unique<TfsNotifyEvent>(&object, nullptr);
    slot->Set(bridge.get());
    EXPECT_EQ(slot->Bridge(), bridge.get());
    bridge.reset();
    EXPECT_EQ(slot->Bridge(), nullptr);

    // The slot (its object) goes first: the bridge no longer names the object.
    bridge = std::make_unique<TfsNotifyEvent>(&object, nullptr);
    slot->Set(bridge.get());
    slot.reset();
    EXPECT_EQ(bridge->Instance(), nullptr);
    bridge.reset(); // touches no slot

    // A bridge moved to another slot leaves the first one.
    TfsEventSlot a, b;
    TfsNotifyEvent moved(&object, nullptr);
    a.Set(&moved);
    b.Set(&moved);
    EXPECT_EQ(a.Bridge(), nullptr);
    EXPECT_EQ(b.Bridge(), &moved);
    // The end of a run empties every slot.
    TfsEventSlot::DisconnectAll();
    EXPECT_EQ(b.Bridge(), nullptr);
}

} // namespace
