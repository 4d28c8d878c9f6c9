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
    // The argument where the caller holds it, to be read without a copy
    // until the function returns; nullptr when only get gives it.
    virtual const Variant* peek(int) const { return nullptr; }
    // The argument where the caller holds it, else its copy kept in `copy`.
    const Variant& view(int index, Variant& copy) const {
        if (static_cast<unsigned>(index) < static_cast<unsigned>(heldCount_)) [[likely]]
            return fixed_[index] != nullptr ? *fixed_[index] : values_[index];
        if (const Variant* held = peek(index))
            return *held;
        return copy = get(index);
    }
    // The argument for the body to keep: what the caller would only discard
    // after the call is handed over instead of copied. A body takes an
    // argument at most once, and never one of a var parameter.
    virtual Variant take(int index) { return get(index); }
    // Writes a var argument back into the caller's variable.
    virtual void set(int index, const Variant& value) = 0;
    // A var argument to change where it lies, written back after the call
    // like one set; nullptr where only get and set reach it. The caller's
    // variable may give its text or array up to it meanwhile, so that the
    // change costs what changes, not a copy of the whole: a body that
    // raises does so before it changes the argument.
    virtual Variant* varRef(int) { return nullptr; }

protected:
    // The first `count` arguments lie at hand for view: the i-th is
    // *fixed[i] where that is set, else values[i]. They must stay where they
    // are until the function returns, and peek must give the same places.
    void hold(const Variant* const* fixed, const Variant* values, int count) {
        fixed_ = fixed;
        values_ = values;
        heldCount_ = count;
    }

private:
    const Variant* const* fixed_ = nullptr;
    const Variant* values_ = nullptr;
    int heldCount_ = 0;
};

} // namespace mb
