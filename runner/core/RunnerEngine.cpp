#include "runner/core/RunnerEngine.h"

#include "engine/modules/ScriptModules.h"

namespace mb {

void initRunnerScriptEngine() {
    initScriptEngine();
}

} // namespace mb
