/*
 * Holds the engine's process-wide state: the ordered list of registration modules and the global
 * script, which is created only when first asked for. The state moves from Fresh to Running to
 * Finalised and never back, so after finalizeScriptEngine the list stays empty and no global
 * script is made. initScriptEngine fills the list on first use, and ScriptRTTIModules and
 * ScriptGlobalUnit call it while still Fresh.
 */
#include "engine/modules/ScriptModules.h"

#include "engine/grammars/BuiltInGrammars.h"
#include "engine/modules/TfsSysFunctions.h"
#include "engine/modules/core/ClassesModule.h"
#include "engine/modules/data/DataSetsModule.h"
#include "engine/modules/ini/IniModule.h"
#include "engine/script/TfsScript.h"

namespace mb {

namespace {

enum class EngineState { Fresh, Running, Finalised };

EngineState gState = EngineState::Fresh;
ScriptModuleList gModules;
std::unique_ptr<TfsScript> gGlobal;
bool gGuiModulesAdded = false;
// Where the engine's data-set modules start (the end of the list, as long as
// there are none).
std::size_t gDataSetsAt = 0;

} // namespace

void initScriptEngine(GuiModulesHook guiModules) {
    if (gState == EngineState::Fresh) {
        gState = EngineState::Running;
        registerBuiltInGrammars();
        gModules.clear();
        gModules.push_back(ScriptModuleClass::of<TfsSysFunctions>(QStringLiteral("TfsSysFunctions")));
        gModules.push_back(ScriptModuleClass::of<ini_rtti::TFunctions>(QStringLiteral("TfsIniRTTI")));
        gModules.push_back(ScriptModuleClass::of<classes_rtti::TFunctions>(QStringLiteral("TfsClassesRTTI")));
        // Index of the data-set module, 3 here, where the GUI's before-group is inserted.
        gDataSetsAt = gModules.size();
        gModules.push_back(ScriptModuleClass::of<data_rtti::TFunctions>(QStringLiteral("TfsDBRTTI")));
    }
    // The GUI modules follow, once, as long as the global script has not
    // instantiated the list yet.
    if (gState == EngineState::Running && guiModules != nullptr && !gGuiModulesAdded && !gGlobal) {
        // This block runs on any call while Running, so a hook passed after the first call still
        // works, provided the global script does not exist yet.
        ScriptModuleList before, after;
        guiModules(before, GuiModuleGroup::BeforeDataSets);
        guiModules(after, GuiModuleGroup::AfterDataSets);
        // With [Sys, Ini, Classes, DB], before = [A, B] and after = [C], the list becomes [Sys,
        // Ini, Classes, A, B, DB, C].
        gModules.insert(gModules.begin() + static_cast<std::ptrdiff_t>(gDataSetsAt), before.begin(),
                        before.end());
        gModules.insert(gModules.end(), after.begin(), after.end());
        gGuiModulesAdded = true;
    }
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
    // Once Finalised, this returns the emptied list without initialising again.
    if (gState == EngineState::Fresh)
        initScriptEngine();
    return gModules;
}

TfsScript* ScriptGlobalUnit() {
    if (gState == EngineState::Fresh)
        initScriptEngine();
    if (gState == EngineState::Finalised)
        return nullptr;
    if (!gGlobal) {
        gGlobal = std::make_unique<TfsScript>();
        // AddRTTI runs only here, at creation; from then on initScriptEngine adds no GUI modules.
        gGlobal->AddRTTI();
    }
    return gGlobal.get();
}

} // namespace mb
