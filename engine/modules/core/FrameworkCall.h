#pragma once

#include "engine/modules/core/TFmxObject.h"
#include "engine/runtime/PendingError.h"

#include <type_traits>

namespace mb {

// A call of a script into the framework. The object (when it is a framework
// object) stays busy while the call runs, since the events the call causes
// may free it; afterwards the error of an event handler that the call let
// run is raised. The result must be taken before the object may go, so the
// body returns it.
template <class Body> auto frameworkCall(ScriptObject* object, Body&& body) -> decltype(body()) {
    using Result = decltype(body());
    if constexpr (std::is_void_v<Result>) {
        {
            TFmxObject::Busy busy(dynamic_cast<TFmxObject*>(object));
            body();
        }
        raisePendingScriptError();
    } else {
        Result result{};
        {
            TFmxObject::Busy busy(dynamic_cast<TFmxObject*>(object));
            result = body();
        }
        raisePendingScriptError();
        return result;
    }
}

} // namespace mb
