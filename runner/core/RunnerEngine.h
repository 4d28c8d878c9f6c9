#pragma once

namespace mb {

// Sets the script engine up the way MallowbrineEx uses it: the built-in
// modules and the class modules the program links, in their order. Every
// program that must see what MallowbrineEx registers (the program itself and
// the completion-list generator) starts the engine through here.
void initRunnerScriptEngine();

} // namespace mb
