/*
 * Starts the script engine and passes it the GUI module registration function.
 */
#include "runner/core/RunnerEngine.h"

#include "engine/gui/GuiModules.h"
#include "engine/modules/ScriptModules.h"

namespace mb {

void initRunnerScriptEngine() {
    initScriptEngine(&gui::registerGuiModules);
}

} // namespace mb
