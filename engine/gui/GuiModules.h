#pragma once

// The hook through which MallowbrineEx plugs the class modules that need Qt
// Widgets into the engine's module list (initScriptEngine).

#include "engine/modules/ScriptModules.h"

namespace mb::gui {

// Menus and dialogs come before the engine's data sets; graphics, forms,
// extended controls (before) and data controls (after) take their places in
// this order when they come.
void registerGuiModules(ScriptModuleList& modules, GuiModuleGroup group);

} // namespace mb::gui
