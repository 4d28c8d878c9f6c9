/*
 * Appends the script class modules that need Qt Widgets to the engine's module list, in one of two
 * batches chosen by group. BeforeDataSets adds the menus, dialogs, graphics, forms and
 * extended-controls modules in that order; any other group adds the data-controls module.
 */
#include "engine/gui/GuiModules.h"

#include "engine/gui/datacontrols/DataControlsModule.h"
#include "engine/gui/dialogs/DialogsModule.h"
#include "engine/gui/extended/ExtCtrlsModule.h"
#include "engine/gui/forms/FormsModule.h"
#include "engine/gui/graphics/GraphicsModule.h"
#include "engine/gui/menus/MenusModule.h"

namespace mb::gui {

void registerGuiModules(ScriptModuleList& modules, GuiModuleGroup group) {
    if (group == GuiModuleGroup::BeforeDataSets) {
        modules.push_back(ScriptModuleClass::of<menus_rtti::TFunctions>(QStringLiteral("TfsMenusRTTI")));
        modules.push_back(ScriptModuleClass::of<dialogs_rtti::TFunctions>(QStringLiteral("TfsDialogsRTTI")));
        modules.push_back(ScriptModuleClass::of<graphics_rtti::TFunctions>(QStringLiteral("TfsGraphicsRTTI")));
        modules.push_back(ScriptModuleClass::of<forms_rtti::TFunctions>(QStringLiteral("TfsFormsRTTI")));
        modules.push_back(ScriptModuleClass::of<extctrls_rtti::TFunctions>(QStringLiteral("TfsExtCtrlsRTTI")));
    } else {
        // Every group other than BeforeDataSets lands here, so the data controls follow whatever
        // the caller placed before them.
        modules.push_back(ScriptModuleClass::of<dbctrls_rtti::TFunctions>(QStringLiteral("TfsDBCtrlsRTTI")));
    }
}

} // namespace mb::gui
