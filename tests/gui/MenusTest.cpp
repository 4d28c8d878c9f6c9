// Menus: the Qt objects behind the items, checks and radio groups,
// shortcuts, the main menu in its form, and pop-ups with their clicks.
#include "GuiScript.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/events/TfsEventBridges.h"
#include "engine/gui/menus/TMainMenu.h"
#include "engine/gui/menus/TMenuBar.h"
#include "engine/gui/menus/TMenuItem.h"
#include "engine/gui/menus/TPopupMenu.h"
#include "engine/modules/ScriptModules.h"
#include "engine/runtime/ModalLoop.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace guitest;
using mb::TMenuItem;

namespace {

// Creates an item, sets its text and adds it to parent through AddObject, which is what gives it
// an action or a sub-menu under that parent.
TMenuItem* item(mb::TFmxObject& parent, const QString& text) {
    auto* i = new TMenuItem;
    i->SetText(text);
    parent.AddObject(i);
    return i;
}

TEST(Menus, ItemsBecomeActionsAndSubMenus) {
    TTestForm form;
    auto* menu = new mb::TMainMenu;
    form.AddObject(menu);
    // Adding the main menu to the form parents its bar to the form's widget.
    EXPECT_EQ(menu->bar().parentWidget(), form.widget());
    TMenuItem* file = item(*menu, QStringLiteral("&File"));
    // An item has no popup until it gets its first child.
    EXPECT_FALSE(file->HavePopup());
    TMenuItem* open = item(*file, QStringLiteral("Open"));
    TMenuItem* line = item(*file, QStringLiteral("-"));
    TMenuItem* quit = item(*file, QStringLiteral("Quit"));
    ASSERT_TRUE(file->HavePopup());
    // The bar lists only the top-level item's action; the children's actions go to that item's
    // sub-menu.
    EXPECT_EQ(menu->bar().actions(), QList<QAction*>{&file->action()});
    EXPECT_EQ(file->action().menu(), file->subMenu());
    EXPECT_EQ(file->subMenu()->actions(),
              (QList<QAction*>{&open->action(), &line->action(), &quit->action()}));
    // An item whose text is '-' becomes a separator action.
    EXPECT_TRUE(line->action().isSeparator());

    quit->SetIndex(0); // the order follows the children
    EXPECT_EQ(file->subMenu()->actions().front(), &quit->action());
    // Deleting a child item removes its action from the sub-menu.
    delete open;
    EXPECT_EQ(file->subMenu()->actions().size(), 2);
    // With no children left, the item drops its popup, and its action no longer points to a
    // sub-menu.
    file->DeleteChildren();
    EXPECT_FALSE(file->HavePopup());
    EXPECT_EQ(file->action().menu(), nullptr);

    // Taken from its form, the bar leaves the window.
    menu->SetParent(nullptr);
    EXPECT_EQ(menu->bar().parentWidget(), nullptr);
    delete menu;
}

TEST(Menus, ChecksRadioGroupsAndShortcuts) {
    mb::TPopupMenu popup;
    TMenuItem* plain = item(popup, QStringLiteral("Plain"));
    TMenuItem* toggle = item(popup, QStringLiteral("Toggle"));
    toggle->AutoCheck = true;
    TMenuItem* a = item(popup, QStringLiteral("A"));
    TMenuItem* b = item(popup, QStringLiteral("B"));
    TMenuItem* other = item(popup, QStringLiteral("Other group"));
    // a, b and other are all radio items with AutoCheck; only other is then moved to GroupIndex 1.
    for (TMenuItem* r : {a, b, other}) {
        r->SetRadioItem(true);
        r->AutoCheck = true;
    }
    other->GroupIndex = 1;

    plain->SetIsChecked(true);
    plain->action().trigger(); // not AutoCheck: the click leaves the check alone
    EXPECT_TRUE(plain->IsChecked());
    EXPECT_TRUE(plain->action().isChecked());
    toggle->action().trigger();
    EXPECT_TRUE(toggle->IsChecked());
    toggle->action().trigger();
    EXPECT_FALSE(toggle->IsChecked());

    // other is checked first, in its own group, so the later clicks on a and b must leave it
    // checked.
    other->action().trigger();
    a->action().trigger();
    EXPECT_TRUE(a->IsChecked());
    b->action().trigger();
    // Checking b in the same group unchecks a, both in the item and in its Qt action.
    EXPECT_FALSE(a->IsChecked());
    EXPECT_FALSE(a->action().isChecked());
    EXPECT_TRUE(b->IsChecked());
    b->action().trigger(); // a radio item stays checked
    EXPECT_TRUE(b->IsChecked());
    EXPECT_TRUE(other->IsChecked()); // another group

    // Each entry adds modifier values to a key code and gives the Qt key sequence expected; zero
    // expects an empty sequence.
    struct Case {
        int shortCut;
        const char* keys;
    } cases[] = {
        {0x4000 + 'S', "Ctrl+S"},
        {0x2000 + 112, "Shift+F1"},
        {0x8000 + 0x4000 + 46, "Ctrl+Alt+Del"},
        {13, "Return"},
        {0, ""},
    };
    for (const Case& c : cases) {
        plain->SetShortCut(c.shortCut);
        EXPECT_EQ(plain->action().shortcut(), QKeySequence(QString::fromLatin1(c.keys))) << c.keys;
        // ShortCut gives back the exact value that was set.
        EXPECT_EQ(plain->ShortCut(), c.shortCut);
    }
}

// TMenuItem finds its Create, Text and OnClick through TTextControl, which
// the forms module registers; here the test registers it as that module will.
void registerTextControl() {
    mb::TfsScript* global = mb::ScriptGlobalUnit();
    // Guarded so that registering twice, from several tests, does not add the class again.
    if (global->FindClass(QStringLiteral("TTextControl")) != nullptr)
        return;
    // Adds the class under TFmxObject and gives it a notify-type OnClick event.
    mb::TfsClassVariable* cls = global->AddClass(&mb::textControlClass(), QStringLiteral("TFmxObject"));
    cls->AddEvent(QStringLiteral("OnClick"), mb::eventClass<mb::TfsNotifyEvent>());
}

TEST(Menus, APopUpRunsTheClickedItemsHandler) {
    initGuiEngine();
    registerTextControl();
    GuiScript s;
    s.onFire = [](const QString&, mb::FmxQtObject* target) {
        auto* popup = dynamic_cast<mb::TPopupMenu*>(target);
        ASSERT_NE(popup, nullptr);
        // By the time this fires, Popup's loop should be running with the menu visible.
        QTimer::singleShot(20, [popup] {
            ASSERT_TRUE(popup->menu().isVisible());
            // Triggers the second action, Second, which has the Clicked handler; hiding the menu
            // then ends Popup, so 'closed' follows.
            popup->menu().actions().value(1)->trigger();
            popup->menu().hide();
        });
    };
    const QString source = QStringLiteral(
        "var M: TPopupMenu; I: TMenuItem;\n"
        "procedure Clicked(Sender: TObject); begin Log('clicked ' + TMenuItem(Sender).Text) end;\n"
        "begin\n"
        "  M := TPopupMenu.Create(nil);\n"
        "  I := TMenuItem.Create(M);\n  I.Text := 'First';\n  I.Parent := M;\n"
        "  I := TMenuItem.Create(M);\n  I.Text := 'Second';\n  I.Parent := M;\n"
        "  I.OnClick := 'Clicked';\n"
        "  if not I.HavePopup then Log('no sub-menu');\n"
        "  Fire('', M);\n"
        "  M.Popup(20, 20);\n"
        "  Log('closed');\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    EXPECT_EQ(s.log, (QStringList{"no sub-menu", "clicked Second", "closed"}));
    EXPECT_EQ(mb::ModalLoop::depth(), 0);

    // Under the console policy the pop-up is cancelled at once.
    QStringList cancelled;
    // Under the Cancel policy, Popup returns at once and reports the menu's name followed by
    // '.Popup' to the hook.
    mb::setModalPolicy(mb::ModalPolicy::Cancel);
    mb::setModalCancelledHook([&](const QString& what) { cancelled << what; });
    GuiScript console;
    EXPECT_EQ(console.run(QStringLiteral("var M: TPopupMenu;\nbegin\n  M := TPopupMenu.Create(nil);\n"
                                         "  M.Name := 'Actions';\n  M.Popup(1, 1);\n  M.Free;\nend.\n")),
              QString());
    // Policy and hook are restored before the assertion.
    mb::setModalPolicy(mb::ModalPolicy::Show);
    mb::setModalCancelledHook({});
    EXPECT_EQ(cancelled, QStringList{"Actions.Popup"});
}

TEST(Menus, AMenuBarControlShowsItsItems) {
    TTestForm form;
    auto* bar = new mb::TMenuBar;
    form.AddObject(bar);
    TMenuItem* edit = item(*bar, QStringLiteral("Edit"));
    EXPECT_EQ(bar->bar().actions(), QList<QAction*>{&edit->action()});
    // The bar control's widget is parented to the form, and its bar lists the item's action.
    EXPECT_EQ(bar->widget()->parentWidget(), form.widget());
}

} // namespace
