// Controls put on, shown on and taken off a form that is on screen, with
// the mouse pointer over it: where they are, what hears the pointer enter,
// what gets painted, and handlers that run meanwhile.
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

QRect pixels(const RectF& r) {
    return QRect(static_cast<int>(r.Left), static_cast<int>(r.Top), static_cast<int>(r.Right - r.Left),
                 static_cast<int>(r.Bottom - r.Top));
}

// Counts the events of one type that reach the widgets it watches.
class CountEvents : public QObject {
public:
    explicit CountEvents(QEvent::Type type) : type_(type) {}
    int count = 0;
    std::map<const QObject*, int> of;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == type_) {
            ++count;
            ++of[o];
        }
        return false;
    }

private:
    QEvent::Type type_;
};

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

// A control that comes, or shows, under the pointer hears the pointer enter
// as it shows; one that comes or shows anywhere else hears nothing, on the
// form and on a panel; and no widget holds the mouse afterwards.
TEST(ShownForm, OnlyAControlThatComesUnderThePointerHearsItEnter) {
    ShownForm shown;
    mb::TForm& form = shown.form;
    ASSERT_TRUE(form.childContainer()->underMouse()) << "the pointer is not over the form";
    auto* panel = new mb::TPanel; // the form frees its children
    panel->SetBounds(100, 50, 150, 100);
    panel->SetParent(&form);
    QApplication::processEvents();
    struct {
        const char* name;
        bool onPanel;
        RectF bounds;
        bool hiddenFirst;
        bool hears;
    } cases[] = {
        {"under the pointer", false, rect(140, 90, 20, 20), false, true},
        {"under it, shown later", false, rect(145, 95, 10, 10), true, true},
        {"beside it", false, rect(160, 90, 20, 20), false, false},
        {"beside it, shown later", false, rect(10, 10, 20, 20), true, false},
        {"under it on the panel", true, rect(40, 40, 20, 20), false, true},
        {"elsewhere on the panel", true, rect(0, 0, 20, 20), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* p = new mb::TPanel;
        p->SetBounds(c.bounds.Left, c.bounds.Top, c.bounds.Right - c.bounds.Left, c.bounds.Bottom - c.bounds.Top);
        CountEvents entered(QEvent::Enter);
        p->widget()->installEventFilter(&entered);
        if (c.hiddenFirst) {
            p->SetVisible(false);
            p->SetParent(c.onPanel ? static_cast<mb::TControl*>(panel) : &form);
            p->SetVisible(true);
        } else {
            p->SetParent(c.onPanel ? static_cast<mb::TControl*>(panel) : &form);
        }
        EXPECT_EQ(entered.count > 0, c.hears);
        EXPECT_EQ(p->widget()->underMouse(), c.hears);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        p->widget()->removeEventFilter(&entered);
        // The next one comes in front of this one.
        p->SetVisible(false);
    }
}

// A handler that runs while a control shows (its OnResize, for the size it
// was given while it waited hidden) finds the mouse held by nobody, so the
// events it lets the event loop hand on reach their widgets.
TEST(ShownForm, AHandlerThatRunsWhileAControlShowsFindsTheMouseFree) {
    GuiScript s;
    std::vector<QWidget*> grabbers;
    int resized = 0;
    s.onFire = [&](const QString& what, mb::FmxQtObject* target) {
        if (what == QLatin1String("shown")) {
            QApplication::processEvents();
            QTest::mouseMove(static_cast<mb::TForm*>(target)->childContainer(), QPoint(150, 100));
            QApplication::processEvents();
        } else {
            ++resized;
            grabbers.push_back(QWidget::mouseGrabber());
        }
    };
    const QString source = QStringLiteral(
        "var F: TForm; P: TPanel; I: Integer;\n"
        "procedure Resized(Sender: TObject); begin Fire('resized', Sender) end;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil); F.SetBounds(100, 100, 300, 200); F.Show; Fire('shown', F);\n"
        "  for I := 0 to 3 do begin\n"
        "    P := TPanel.Create(F); P.SetBounds(I * 10, 0, 8, 8); P.OnResize := 'Resized';\n"
        "    if I mod 2 = 1 then begin P.Visible := False; P.Parent := F; P.Height := 9; P.Visible := True end\n"
        "    else P.Parent := F;\n"
        "  end;\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    EXPECT_GE(resized, 4);
    for (QWidget* g : grabbers)
        EXPECT_EQ(g, nullptr);
}

// Many controls come, change and go on a form on screen before the event
// loop runs: every one that is there then is painted and polished, as is
// every control that was made in the meantime; those that went are not.
TEST(ShownForm, ControlsThatComeInBulkArePaintedOnce) {
    ShownForm shown;
    mb::TForm& form = shown.form;
    form.SetFormBounds(100, 100, 700, 500);
    QApplication::processEvents();
    CountEvents painted(QEvent::Paint);
    std::vector<QPointer<QWidget>> widgets;
    std::vector<mb::TPanel*> panels;
    for (int i = 0; i < 300; ++i) {
        auto* p = new mb::TPanel; // the form frees its children
        p->SetBounds(static_cast<float>((i % 30) * 22), static_cast<float>((i / 30) * 22), 20, 20);
        p->widget()->installEventFilter(&painted);
        p->SetParent(&form);
        widgets.emplace_back(p->widget());
        panels.push_back(p);
    }
    // Some go again, some hide, some move; some are made and wait aside.
    for (int i = 0; i < 300; i += 7)
        delete panels[static_cast<std::size_t>(i)];
    for (int i = 3; i < 300; i += 11)
        if (i % 7 != 0)
            panels[static_cast<std::size_t>(i)]->SetVisible(false);
    panels[1]->SetBounds(660, 440, 20, 20);
    std::vector<std::unique_ptr<mb::TPanel>> aside;
    for (int i = 0; i < 50; ++i)
        aside.push_back(std::make_unique<mb::TPanel>());
    QApplication::processEvents();
    int shownCount = 0;
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 7 == 0) {
            EXPECT_TRUE(widgets[i].isNull());
            continue;
        }
        ASSERT_FALSE(widgets[i].isNull());
        EXPECT_TRUE(widgets[i]->testAttribute(Qt::WA_WState_Polished));
        if (widgets[i]->isVisible())
            ++shownCount;
        EXPECT_EQ(painted.of[widgets[i].data()], widgets[i]->isVisible() ? 1 : 0)
            << widgets[i]->geometry().x() << "," << widgets[i]->geometry().y();
    }
    EXPECT_EQ(painted.count, shownCount) << "a panel was painted twice or not at all";
    for (const auto& p : aside)
        EXPECT_TRUE(p->widget()->testAttribute(Qt::WA_WState_Polished));
    EXPECT_EQ(pixels(panels[1]->BoundsRect()), QRect(660, 440, 20, 20));
}

} // namespace
