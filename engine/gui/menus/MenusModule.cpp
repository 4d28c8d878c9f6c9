/*
 * Registers the four menu classes with the script engine. Each class accessor builds its HostClass
 * once, on first call, and only the menu item publishes properties. The table pairs each class
 * with the script name of its parent class and with its script-callable methods. TFunctions sets
 * TControl::showPopupMenu so that a control's pop-up menu opens as a TPopupMenu, declares
 * TPopupAlignment, and registers the table with callMethod as its dispatcher.
 */
#include "engine/gui/menus/MenusModule.h"

#include "engine/gui/menus/TMainMenu.h"
#include "engine/gui/menus/TMenuBar.h"
#include "engine/gui/menus/TMenuItem.h"
#include "engine/gui/menus/TPopupMenu.h"
#include "engine/modules/ClassTable.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/modules/core/FrameworkCall.h"
#include "engine/script/TfsScript.h"

namespace mb {

const HostClass& menuItemClass() {
    // A function-local static, built on the first call; textControlClass is fetched first and
    // named as its parent.
    static const HostClass c(
        std::in_place_type<TMenuItem>, QStringLiteral("TMenuItem"), &textControlClass(), [](HostClass& h) {
            h.publish(QStringLiteral("Text"), &TMenuItem::Text, &TMenuItem::SetText);
            h.publish(QStringLiteral("IsChecked"), &TMenuItem::IsChecked, &TMenuItem::SetIsChecked);
            // AutoCheck and GroupIndex are plain fields, so they are published through the data
            // member pointer alone, with no setter.
            h.publish(QStringLiteral("AutoCheck"), &TMenuItem::AutoCheck);
            h.publish(QStringLiteral("RadioItem"), &TMenuItem::RadioItem, &TMenuItem::SetRadioItem);
            h.publish(QStringLiteral("GroupIndex"), &TMenuItem::GroupIndex);
            h.publish(QStringLiteral("ShortCut"), &TMenuItem::ShortCut, &TMenuItem::SetShortCut);
            h.publish(QStringLiteral("Enabled"), &TMenuItem::Enabled, &TMenuItem::SetEnabled);
            h.publish(QStringLiteral("Visible"), &TMenuItem::Visible, &TMenuItem::SetVisible);
        });
    return c;
}

const HostClass& mainMenuClass() {
    static const HostClass c(std::in_place_type<TMainMenu>, QStringLiteral("TMainMenu"), &fmxObjectClass());
    return c;
}

const HostClass& menuBarClass() {
    static const HostClass c(std::in_place_type<TMenuBar>, QStringLiteral("TMenuBar"), &styledControlClass());
    return c;
}

const HostClass& popupMenuClass() {
    static const HostClass c(std::in_place_type<TPopupMenu>, QStringLiteral("TPopupMenu"), &fmxObjectClass());
    return c;
}

namespace menus_rtti {

namespace {

const ClassMember kMenuItem[] = {
    method("procedure Popup",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TMenuItem>(o).Popup();
               return Variant(0);
           }),
    method("procedure NeedPopup",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TMenuItem>(o).Popup();
               return Variant(0);
           }),
    method("function HavePopup: Boolean",
           [](ScriptObject* o, BuiltinArgs&) { return Variant(self<TMenuItem>(o).HavePopup()); }),
};

const ClassMember kMenuBar[] = {
    // Registered; a menu bar needs no loop of its own.
    method("procedure StartMenuLoop",
           [](ScriptObject* o, BuiltinArgs&) {
               // Returns 0 without acting on the menu bar.
               self<TMenuBar>(o);
               return Variant(0);
           }),
};

const ClassMember kPopupMenu[] = {
    method("procedure Popup(X, Y: Single)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The script's Single arguments are read as doubles and narrowed to float;
               // TPopupMenu::Popup then rounds them to whole pixels.
               self<TPopupMenu>(o).Popup(static_cast<float>(a.get(0).toDouble()),
                                         static_cast<float>(a.get(1).toDouble()));
               return Variant(0);
           }),
};

const ClassTable& table() {
    // Each row holds the class accessor, the script name of its parent class and its methods;
    // TMainMenu brings no methods of its own.
    static const ClassTable t({
        {&menuItemClass, "TTextControl", kMenuItem},
        {&mainMenuClass, "TFmxObject", {}},
        {&menuBarClass, "TStyledControl", kMenuBar},
        {&popupMenuClass, "TFmxObject", kPopupMenu},
    });
    return t;
}

Variant callMethod(ScriptObject* o, const HostClass* c, const QString& name, BuiltinArgs& a) {
    // Every script method call goes through frameworkCall, which runs the table lookup and call.
    return frameworkCall(o, [&] { return table().call(o, c, name, a); });
}

} // namespace

TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    // A control's PopupMenu opens where the user right-clicked.
    TControl::showPopupMenu = [](FmxQtObject& menu, QPoint at) {
        if (auto* popup = dynamic_cast<TPopupMenu*>(&menu))
            popup->Popup(static_cast<float>(at.x()), static_cast<float>(at.y()));
    };
    // Scripts see TPopupAlignment only as an integer type.
    AScript->AddType(QStringLiteral("TPopupAlignment"), fvtInt);
    table().registerInto(AScript, ModuleDispatchers(callMethod, {}, {}));
}

} // namespace menus_rtti

} // namespace mb
