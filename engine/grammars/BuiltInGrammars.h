#pragma once

namespace mb {

// Registers the grammars that come with the engine in the language registry.
// Part of the engine's initialisation; calling it again changes nothing.
void registerBuiltInGrammars();

} // namespace mb
