// Placement of controls: docking, anchors, stacking in child order, and
// changes that wait to be placed until something can see them.
#include "GuiScript.h"

#include "engine/gui/forms/TForm.h"
#include "engine/gui/forms/TPanel.h"
#include "engine/gui/framework/PlacementQueue.h"
#include "engine/gui/framework/TControl.h"
#include "engine/gui/graphics/GraphicsArgs.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace guitest;

namespace {

using mb::RectF;

RectF rect(float x, float y, float w, float h) {
    return RectF{x, y, x + w, y + h};
}

std::string show(const RectF& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.Left)
        .arg(r.Top)
        .arg(r.Right - r.Left)
        .arg(r.Bottom - r.Top)
        .toStdString();
}

// Children docked in a 300 x 200 form, each given an Align value and a
// size; where each lands.
TEST(Forms, DockedChildrenTakeTheirStripsInChildOrder) {
    struct Child {
        int align;
        float w, h;
        RectF expected;
    };
    struct Case {
        const char* name;
        std::vector<Child> children;
    } cases[] = {
        {"every side and the client",
         {{5, 10, 10, rect(50, 30, 210, 150)},
          {1, 10, 30, rect(0, 0, 300, 30)},
          {2, 10, 20, rect(0, 180, 300, 20)},
          {3, 50, 10, rect(0, 30, 50, 150)},
          {4, 40, 10, rect(260, 30, 40, 150)}}},
        {"two on one side stack in order",
         {{1, 10, 10, rect(0, 0, 300, 10)}, {1, 10, 20, rect(0, 10, 300, 20)}}},
        {"the outermost bottom before the plain one",
         {{2, 10, 20, rect(0, 170, 300, 20)}, {6, 10, 10, rect(0, 190, 300, 10)}}},
        {"the further client value fills too",
         {{1, 10, 50, rect(0, 0, 300, 50)}, {9, 1, 1, rect(0, 50, 300, 150)}}},
        {"centred in what is left",
         {{1, 10, 50, rect(0, 0, 300, 50)}, {11, 100, 50, rect(100, 100, 100, 50)}}},
        {"contents cover everything", {{1, 10, 50, rect(0, 0, 300, 50)}, {10, 1, 1, rect(0, 0, 300, 200)}}},
        {"a strip never outgrows the form",
         {{1, 10, 500, rect(0, 0, 300, 200)}, {5, 1, 1, rect(0, 200, 300, 0)}}},
        {"not docked: where it was put", {{0, 30, 40, rect(7, 8, 30, 40)}, {5, 1, 1, rect(0, 0, 300, 200)}}},
    };
    for (const Case& c : cases) {
        mb::TForm form;
        form.SetFormBounds(0, 0, 300, 200);
        std::vector<mb::TPanel*> panels;
        for (const Child& child : c.children) {
            auto* p = new mb::TPanel; // the form frees its children
            p->SetBounds(7, 8, child.w, child.h);
            p->SetParent(&form);
            p->SetAlign(child.align);
            panels.push_back(p);
        }
        for (std::size_t i = 0; i < panels.size(); ++i) {
            EXPECT_EQ(show(panels[i]->BoundsRect()), show(c.children[i].expected)) << c.name << " #" << i;
            EXPECT_EQ(panels[i]->widget()->geometry(), qRect(c.children[i].expected).toRect()) << c.name;
        }
    }
}

// The widgets in the container from the back to the front.
std::vector<QWidget*> stacking(const QWidget* container) {
    std::vector<QWidget*> out;
    for (QObject* o : container->children())
        if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && !w->isWindow())
            out.push_back(w);
    return out;
}

std::vector<QWidget*> childWidgets(const mb::TFmxObject& parent) {
    std::vector<QWidget*> out;
    for (mb::TFmxObject* c : parent.Children())
        out.push_back(static_cast<mb::TControl*>(c)->widget());
    return out;
}

