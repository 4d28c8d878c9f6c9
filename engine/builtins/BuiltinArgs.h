#pragma once

#include "engine/values/Variant.h"

namespace mb {

// The arguments of one built-in function call, counted from 0 in declaration
// order with defaults already filled in. The engine passes its calling method
// helper through an adapter; tests pass plain values.
class BuiltinArgs {
public:
    virtual ~BuiltinArgs() = default;
    virtual Variant get(int index) const = 0;
    // Writes a var argument back into the caller's variable.
    virtual void set(int index, const Variant& value) = 0;
};

} // namespace mb
