#pragma once

#include "engine/builtins/BuiltinArgs.h"
#include "engine/classes/TfsHelpers.h"

namespace mb {

// The calling method helper seen as built-in arguments: argument i is the
// helper's parameter i (the value being assigned comes after the last one).
class MethodHelperArgs final : public BuiltinArgs {
public:
    explicit MethodHelperArgs(TfsMethodHelper& caller) : caller_(caller) {}
    Variant get(int index) const override { return caller_.GetVParam(index); }
    void set(int index, const Variant& value) override { caller_.SetVParam(index, value); }

private:
    TfsMethodHelper& caller_;
};

} // namespace mb
