#pragma once

#include "engine/objects/ObjectCast.h"
#include "engine/objects/ScriptObject.h"
#include "engine/values/ScriptError.h"
#include "engine/values/Variant.h"

#include <QString>

#include <memory>

// Reading the arguments that the engine hands a dispatcher: one array of
// values in declaration order, defaults already filled in. Each is converted
// by its declared type; conversion errors raise as the engine's own do.
namespace mb::api {

inline QString argString(const Variant& args, int i) {
    return args.arrayElement(i).toString();
}
inline bool argBool(const Variant& args, int i) {
    return args.arrayElement(i).toBool();
}
inline int argInt(const Variant& args, int i) {
    return args.arrayElement(i).toInt32();
}
inline qint64 argInt64(const Variant& args, int i) {
    return args.arrayElement(i).toInt64();
}

// An object argument: nullptr for nil; an object of another class raises
// "Invalid class typecast".
template <class T> T* argObject(const Variant& args, int i) {
    return objectAs<T>(args.arrayElement(i).toObject());
}

// A constructor's result: a new object that the script owns from now on and
// frees with Free.
template <class T> Variant newScriptObject() {
    return Variant::fromObject(std::make_unique<T>().release());
}

} // namespace mb::api