class CountEvents : public QObject {
public:
    CountEvents(QEvent::Type type) : type_(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// Many children on one form, docked strips among them, coming and going in
// every way: each stays stacked in child order (the last in front) and the
// strips keep their places in child order; a child that comes last moves
// none of the others.
TEST(Forms, ManyChildrenKeepTheirStackingAndTheStripsTheirPlaces) {
    mb::TForm form;
    form.SetFormBounds(0, 0, 300, 400);
    QWidget* area = form.childContainer();
    std::vector<mb::TPanel*> panels;
    std::vector<mb::TPanel*> strips;
    CountEvents raised(QEvent::ZOrderChange);
    auto add = [&](int i) {
        auto* p = new mb::TPanel; // the form frees its children
        if (i % 40 == 0) {
            p->SetBounds(0, 0, 10, 2);
            p->SetAlign(1);
            strips.push_back(p);
        } else {
            p->SetBounds(static_cast<float>(i % 30), 100, 50, 50);
        }
        p->SetParent(&form);
        panels.push_back(p);
        if (i == 1)
            p->widget()->installEventFilter(&raised);
    };
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(stacking(area), childWidgets(form));
        float top = 0;
        for (mb::TFmxObject* c : form.Children()) {
            auto* p = static_cast<mb::TPanel*>(c);
            if (p->Align() != 1)
                continue;
            EXPECT_EQ(show(p->BoundsRect()), show(rect(0, top, 300, 2)));
            EXPECT_EQ(p->widget()->geometry(), QRect(0, static_cast<int>(top), 300, 2));
            top += 2;
        }
    };
    for (int i = 1; i <= 400; ++i)
        add(i);
    check("added");
    EXPECT_EQ(raised.count, 0) << "a child that came last raised its siblings";
    EXPECT_EQ(show(panels[6]->BoundsRect()), show(rect(7, 100, 50, 50)));

    // Strips go from the middle (freed, or taken out), plain panels too.
    delete strips[3];
    strips[5]->SetParent(nullptr);
    delete panels[200];
    panels[300]->SetParent(nullptr);
    check("some went");
    // Others move in the order.
    panels[10]->BringToFront();
    panels[399]->SendToBack();
    strips[7]->SetIndex(0);
    auto* inserted = new mb::TPanel;
    form.InsertObject(5, inserted);
    strips[5]->SetParent(&form); // back in, now last
    check("reordered");
    // The front one is the one under the mouse where they overlap.
    form.widget()->show();
    QApplication::processEvents();
    EXPECT_EQ(area->childAt(QPoint(45, 120)), panels[10]->widget());
    delete panels[300];
}

TEST(Forms, AMoveInTheOrderRestacksTheMovedChildAlone) {
    // Children move at random (Index, BringToFront, SendToBack): after each
    // move the widgets stack in the children's order, the strips sit in
    // that order, and only the moved child's widget changed its place.
    mb::TForm form;
    form.SetFormBounds(0, 0, 300, 400);
    QWidget* area = form.childContainer();
    CountEvents restacked(QEvent::ZOrderChange);
    for (int i = 0; i < 120; ++i) {
        auto* p = new mb::TPanel; // the form frees its children
        if (i % 10 == 3) {
            p->SetBounds(0, 0, 10, 2);
            p->SetAlign(1);
        } else {
            p->SetBounds(static_cast<float>(i), 100, 50, 50);
        }
        p->SetParent(&form);
        p->widget()->installEventFilter(&restacked);
    }
    std::mt19937 random(11);
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const int count = form.ChildrenCount();
        auto* moved = static_cast<mb::TPanel*>(form.Child(static_cast<int>(random() % count)));
        const int to = static_cast<int>(random() % count);
        restacked.count = 0;
        switch (step % 3) {
        case 0:
            moved->SetIndex(to);
            break;
        case 1:
            moved->BringToFront();
            break;
        default:
            moved->SendToBack();
            break;
        }
        ASSERT_EQ(stacking(area), childWidgets(form));
        EXPECT_LE(restacked.count, 1) << "the others were raised again";
        float top = 0;
        for (mb::TFmxObject* c : form.Children()) {
            auto* p = static_cast<mb::TPanel*>(c);
            if (p->Align() != 1) {
                EXPECT_EQ(p->BoundsRect().Top, 100);
                continue;
            }
            ASSERT_EQ(show(p->BoundsRect()), show(rect(0, top, 300, 2)));
            top += 2;
        }
    }
}

