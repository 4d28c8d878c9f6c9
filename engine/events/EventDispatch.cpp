/*
 * Guards one call of a script handler for an event that the toolkit raised.
 */
#include "engine/events/EventDispatch.h"

#include "engine/classes/TfsCustomEvent.h"
#include "engine/events/TfsEventArgs.h"
#include "engine/events/TfsEventSlot.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/modules/core/TFmxObject.h"
#include "engine/runtime/PendingError.h"

namespace mb {

namespace {

// The handler belongs to a run that is under way and not being stopped.
bool runAlive(const TfsCustomEvent& bridge) {
    TfsProcVariable* handler = bridge.Handler();
    // A handler without a program counts as not running.
    if (handler == nullptr || handler->Prog() == nullptr)
        return false;
    TfsScript* main = handler->Prog()->FindMainProg();
    return main != nullptr && main->IsRunning() && !main->FTerminated;
}

} // namespace

bool fireEvent(TfsEventSlot& slot, TfsEventArgs& args) {
    TfsCustomEvent* bridge = slot.Bridge();
    if (bridge == nullptr || bridge->Instance() == nullptr || scriptErrorPending() || !runAlive(*bridge))
        return false;
    // Busy is scoped, so the sender stays busy until fireEvent returns, also after a caught error.
    TFmxObject::Busy busy(dynamic_cast<TFmxObject*>(args.Sender), TFmxObject::Busy::Event);
    try {
        bridge->Fire(args);
    } catch (...) {
        // The error is stored, not rethrown, so the result is still true. While it stays pending,
        // later calls refuse to fire.
        keepPendingScriptError(std::current_exception());
    }
    return true;
}

} // namespace mb
