#pragma once

#include "engine/parser/CompileContext.h"

namespace mb {

class TfsScript;

// The front end's view of a script: its settings and unit events go in, the
// error fields come back after the walk.
CompileContext compileContextOf(TfsScript& script);
void storeCompileErrors(const CompileContext& context, TfsScript& script);

} // namespace mb