TEST(Forms, AControlTakenOffAFormWaitsInItsWindowAndOutlivesIt) {
    auto first = std::make_unique<mb::TForm>();
    first->SetFormBounds(0, 0, 300, 200);
    std::vector<mb::TPanel*> panels;
    for (int i = 0; i < 6; ++i) {
        panels.push_back(new mb::TPanel); // freed by the form, or at the end
        panels.back()->SetBounds(static_cast<float>(i * 40), 10, 30, 30);
        panels.back()->SetParent(first.get());
    }
    // Every other one leaves; the others keep their stacking.
    std::vector<std::unique_ptr<mb::TPanel>> left;
    for (int i = 0; i < 6; i += 2) {
        panels[static_cast<std::size_t>(i)]->SetParent(nullptr);
        left.emplace_back(panels[static_cast<std::size_t>(i)]);
    }
    for (const auto& p : left) {
        ASSERT_NE(p->widget(), nullptr);
        EXPECT_TRUE(p->widget()->isHidden());
        EXPECT_FALSE(p->widget()->isWindow());
    }
    EXPECT_EQ(stacking(first->childContainer()), childWidgets(*first));
    panels[1]->BringToFront();
    EXPECT_EQ(stacking(first->childContainer()), childWidgets(*first));

    // The form goes; the controls that left live on with their widgets and
    // show on another form.
    first.reset();
    mb::TForm second;
    second.SetFormBounds(0, 0, 300, 200);
    for (const auto& p : left) {
        ASSERT_NE(p->widget(), nullptr);
        p->SetParent(&second);
    }
    EXPECT_EQ(stacking(second.childContainer()), childWidgets(second));
    second.childContainer()->window()->show();
    for (const auto& p : left)
        EXPECT_TRUE(p->widget()->isVisible());
    for (auto& p : left)
        p.release(); // the second form frees them
}

TEST(Forms, DockedChildrenThatComeLastTakeTheStripsAWholePlacementGives) {
    // Children come, dock, change and go at random; a docked child that
    // comes last takes its strip from what the others left. After every
    // step, placing all children again must move none of them.
    for (const bool onPanel : {false, true}) {
        SCOPED_TRACE(onPanel ? "on a panel" : "on the form");
        mb::TForm form;
        form.SetFormBounds(0, 0, 400, 3000);
        mb::TControl* parent = &form;
        if (onPanel) {
            auto* panel = new mb::TPanel;
            panel->SetParent(&form);
            panel->SetAlign(5); // client
            parent = panel;
        }
        std::mt19937 random(3);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const int aligns[] = {0, 0, 1, 1, 1, 2, 3, 4, 6, 7, 8, 5, 11};
        for (int step = 0; step < 600; ++step) {
            SCOPED_TRACE(step);
            const int count = parent->ChildrenCount();
            auto child = [&](int i) { return static_cast<mb::TControl*>(parent->Child(i)); };
            mb::TControl* last = count > 0 ? child(count - 1) : nullptr;
            switch (pick(9)) {
            case 0:
            case 1:
            case 2: { // one more, docked before or after it comes
                auto* p = new mb::TPanel;
                p->SetBounds(static_cast<float>(pick(50)), static_cast<float>(pick(50)), 5.0f + pick(20),
                             1.0f + pick(9));
                const int align = aligns[pick(static_cast<int>(std::size(aligns)))];
                if (pick(2) == 0) {
                    p->SetAlign(align);
                    p->SetParent(parent);
                } else {
                    p->SetParent(parent);
                    p->SetAlign(align);
                }
                break;
            }
            case 3: // the last one changes its size or its side
                if (last != nullptr) {
                    if (pick(2) == 0)
                        last->SetHeight(1.0f + pick(9));
                    else
                        last->SetAlign(aligns[pick(static_cast<int>(std::size(aligns)))]);
                }
                break;
            case 4: // another one does
                if (count > 1)
                    child(pick(count - 1))->SetAlign(aligns[pick(static_cast<int>(std::size(aligns)))]);
                break;
            case 5:
                if (count > 0)
                    child(pick(count))->SetVisible(pick(3) != 0);
                break;
            case 6:
                if (count > 0)
                    delete child(pick(count));
                break;
            case 7:
                if (count > 1)
                    child(pick(count))->SetIndex(pick(count));
                break;
            default:
                if (count > 0)
                    child(pick(count))->SetParent(parent);
                break;
            }
            std::vector<std::string> places;
            for (mb::TFmxObject* c : parent->Children())
                places.push_back(show(static_cast<mb::TControl*>(c)->BoundsRect()));
            parent->Realign();
            for (int i = 0; i < parent->ChildrenCount(); ++i)
                ASSERT_EQ(show(child(i)->BoundsRect()), places[static_cast<std::size_t>(i)]) << "child " << i;
        }
        EXPECT_GT(parent->ChildrenCount(), 30);
    }
}

