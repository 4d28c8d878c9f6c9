#pragma once

// The menus class module: menu items, the main menu of a form, a menu bar
// control and pop-up menus.

#include "engine/modules/TfsRTTIModule.h"

namespace mb {

class HostClass;

const HostClass& menuItemClass();  // TMenuItem
const HostClass& mainMenuClass();  // TMainMenu
const HostClass& menuBarClass();   // TMenuBar
const HostClass& popupMenuClass(); // TPopupMenu

namespace menus_rtti {

class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript* AScript);
};

} // namespace menus_rtti

} // namespace mb
