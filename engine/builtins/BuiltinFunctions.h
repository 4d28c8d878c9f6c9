#pragma once

// The built-in functions that every script sees: 67 functions in six
// categories, each category answered by one dispatcher that picks the body by
// the upper-case function name.

#include "engine/builtins/BuiltinFunction.h"

#include <vector>

namespace mb {

struct BuiltinCategoryInfo {
    BuiltinCategory id;
    QString name; // "ctConv", "ctFormat", ...
    std::span<const BuiltinFunction> functions;
};

// The six categories in registration order.
const std::vector<BuiltinCategoryInfo>& builtinCategories();

// The dispatcher of a category: runs the function of that name (upper case)
// that the category answers; the integer 0 for a name without a branch.
Variant dispatchBuiltin(BuiltinCategory category, const QString& upperName, BuiltinArgs& args);

} // namespace mb
