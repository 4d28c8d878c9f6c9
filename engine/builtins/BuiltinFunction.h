#pragma once

#include "engine/builtins/BuiltinArgs.h"

#include <QString>

#include <cstdint>
#include <span>

namespace mb {

// The categories of the built-in functions, in registration order.
enum class BuiltinCategory : std::uint8_t { Conv, Format, Date, Str, Math, Other };

using BuiltinImpl = Variant (*)(BuiltinArgs& args);

// One built-in function: its exact declaration text, the upper-case name its
// dispatcher receives, and its body.
struct BuiltinFunction {
    const char* declaration;
    const char* name;
    BuiltinImpl call;
    // Registered under its own category but answered by the dispatcher of
    // another (VarToStr is listed with the conversions, answered with "other").
    bool answeredByOther = false;
};

// The rows of each category, in registration order (one source file each).
std::span<const BuiltinFunction> convFunctions();
std::span<const BuiltinFunction> formatFunctions();
std::span<const BuiltinFunction> dateFunctions();
std::span<const BuiltinFunction> stringFunctions();
std::span<const BuiltinFunction> mathFunctions();
std::span<const BuiltinFunction> otherFunctions();

} // namespace mb
