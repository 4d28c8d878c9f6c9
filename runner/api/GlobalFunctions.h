#pragma once

#include "runner/api/HostMethod.h"

namespace mb {

class HostClass;
class ScriptObject;

namespace api {

// The 30 global functions of the script API in registration order, each
// with its declaration text and dispatch key.
const HostMethodTable<void>& globalFunctions();

// The dispatcher of the global functions (no object, no class).
Variant CallGlobalFunction(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                           Variant& Params);

} // namespace api
} // namespace mb
