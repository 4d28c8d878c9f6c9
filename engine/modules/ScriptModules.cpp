#include "engine/modules/ScriptModules.h"

#include "engine/modules/TfsSysFunctions.h"
#include "engine/script/TfsScript.h"

namespace mb {

namespace {

enum class EngineState { Fresh, Running, Finalised };

EngineState gState = EngineState::Fresh;
ScriptModuleList gModules;
std::unique_ptr<TfsScript> gGlobal;

} // namespace

void initScriptEngine(GuiModulesHook guiModules) {
    if (gState != EngineState::Fresh)
        return;
    gState = EngineState::Running;
    gModules.clear();
    gModules.push_back(ScriptModuleClass::of<TfsSysFunctions>(QStringLiteral("TfsSysFunctions")));
    // Ini files and core classes come here, in this order.
    if (guiModules != nullptr)
        guiModules(gModules);
}

void finalizeScriptEngine() {
    gGlobal.reset();
    gModules.clear();
    gState = EngineState::Finalised;
}

bool scriptEngineInitialised() {
    return gState == EngineState::Running;
}

ScriptModuleList& ScriptRTTIModules() {
    return gModules;
}

TfsScript* ScriptGlobalUnit() {
    if (gState == EngineState::Fresh)
        initScriptEngine();
    if (gState == EngineState::Finalised)
        return nullptr;
    if (!gGlobal) {
        gGlobal = std::make_unique<TfsScript>();
        gGlobal->AddRTTI();
    }
    return gGlobal.get();
}

} // namespace mb
