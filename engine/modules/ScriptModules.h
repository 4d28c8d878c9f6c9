#pragma once

// The engine's process-wide state: the module list and the global script.
//
// initScriptEngine() fills the module list in the fixed order: built-in
// functions, ini files, core classes, then (through the hook) the modules of
// engine/gui that MallowbrineEx links: menus, dialogs, graphics, forms,
// extended controls; then the engine's data sets; then data controls (gui
// again). There is no static self-registration: a new module is one line in
// initScriptEngine (or in the GUI hook), in its place in that order. The
// global script instantiates every module once, in list order, at its first
// request.

#include "engine/modules/TfsRTTIModule.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace mb {

class TfsScript;

// A module class: its name and how to create an instance for a script.
struct ScriptModuleClass {
    QString name;
    std::function<std::unique_ptr<TfsRTTIModule>(TfsScript*)> create;

    template <class M> static ScriptModuleClass of(const QString& name) {
        return {name, [](TfsScript* s) { return std::unique_ptr<TfsRTTIModule>(new M(s)); }};
    }
};

using ScriptModuleList = std::vector<ScriptModuleClass>;
// The hook of engine/gui appends its modules in two groups: those that come
// before the engine's data sets (menus, dialogs, graphics, forms, extended
// controls) and those after them (data controls).
enum class GuiModuleGroup { BeforeDataSets, AfterDataSets };
using GuiModulesHook = void (*)(ScriptModuleList& modules, GuiModuleGroup group);

// Initialises the engine once: the module list (built-in modules, then those
// the hook appends) and the language registry's grammars. Later calls do
// nothing. ScriptGlobalUnit() calls it without a hook when nobody did before.
void initScriptEngine(GuiModulesHook guiModules = nullptr);
// Frees the global script and empties the module list; afterwards
// ScriptGlobalUnit() yields nullptr and creates nothing.
void finalizeScriptEngine();
bool scriptEngineInitialised();

ScriptModuleList& ScriptRTTIModules();
// The global script: created at the first request with AddRTTI.
TfsScript* ScriptGlobalUnit();

} // namespace mb