TEST(Forms, AnchorsKeepTheirDistancesAndStripsGetTheirSizeBack) {
    mb::TForm form;
    form.SetFormBounds(0, 0, 300, 200);
    struct {
        int anchors;
        RectF expected;
    } cases[] = {
        {mb::TControl::akLeft | mb::TControl::akTop, rect(200, 150, 80, 30)},
        {mb::TControl::akRight | mb::TControl::akBottom, rect(300, 210, 80, 30)},
        {mb::TControl::akLeft | mb::TControl::akRight | mb::TControl::akTop, rect(200, 150, 180, 30)},
        {mb::TControl::akTop | mb::TControl::akBottom | mb::TControl::akLeft, rect(200, 150, 80, 90)},
    };
    std::vector<mb::TPanel*> panels;
    for (const auto& c : cases) {
        auto* p = new mb::TPanel;
        p->SetParent(&form);
        p->SetBounds(200, 150, 80, 30);
        p->SetAnchors(c.anchors);
        panels.push_back(p);
    }
    auto* strip = new mb::TPanel;
    strip->SetParent(&form);
    strip->SetBounds(0, 0, 10, 120);
    strip->SetAlign(1);
    form.SetFormBounds(0, 0, 300, 100);
    EXPECT_EQ(show(strip->BoundsRect()), show(rect(0, 0, 300, 100)));
    form.SetFormBounds(0, 0, 400, 260);
    for (std::size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(show(panels[i]->BoundsRect()), show(cases[i].expected)) << i;
    EXPECT_EQ(show(strip->BoundsRect()), show(rect(0, 0, 400, 120)));
}

// The widget's geometry for bounds: the edges rounded.
QRect pixelsOf(const RectF& r) {
    const int x = static_cast<int>(std::lround(r.Left)), y = static_cast<int>(std::lround(r.Top));
    return QRect(x, y, std::max(0, static_cast<int>(std::lround(r.Right)) - x),
                 std::max(0, static_cast<int>(std::lround(r.Bottom)) - y));
}

// Children of a form and of a panel docked on it change at random, in the
// middle as much as at the end: sizes, sides, visibility, anchors, order,
// coming, going and moving to the other parent, and the form resizes. Read
// only now and then, every control (hidden ones too) is where reading after
// every change puts it, and its widget with it, stacked in child order; the
// changes between the reads did wait to be placed. On a form on screen, the
// same again.
TEST(Forms, PlacementsThatWaitReadAsIfEachChangeWerePlacedAtOnce) {
    auto run = [](unsigned seed, bool readEveryStep, bool shown, int& waited) {
        std::vector<std::string> seen;
        mb::TForm form;
        form.SetFormBounds(0, 0, 400, 600);
        if (shown) {
            form.Show();
            QApplication::processEvents();
        }
        auto* panel = new mb::TPanel; // the form frees its children
        panel->SetParent(&form);
        panel->SetBounds(0, 0, 10, 250);
        panel->SetAlign(1);
        mb::TControl* parents[] = {&form, panel};
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const int aligns[] = {0, 0, 1, 1, 1, 1, 2, 3, 4, 5, 6, 11};
        auto add = [&](mb::TControl* parent, int at) {
            auto* p = new mb::TPanel;
            p->SetBounds(static_cast<float>(pick(60)), static_cast<float>(pick(60)), 5.0f + pick(30),
                         1.0f + pick(12));
            p->SetAnchors(1 + pick(15));
            p->SetAlign(aligns[pick(static_cast<int>(std::size(aligns)))]);
            if (pick(4) == 0)
                p->SetVisible(false);
            parent->InsertObject(at, p);
        };
        for (mb::TControl* parent : parents)
            for (int i = 0; i < 25; ++i)
                add(parent, parent->ChildrenCount());
        auto record = [&] {
            std::string all;
            for (mb::TControl* parent : parents) {
                EXPECT_EQ(stacking(parent->childContainer()), childWidgets(*parent));
                for (mb::TFmxObject* o : parent->Children()) {
                    auto* c = static_cast<mb::TControl*>(o);
                    all += show(c->BoundsRect()) + (c->Visible() ? " " : "h ");
                    if (c->Visible()) {
                        EXPECT_EQ(c->widget()->geometry(), pixelsOf(c->BoundsRect()));
                    }
                }
                all += "| ";
            }
            return all;
        };
        for (int step = 0; step < 700; ++step) {
            mb::TControl* parent = parents[pick(2)];
            const int count = parent->ChildrenCount();
            auto* c = static_cast<mb::TControl*>(parent->Child(pick(count)));
            const bool isPanel = c == panel;
            switch (pick(11)) {
            case 0:
                c->SetHeight(1.0f + pick(12));
                break;
            case 1:
                c->SetWidth(5.0f + pick(30));
                break;
            case 2:
            case 3:
                c->SetVisible(pick(2) == 0);
                break;
            case 4:
                c->SetAlign(aligns[pick(static_cast<int>(std::size(aligns)))]);
                break;
            case 5:
                c->SetAnchors(1 + pick(15));
                break;
            case 6:
                if (pick(2) == 0)
                    c->SetIndex(pick(count));
                else
                    parent->Exchange(c, parent->Child(pick(count)));
                break;
            case 7:
                add(parent, pick(count + 1));
                break;
            case 8:
                if (!isPanel && count > 5)
                    delete c;
                break;
            case 9:
                if (!isPanel && count > 5)
                    c->SetParent(parents[pick(2)]);
                break;
            default:
                form.SetFormBounds(0, 0, 300 + pick(200), 400 + pick(300));
                break;
            }
            if (mb::PlacementQueue::waiting())
                ++waited;
            if (readEveryStep || step % 23 == 0) {
                const std::string now = record();
                if (step % 23 == 0)
                    seen.push_back(now);
            }
        }
        return seen;
    };
    for (const unsigned seed : {17u, 11u, 3u}) {
        SCOPED_TRACE(seed);
        int waitedOnce = 0, waitedEveryStep = 0, waitedShown = 0;
        const std::vector<std::string> atOnce = run(seed, true, false, waitedEveryStep);
        const std::vector<std::string> later = run(seed, false, false, waitedOnce);
        const std::vector<std::string> shownLater = run(seed, false, true, waitedShown);
        ASSERT_EQ(later.size(), atOnce.size());
        ASSERT_EQ(shownLater.size(), atOnce.size());
        for (std::size_t i = 0; i < later.size(); ++i) {
            EXPECT_EQ(later[i], atOnce[i]) << "read " << i;
            EXPECT_EQ(shownLater[i], atOnce[i]) << "read " << i << " on screen";
        }
        EXPECT_GT(waitedOnce, 200) << "hardly a placement waited";
        EXPECT_GT(waitedShown, 200) << "hardly a placement waited on screen";
    }
}

// A control read after changes to it or its siblings is where a whole
// placement of its parent puts it, although the read places no more than
// it needs (the strips up to its own when it has one) and the rest still
// waits: strips on every side, filling, centred, anchored and hidden
// children, on a form and on a panel docked on it, on screen and not.
TEST(Forms, AControlReadAfterChangesIsWhereAWholePlacementPutsIt) {
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "on screen" : "not shown");
        mb::TForm form;
        form.SetFormBounds(0, 0, 500, 700);
        if (shown) {
            form.Show();
            QApplication::processEvents();
        }
        auto* panel = new mb::TPanel; // the form frees its children
        panel->SetBounds(0, 0, 10, 300);
        panel->SetAlign(1);
        panel->SetParent(&form);
        mb::TControl* parents[] = {&form, panel};
        std::mt19937 random(5);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const int aligns[] = {0, 0, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 11};
        for (mb::TControl* parent : parents) {
            for (int i = 0; i < 40; ++i) {
                auto* p = new mb::TPanel;
                p->SetBounds(static_cast<float>(pick(60)), static_cast<float>(pick(60)), 5.0f + pick(30),
                             1.0f + pick(8));
                p->SetAnchors(1 + pick(15));
                p->SetAlign(aligns[pick(static_cast<int>(std::size(aligns)))]);
                p->SetVisible(pick(5) != 0);
                p->SetParent(parent);
            }
        }
        auto any = [&](mb::TControl* parent) {
            mb::TControl* c = nullptr;
            while (c == nullptr || c == panel)
                c = static_cast<mb::TControl*>(parent->Child(pick(parent->ChildrenCount())));
            return c;
        };
        int partial = 0;
        for (int step = 0; step < 600; ++step) {
            SCOPED_TRACE(step);
            mb::TControl* parent = parents[pick(2)];
            mb::TControl* changed = nullptr;
            for (int n = 1 + pick(3); n > 0; --n) {
                changed = any(parent);
                switch (pick(5)) {
                case 0:
                    changed->SetHeight(1.0f + pick(8));
                    break;
                case 1:
                    changed->SetWidth(5.0f + pick(30));
                    break;
                case 2:
                    changed->SetVisible(pick(3) != 0);
                    break;
                case 3:
                    changed->SetAlign(aligns[pick(static_cast<int>(std::size(aligns)))]);
                    break;
                default:
                    changed->SetIndex(pick(parent->ChildrenCount()));
                    break;
                }
            }
            mb::TControl* read = pick(2) == 0 ? changed : any(parent);
            const std::string seen = show(read->BoundsRect());
            if (mb::PlacementQueue::waiting())
                ++partial;
            mb::PlacementQueue::settle();
            ASSERT_EQ(show(read->BoundsRect()), seen);
            if (read->Visible()) {
                ASSERT_EQ(read->widget()->geometry(), pixelsOf(read->BoundsRect()));
            }
        }
        EXPECT_GT(partial, 100) << "hardly a read left the rest waiting";
    }
}

