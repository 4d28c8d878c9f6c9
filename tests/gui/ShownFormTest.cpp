// Controls put on, shown on and taken off a form that is on screen, with
// the mouse pointer over it.
#include "GuiScript.h"

#include "engine/gui/extended/TTabControl.h"
#include "engine/gui/forms/TForm.h"
#include "engine/gui/forms/TPanel.h"
#include "engine/gui/framework/TControl.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace guitest;

namespace {

using mb::RectF;

RectF rect(float x, float y, float w, float h) {
    return RectF{x, y, x + w, y + h};
}

// A form on screen, painted once, with the pointer over its client area at
// (150, 100).
struct ShownForm {
    mb::TForm form;
    ShownForm() {
        form.SetFormBounds(100, 100, 300, 200);
        form.Show();
        QApplication::processEvents();
        QTest::mouseMove(form.childContainer(), QPoint(150, 100));
        QApplication::processEvents();
    }
};

// A control sized before it comes (or before it shows) keeps that size on a
// parent that is on screen, as on one that is not: the widget shows in its
// place, and the size it was made with is never taken for the script's.
TEST(ShownForm, AControlKeepsTheBoundsItWasGivenBeforeItCame) {
    enum Parent { Form, PanelOnForm, TabControl };
    struct {
        const char* name;
        Parent parent;
        bool hiddenFirst;
    } cases[] = {
        {"on the form", Form, false},
        {"on the form, shown after it came", Form, true},
        {"on a panel", PanelOnForm, false},
        {"on a panel, shown after it came", PanelOnForm, true},
        {"over a tab control", TabControl, false},
    };
    for (const bool onScreen : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onScreen ? ", on screen" : ""));
            ShownForm shown;
            mb::TForm& form = shown.form;
            if (!onScreen)
                form.Hide();
            mb::TControl* parent = &form;
            if (c.parent == PanelOnForm) {
                auto* panel = new mb::TPanel; // the form frees its children
                panel->SetAlign(5);
                panel->SetParent(&form);
                parent = panel;
            } else if (c.parent == TabControl) {
                auto* tabs = new mb::TTabControl;
                tabs->SetBounds(0, 0, 280, 160);
                tabs->SetParent(&form);
                parent = tabs;
            }
            auto* p = new mb::TPanel;
            p->SetBounds(30, 40, 17, 5);
            if (c.hiddenFirst)
                p->SetVisible(false);
            p->SetParent(parent);
            p->SetVisible(true);
            EXPECT_EQ(p->BoundsRect(), rect(30, 40, 17, 5));
            EXPECT_EQ(p->widget()->geometry(), QRect(30, 40, 17, 5));
            QApplication::processEvents();
            EXPECT_EQ(p->BoundsRect(), rect(30, 40, 17, 5));
        }
    }
}

} // namespace
