#pragma once

#include "engine/objects/ScriptObject.h"
#include "engine/values/ScriptError.h"

namespace mb {

// An object a script passed, as the C++ class T: nullptr for nil; an object
// of another class raises "Invalid class typecast".
template <class T> T* objectAs(ScriptObject* o) {
    if (o == nullptr)
        return nullptr;
    T* t = dynamic_cast<T*>(o);
    if (t == nullptr)
        raiseError(ErrorKind::InvalidCast);
    return t;
}

} // namespace mb