// Strips that leave their parent's placement one after another (hidden,
// undocked, taken out) while changes before them wait: each keeps the
// place a whole placement would have given it then, as do those that stay.
TEST(Forms, StripsLeavingOneAfterAnotherKeepThePlacesTheyHad) {
    enum Op { Taller, Hide, Show, Undock, TakeOut, ToBottom };
    struct Step {
        Op op;
        int strip;
    };
    const std::vector<std::vector<Step>> cases = {
        {{Taller, 0}, {Hide, 2}, {Hide, 4}, {Hide, 6}},
        {{Taller, 1}, {Hide, 3}, {Show, 3}, {Hide, 4}, {Show, 4}, {Hide, 5}},
        {{Hide, 0}, {Hide, 1}, {Taller, 2}, {Hide, 3}, {Undock, 5}, {Hide, 6}},
        {{Taller, 0}, {TakeOut, 2}, {Hide, 3}, {TakeOut, 4}, {Undock, 6}},
        {{ToBottom, 1}, {Hide, 2}, {Taller, 3}, {Hide, 1}, {Hide, 5}, {TakeOut, 6}},
        {{Taller, 7}, {Hide, 7}, {Hide, 0}, {Show, 7}, {Undock, 7}},
    };
    auto run = [](const std::vector<Step>& steps, bool readEveryStep) {
        mb::TForm form;
        form.SetFormBounds(0, 0, 200, 400);
        std::vector<std::unique_ptr<mb::TPanel>> out; // strips taken out
        std::vector<mb::TPanel*> strips;
        for (int i = 0; i < 8; ++i) {
            auto* p = new mb::TPanel; // the form frees its children
            p->SetBounds(0, 0, 10, 10.0f + static_cast<float>(i));
            p->SetAlign(1);
            p->SetParent(&form);
            strips.push_back(p);
        }
        for (const Step& step : steps) {
            mb::TPanel* p = strips[static_cast<std::size_t>(step.strip)];
            switch (step.op) {
            case Taller:
                p->SetHeight(p->wishedHeight() + 25);
                break;
            case Hide:
                p->SetVisible(false);
                break;
            case Show:
                p->SetVisible(true);
                break;
            case Undock:
                p->SetAlign(0);
                break;
            case TakeOut:
                p->SetParent(nullptr);
                out.emplace_back(p);
                break;
            case ToBottom:
                p->SetAlign(2);
                break;
            }
            if (readEveryStep)
                (void)p->BoundsRect();
        }
        std::string all;
        for (mb::TPanel* p : strips)
            all += show(p->BoundsRect()) + " ";
        return all;
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(run(cases[i], false), run(cases[i], true)) << "case " << i;
}

// What a script reads of docked and anchored controls after changing them
// in the middle (bounds, the size of a canvas): the siblings have moved as
// each change asks.
TEST(Forms, ScriptsReadWhereChangedControlsAndTheirSiblingsAre) {
    GuiScript s;
    const QString source = QStringLiteral(
        "var F: TForm; L: array of TLabel; B: TButton; P: TPanel; I: Integer;\n"
        "procedure Tops(What: string);\n"
        "var S: string; I: Integer; R: TfsRectF;\n"
        "begin\n"
        "  S := What + ':';\n"
        "  for I := 0 to 4 do begin R := L[I].BoundsRect; S := S + ' ' + FloatToStr(R.Top) + '/' +\n"
        "    FloatToStr(R.Bottom - R.Top); R.Free end;\n"
        "  Log(S);\n"
        "end;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil); F.SetBounds(0, 0, 300, 200);\n"
        "  SetLength(L, 5);\n"
        "  for I := 0 to 4 do begin\n"
        "    L[I] := TLabel.Create(F); L[I].Height := 10; L[I].Align := alTop; L[I].Parent := F;\n"
        "  end;\n"
        "  P := TPanel.Create(F); P.Align := alClient; P.Parent := F;\n"
        "  L[1].Height := 30; Log('canvas ' + IntToStr(P.Canvas.Height)); Tops('taller');\n"
        "  L[1].Visible := False; L[2].Height := 20; Tops('hidden');\n"
        "  L[1].Visible := True; L[3].Align := alBottom; Tops('shown, one at the bottom');\n"
        "  L[0].Align := alNone; L[4].Index := 0; Tops('undocked, moved');\n"
        "  Log(FloatToStr(L[4].Width) + ' ' + FloatToStr(L[3].Width));\n"
        "  B := TButton.Create(F); B.SetBounds(250, 150, 40, 20); B.Parent := F;\n"
        "  B.Anchors := [akRight, akBottom]; B.Visible := False;\n"
        "  F.SetBounds(0, 0, 400, 260); B.Visible := True;\n"
        "  Log(FloatToStr(B.BoundsRect.Left) + ',' + FloatToStr(B.BoundsRect.Top));\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    EXPECT_EQ(s.log, (QStringList{"canvas 130", "taller: 0/10 10/30 40/10 50/10 60/10",
                                  "hidden: 0/10 10/30 10/20 30/10 40/10",
                                  "shown, one at the bottom: 0/10 10/30 40/20 190/10 60/10",
                                  "undocked, moved: 0/10 10/30 40/20 190/10 0/10", "300 300", "350,210"}));
}

