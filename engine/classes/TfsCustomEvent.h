#pragma once

#include "engine/items/TfsItemList.h"
#include "engine/language/VarRecs.h"

namespace mb {

class ScriptObject;
class TfsProcVariable;

// Base of the event bridges between host objects and script procedures. A
// bridge is made when a script assigns a procedure to an event property; the
// script that made the assignment owns it. The bridge classes themselves come
// with the modules that publish events.
class TfsCustomEvent : public EngineObject {
public:
    TfsCustomEvent(ScriptObject* AObject, TfsProcVariable* AHandler)
        : FInstance(AObject), FHandler(AHandler) {}

    ScriptObject* Instance() const { return FInstance; }
    TfsProcVariable* Handler() const { return FHandler; }

    // The handler call: does nothing while the handler is executing (an event
    // the handler raises itself is not passed to it again); otherwise gives
    // the arguments to the handler's parameters in order and runs it. Returns
    // false when it did nothing.
    bool RunEventHandler(const TVarRecArray& args);
    // A parameter's value after the call (var arguments read back); a missing
    // parameter raises the list's index error.
    Variant HandlerParam(int index) const;

private:
    ScriptObject* FInstance;
    TfsProcVariable* FHandler;
};

} // namespace mb
