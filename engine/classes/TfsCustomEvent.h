#pragma once

#include "engine/items/TfsItemList.h"
#include "engine/language/VarRecs.h"

namespace mb {

class ScriptObject;
class TfsEventSlot;
class TfsProcVariable;
struct TfsEventArgs;

// Base of the event bridges between host objects and script procedures. A
// bridge is made when a script assigns a procedure to an event property; the
// script that made the assignment owns it. The object keeps it in the slot of
// that event (TfsEventSlot); freeing either side empties the link, so a
// bridge never calls a freed object and an object never calls a freed
// bridge. The bridge classes of the event kinds are in engine/events.
class TfsCustomEvent : public EngineObject {
public:
    TfsCustomEvent(ScriptObject* AObject, TfsProcVariable* AHandler)
        : FInstance(AObject), FHandler(AHandler) {}
    ~TfsCustomEvent() override;

    // The object whose event is bridged; nullptr once it was freed.
    ScriptObject* Instance() const { return FInstance; }
    TfsProcVariable* Handler() const { return FHandler; }

    // The event as the object raised it: the bridge hands the arguments of
    // its signature to the handler and writes back its var arguments. The
    // base passes the sender alone.
    virtual void Fire(TfsEventArgs& args);

    // The handler call: does nothing while the handler is executing (an event
    // the handler raises itself is not passed to it again); otherwise gives
    // the arguments to the handler's parameters in order and runs it. Returns
    // false when it did nothing.
    bool RunEventHandler(const TVarRecArray& args);
    // A parameter's value after the call (var arguments read back); a missing
    // parameter raises the list's index error.
    Variant HandlerParam(int index) const;

private:
    friend class TfsEventSlot;
    ScriptObject* FInstance;
    TfsProcVariable* FHandler;
    TfsEventSlot* FSlot = nullptr;
};

} // namespace mb