// Changes that wait are placed when control is back in the event loop, with
// nothing read; a handler of OnResize hears of each change as it is made.
TEST(Forms, WaitingPlacementsAreMadeByTheEventLoopAndForResizeHandlersAtOnce) {
    mb::TForm form;
    form.SetFormBounds(0, 0, 200, 300);
    std::vector<mb::TPanel*> strips;
    for (int i = 0; i < 3; ++i) {
        auto* p = new mb::TPanel; // the form frees its children
        p->SetParent(&form);
        p->SetBounds(0, 0, 10, 10);
        p->SetAlign(1);
        strips.push_back(p);
    }
    strips[0]->SetHeight(40);
    QCoreApplication::processEvents();
    EXPECT_FALSE(mb::PlacementQueue::waiting());
    EXPECT_EQ(strips[2]->widget()->geometry(), QRect(0, 50, 200, 10));

    GuiScript s;
    const QString source = QStringLiteral(
        "var F: TForm; A, B, C: TPanel;\n"
        "procedure Resized(Sender: TObject); begin Log('resized to ' + FloatToStr(C.Height)) end;\n"
        "begin\n"
        "  F := TForm.CreateNew(nil); F.SetBounds(0, 0, 200, 300);\n"
        "  A := TPanel.Create(F); A.Height := 10; A.Align := alTop; A.Parent := F;\n"
        "  B := TPanel.Create(F); B.Height := 10; B.Align := alTop; B.Parent := F;\n"
        "  C := TPanel.Create(F); C.Align := alClient; C.Parent := F;\n"
        "  F.Show;\n"
        "  A.Height := 30;\n"
        "  C.OnResize := 'Resized';\n"
        "  Log('before'); A.Height := 50; Log('after'); B.Visible := False; Log('hidden');\n"
        "  F.Free;\n"
        "end.\n");
    EXPECT_EQ(s.run(source), QString());
    EXPECT_EQ(s.log, (QStringList{"before", "resized to 240", "after", "resized to 250", "hidden"}));
}

} // namespace
