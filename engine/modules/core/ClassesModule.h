#pragma once

// The core class module: the basic classes of the class library (objects,
// persistent objects, collections, lists, string lists, streams, components,
// the geometry wrappers, the framework object base) and the engine's XML
// element and document, with their constants and enumerations.

#include "engine/builtins/BuiltinArgs.h"
#include "engine/modules/TfsRTTIModule.h"

#include <QString>

namespace mb {

class HostClass;
class ScriptObject;

namespace classes_rtti {

// Registers everything into the script it is given: the fm* and so*
// constants, TDuplicates and TPrinterOrientation, then each class with its
// members. One method dispatcher, one getter and one setter serve them all.
class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript* AScript);
};

// The module's dispatchers: the branch is chosen by the class a member was
// registered on (by identity) and the upper-case member name ("NAME.GET" and
// "NAME.SET" for indexed properties, the assigned value last); a class or
// name without a branch does nothing and gives 0.
Variant CallMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                   BuiltinArgs& args);
Variant GetProp(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName);
void SetProp(ScriptObject* Instance, const HostClass* ClassType, const QString& PropName,
             const Variant& Value);

} // namespace classes_rtti

} // namespace mb
