#pragma once

namespace mb {

class TfsScript;

// Registers the 67 built-in functions into a script, by category (ctConv,
// ctFormat, ctDate, ctString, ctMath, ctOther), each with its exact
// declaration text and its category's dispatcher.
void registerBuiltinFunctions(TfsScript* script);

} // namespace mb
