// The extended controls: what the module registers, and how tab items and
// tree items keep their Qt views in step with the object tree.
#include "GuiScript.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/gui/extended/ExtCtrlsModule.h"
#include "engine/gui/extended/TTabControl.h"
#include "engine/gui/extended/TTabItem.h"
#include "engine/gui/extended/TTreeView.h"
#include "engine/gui/extended/TTreeViewItem.h"
#include "engine/modules/ClassMember.h"
#include "engine/modules/ScriptModules.h"
#include "engine/values/ScriptError.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTreeWidget>

#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace guitest;

namespace {

// Registers into a fresh script first, then checks the same names in the global unit. An item
// counts as an enumeration only when its type is fvtEnum and its name equals its type name, so
// enum items under another type name are not counted here. Class items are collected whatever
// their name, and TNumGlyphs is picked out by name as the one integer type expected.
TEST(ExtCtrls, RegistersTwentySixEnumerationsAndFourteenClasses) {
    initGuiEngine();
    mb::TfsScript own;
    // The module is built on &own, so what it registers lands in own and can be counted apart from
    // the global unit.
    mb::extctrls_rtti::TFunctions module(&own);
    QStringList enums, classes, types;
    for (int i = 0; i < own.Count(); ++i) {
        mb::TfsCustomVariable* item = own.Items(i);
        // Slots of the script may be empty; those are skipped rather than dereferenced.
        if (item == nullptr)
            continue;
        if (item->Typ() == mb::fvtEnum && item->Name() == item->TypeName())
            enums << item->Name();
        else if (item->Typ() == mb::fvtClass)
            classes << item->Name();
        else if (item->Typ() == mb::fvtInt && item->Name() == QLatin1String("TNumGlyphs"))
            types << item->Name();
    }
    // On failure the names found are joined with spaces, so the message shows which enumerations
    // are missing or extra.
    EXPECT_EQ(enums.size(), 26) << enums.join(u' ').toStdString();
    EXPECT_EQ(types, QStringList{"TNumGlyphs"});

    // Each class with its expected ancestor, listed in the order classEntries() is expected to
    // yield them.
    struct Cls {
        const char* name;
        const char* ancestor;
    } expected[] = {
        {"TPaintBox", "TControl"},          {"TImage", "TControl"},
        {"TTimer", "TComponent"},           {"TTabItem", "TTextControl"},
        {"TTabControl", "TStyledControl"},  {"TTreeViewItem", "TTextControl"},
        {"TTreeView", "TScrollBox"},        {"TCalendar", "TStyledControl"},
        {"TCalendarBox", "TTextControl"},   {"TCalendarEdit", "TCustomEdit"},
        {"TImageViewer", "TScrollBox"},     {"TPlotGrid", "TControl"},
        {"TDropTarget", "TTextControl"},    {"TCornerButton", "TCustomButton"},
    };
    QStringList names, order;
    for (const Cls& c : expected)
        names << QString::fromLatin1(c.name);
    // classEntries() order is compared with the table order before either list is sorted; the
    // sorted comparison then checks only which classes were registered into own.
    for (const mb::ClassEntry& e : mb::extctrls_rtti::classEntries())
        order << e.cls().name();
    EXPECT_EQ(order, names);
    names.sort();
    classes.sort();
    EXPECT_EQ(classes, names);
    // The same in the global script, each once.
    mb::TfsScript* global = mb::ScriptGlobalUnit();
    // Each class must be found in the global unit with its ancestor, and its exact name must occur
    // on exactly one item there, so a second entry under the same name fails the count.
    for (const Cls& c : expected) {
        mb::TfsClassVariable* cls = global->FindClass(QString::fromLatin1(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls->Ancestor(), QString::fromLatin1(c.ancestor)) << c.name;
        int seen = 0;
        for (int i = 0; i < global->Count(); ++i)
            seen += global->Items(i) != nullptr && global->Items(i)->Name() == QLatin1String(c.name) ? 1 : 0;
        EXPECT_EQ(seen, 1) << c.name;
    }

    struct Value {
        const char* name;
        int value;
    } values[] = {
        {"stCircle", 5},        {"bsSpacer", 6},       {"bsRaised", 1},       {"rsPattern", 3},
        {"blGlyphBottom", 3},   {"bsExclusive", 3},    {"bsNew", 2},          {"bkClose", 6},
        {"bkAll", 10},          {"tpRight", 3},        {"tsFlatButtons", 2},  {"psOwnerDraw", 1},
        {"pbRaised", 2},        {"stBoth", 3},         {"trVertical", 1},     {"tmBoth", 2},
        {"tsManual", 2},        {"pbVertical", 1},     {"iaLeft", 1},         {"arSnapToGrid", 5},
        {"vsReport", 3},        {"tbsDivider", 4},     {"dtkTime", 1},        {"dmUpDown", 1},
        {"dfLong", 1},          {"dtaRight", 1},       {"dowSunday", 6},      {"dowLocaleDefault", 7},
    };
    // Each value is read through GetValue().toInt32() from the global unit, not from own.
    for (const Value& v : values) {
        mb::TfsCustomVariable* item = global->Find(QString::fromLatin1(v.name));
        ASSERT_NE(item, nullptr) << v.name;
        EXPECT_EQ(item->GetValue().toInt32(), v.value) << v.name;
    }

    // The members, as registered on their classes.
    struct Member {
        const char* cls;
        const char* name;
    } members[] = {
        {"TPaintBox", "OnPaint"},         {"TTimer", "OnTimer"},           {"TTabControl", "Tabs"},
        {"TTabControl", "TabCount"},      {"TTabControl", "ActiveTab"},    {"TTabControl", "OnChange"},
        {"TTreeViewItem", "ItemByPoint"}, {"TTreeViewItem", "TreeView"},   {"TTreeViewItem", "Level"},
        {"TTreeViewItem", "ParentItem"},  {"TTreeViewItem", "GlobalIndex"}, {"TTreeViewItem", "Items"},
        {"TTreeView", "ItemByText"},      {"TTreeView", "ItemByGlobalIndex"}, {"TTreeView", "Selected"},
        {"TTreeView", "CountExpanded"},   {"TTreeView", "OnDragChange"},    {"TTreeView", "OnChangeCheck"},
    };
    // A member counts as registered when the class variable's own Find returns it.
    for (const Member& m : members) {
        mb::TfsClassVariable* cls = global->FindClass(QString::fromLatin1(m.cls));
        ASSERT_NE(cls, nullptr) << m.cls;
        EXPECT_NE(cls->Find(QString::fromLatin1(m.name)), nullptr) << m.cls << "." << m.name;
    }
}

// Tab captions in the widget's page order, the order the tests compare against the items' child
// order.
QStringList tabTexts(const QTabWidget& tabs) {
    QStringList out;
    for (int i = 0; i < tabs.count(); ++i)
        out << tabs.tabText(i);
    return out;
}

// Appends a new item as the last child of tabs; the test later deletes the items it detaches
// itself.
mb::TTabItem* addTab(mb::TTabControl& tabs, const char* text) {
    auto* item = new mb::TTabItem;
    item->SetText(QString::fromLatin1(text));
    tabs.AddObject(item);
    return item;
}

TEST(ExtCtrls, TabPagesFollowTheItemsInChildOrder) {
    mb::TTabControl tabs;
    // The control's widget is expected to be a QTabWidget; the dereference assumes the cast
    // succeeds.
    auto& view = *qobject_cast<QTabWidget*>(tabs.widget());
    mb::TTabItem* one = addTab(tabs, "One");
    mb::TTabItem* two = addTab(tabs, "Two");
    mb::TTabItem* three = addTab(tabs, "Three");
    EXPECT_EQ(tabTexts(view), (QStringList{"One", "Two", "Three"}));
    EXPECT_EQ(tabs.TabCount(), 3);
    // The page at index 1 is the second item's own widget, not a copy of it.
    EXPECT_EQ(view.widget(1), two->widget());
    // With no explicit choice, the first item added is the active tab.
    EXPECT_EQ(tabs.ActiveTab(), one);

    // Moving the child to index 0 moves its page too: One Two Three becomes Three One Two.
    three->SetIndex(0);
    EXPECT_EQ(tabTexts(view), (QStringList{"Three", "One", "Two"}));
    // Exchange swaps the two pages in place: Three One Two becomes Three Two One.
    tabs.Exchange(one, two);
    EXPECT_EQ(tabTexts(view), (QStringList{"Three", "Two", "One"}));
    // Changing an item's text renames its existing tab at index 1, where two now sits.
    two->SetText(QStringLiteral("Deux"));
    EXPECT_EQ(view.tabText(1), QStringLiteral("Deux"));

    tabs.SetActiveTab(one);
    EXPECT_EQ(view.currentWidget(), one->widget());
    // After the exchange one sits at index 2, so TabIndex reports 2.
    EXPECT_EQ(tabs.TabIndex(), 2);
    // An item of no tab control, and nil, change nothing.
    mb::TTabItem stray;
    // stray is no child of tabs; neither it nor nullptr is accepted as the active tab.
    tabs.SetActiveTab(&stray);
    tabs.SetActiveTab(nullptr);
    EXPECT_EQ(tabs.ActiveTab(), one);

    // The item's bounds are its page's, as the tab widget sizes it.
    view.resize(300, 200);
    view.show();
    // The page is laid out only once events run, so sizes are read after processEvents.
    QCoreApplication::processEvents();
    EXPECT_EQ(one->Width(), static_cast<float>(one->widget()->width()));
    EXPECT_EQ(one->Height(), static_cast<float>(one->widget()->height()));
    // The page nearly fills the 300 pixel wide widget, which rules out a default or zero size.
    EXPECT_GT(one->Width(), 250.0f);
    view.hide();

    // An item that leaves takes its page along; one that is freed too.
    two->SetParent(nullptr);
    EXPECT_EQ(tabTexts(view), (QStringList{"Three", "One"}));
    EXPECT_EQ(view.indexOf(two->widget()), -1);
    EXPECT_TRUE(two->widget()->isHidden());
    EXPECT_FALSE(two->widget()->isWindow());
    // A detached item is deleted directly; a still attached one is freed through destroyByScript
    // and its tab goes too.
    delete two;
    three->destroyByScript();
    EXPECT_EQ(tabTexts(view), QStringList{"One"});
    EXPECT_EQ(tabs.TabCount(), 1);

    EXPECT_EQ(&tabs.Tab(0), one);
    // With one tab left, 1 and 100 are past the end and -1 is below it; each must raise EListError
    // naming the index.
    for (int bad : {-1, 1, 100}) {
        try {
            tabs.Tab(bad);
            // Reached only when Tab(bad) returned instead of throwing.
            ADD_FAILURE() << "no error for " << bad;
        } catch (const mb::ScriptError& e) {
            EXPECT_EQ(e.className(), QStringLiteral("EListError"));
            EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
    }
}

// The parent may be the tree or another item, so the same helper builds both levels.
mb::TTreeViewItem* addItem(mb::TFmxObject& parent, const char* text) {
    auto* item = new mb::TTreeViewItem;
    item->SetText(QString::fromLatin1(text));
    parent.AddObject(item);
    return item;
}

// The rows of the view as "text(children)", depth first.
QString rows(const QTreeWidgetItem& row) {
    QStringList parts;
    for (int i = 0; i < row.childCount(); ++i) {
        const QTreeWidgetItem& c = *row.child(i);
        // A row without children gets no parentheses, so a childless top item prints as its bare
        // text.
        parts << c.text(0) + (c.childCount() > 0 ? QStringLiteral("(") + rows(c) + QStringLiteral(")") : QString());
    }
    return parts.join(u' ');
}

TEST(ExtCtrls, TreeRowsFollowTheItems) {
    mb::TTreeView tree;
    QTreeWidget& view = *qobject_cast<QTreeWidget*>(tree.widget());
    mb::TTreeViewItem* fruit = addItem(tree, "fruit");
    mb::TTreeViewItem* apple = addItem(*fruit, "apple");
    mb::TTreeViewItem* pear = addItem(*fruit, "pear");
    mb::TTreeViewItem* veg = addItem(tree, "veg");
    mb::TTreeViewItem* leek = addItem(*veg, "leek");
    EXPECT_EQ(rows(*view.invisibleRootItem()), QStringLiteral("fruit(apple pear) veg(leek)"));

    // Count covers the top level only; GlobalCount covers every item in the tree.
    EXPECT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree.GlobalCount(), 5);
    EXPECT_EQ(fruit->Count(), 2);
    // Global indexes run depth first, parent before children: fruit 0, apple 1, pear 2, veg 3,
    // leek 4.
    struct {
        mb::TTreeViewItem* item;
        int level, global;
        mb::TTreeViewItem* parent;
    } places[] = {
        {fruit, 1, 0, nullptr}, {apple, 2, 1, fruit}, {pear, 2, 2, fruit}, {veg, 1, 3, nullptr}, {leek, 2, 4, veg},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.item->Level(), p.level) << p.item->Text().toStdString();
        EXPECT_EQ(p.item->GlobalIndex(), p.global) << p.item->Text().toStdString();
        EXPECT_EQ(tree.ItemByGlobalIndex(p.global), p.item);
        // Top-level items have no ParentItem, because the tree view is not an item.
        EXPECT_EQ(p.item->ParentItem(), p.parent);
        EXPECT_EQ(p.item->TreeView(), &tree);
    }
    EXPECT_EQ(tree.ItemByText(QStringLiteral("leek")), leek);
    // ItemByText matches case-sensitively, so Leek finds nothing.
    EXPECT_EQ(tree.ItemByText(QStringLiteral("Leek")), nullptr);
    // 5 is one past the last global index, and 2 one past the last top-level index; both give
    // nullptr rather than an error.
    EXPECT_EQ(tree.ItemByGlobalIndex(5), nullptr);
    EXPECT_EQ(tree.ItemByIndex(2), nullptr);
    EXPECT_EQ(fruit->ItemByIndex(1), pear);
    EXPECT_EQ(fruit->ItemByIndex(-1), nullptr);

    // Moving keeps the rows in step, expansion included.
    fruit->SetIsExpanded(true);
    EXPECT_TRUE(fruit->node().isExpanded());
    // Re-parenting appends fruit as veg's last child and keeps its expanded state; pear's level
    // rises from 2 to 3.
    fruit->SetParent(veg);
    EXPECT_EQ(rows(*view.invisibleRootItem()), QStringLiteral("veg(leek fruit(apple pear))"));
    EXPECT_TRUE(fruit->node().isExpanded());
    EXPECT_EQ(pear->Level(), 3);
    // Only fruit is expanded, so CountExpanded is 1.
    EXPECT_EQ(tree.CountExpanded(), 1);
    pear->SetIndex(0);
    EXPECT_EQ(rows(*view.invisibleRootItem()), QStringLiteral("veg(leek fruit(pear apple))"));

    // A drop without a handler moves the item under the one it lands on;
    // onto its own branch it cannot go.
    EXPECT_TRUE(tree.dragItem(*leek, apple));
    EXPECT_EQ(rows(*view.invisibleRootItem()), QStringLiteral("veg(fruit(pear apple(leek)))"));
    // leek now lies in fruit's branch, and fruit onto itself is the same case, so both drops are
    // refused.
    EXPECT_FALSE(tree.dragItem(*fruit, leek));
    EXPECT_FALSE(tree.dragItem(*fruit, fruit));
    // A nullptr target moves apple to the top level, taking its child leek along.
    EXPECT_TRUE(tree.dragItem(*apple, nullptr));
    EXPECT_EQ(rows(*view.invisibleRootItem()), QStringLiteral("veg(fruit(pear)) apple(leek)"));

    // Out of the tree an item keeps its state; freeing takes its rows.
    apple->SetParent(nullptr);
    // A detached item belongs to no tree view and has no global index (-1).
    EXPECT_EQ(apple->TreeView(), nullptr);
    EXPECT_EQ(apple->GlobalIndex(), -1);
    EXPECT_EQ(rows(*view.invisibleRootItem()), QStringLiteral("veg(fruit(pear))"));
    delete apple;
    // Freeing fruit takes pear with it, leaving only veg.
    fruit->destroyByScript();
    EXPECT_EQ(rows(*view.invisibleRootItem()), QStringLiteral("veg"));
    tree.Clear();
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_EQ(tree.GlobalCount(), 0);
}

// The items by index, the counts and the global places are kept between
// changes instead of being worked out at every read: after any mix of adds,
// inserts, moves, exchanges, re-parenting and frees they must be what the
// children say, read right after each change and only now and then.
TEST(ExtCtrls, TreeItemsByIndexFollowEveryChange) {
    // A fixed seed makes the 1500 steps repeat on every run.
    mb::TTreeView tree;
    std::vector<mb::TTreeViewItem*> live;
    std::mt19937 random(11);
    // a and b may be the same item, or nullptr while nothing is live; each case checks for that.
    auto pick = [&]() -> mb::TTreeViewItem* {
        return live.empty() ? nullptr : live[std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(random)];
    };
    // What the children say, worked out afresh.
    auto itemsOf = [](const mb::TFmxObject& parent) {
        std::vector<mb::TTreeViewItem*> out;
        for (mb::TFmxObject* c : parent.Children())
            if (auto* item = dynamic_cast<mb::TTreeViewItem*>(c))
                out.push_back(item);
        return out;
    };
    std::vector<mb::TTreeViewItem*> all;
    // The generic lambda takes itself as a parameter to recurse; it fills all in the same
    // depth-first order that global indexes follow.
    auto collectAll = [&](auto& self, const mb::TFmxObject& parent) -> void {
        for (mb::TTreeViewItem* item : itemsOf(parent)) {
            all.push_back(item);
            self(self, *item);
        }
    };
    // Compares every cached answer with one worked out afresh; step is printed so a failing run
    // can be traced.
    auto check = [&](int step) {
        const auto top = itemsOf(tree);
        ASSERT_EQ(tree.Count(), static_cast<int>(top.size())) << step;
        for (int i = 0; i < tree.Count(); ++i)
            ASSERT_EQ(&tree.Item(i), top[static_cast<std::size_t>(i)]) << step;
        all.clear();
        collectAll(collectAll, tree);
        ASSERT_EQ(tree.GlobalCount(), static_cast<int>(all.size())) << step;
        for (std::size_t i = 0; i < all.size(); ++i) {
            ASSERT_EQ(tree.ItemByGlobalIndex(static_cast<int>(i)), all[i]) << step;
            ASSERT_EQ(all[i]->GlobalIndex(), static_cast<int>(i)) << step;
            const auto children = itemsOf(*all[i]);
            ASSERT_EQ(all[i]->Count(), static_cast<int>(children.size())) << step;
            for (std::size_t j = 0; j < children.size(); ++j)
                ASSERT_EQ(all[i]->ItemByIndex(static_cast<int>(j)), children[j]) << step;
        }
    };
    for (int step = 0; step < 1500; ++step) {
        mb::TTreeViewItem* a = pick();
        mb::TTreeViewItem* b = pick();
        // The counts and lists are read now and then, so that several
        // changes come between two reads too.
        if (step % 3 == 0)
            tree.Count();
        // Nine outcomes; 0 and 1 both add at the top level, so those adds come twice as often as
        // the others.
        switch (std::uniform_int_distribution<int>(0, 8)(random)) {
        case 0:
        case 1:
            live.push_back(addItem(tree, "t"));
            break;
        case 2:
            if (a != nullptr)
                live.push_back(addItem(*a, "c"));
            break;
        case 3:
            if (a != nullptr && a->Parent() != nullptr)
                a->SetIndex(std::uniform_int_distribution<int>(0, a->Parent()->ChildrenCount())(random));
            break;
        case 4:
            // Exchange is asked only of siblings under the same parent.
            if (a != nullptr && b != nullptr && a != b && a->Parent() != nullptr && a->Parent() == b->Parent())
                a->Parent()->Exchange(a, b);
            break;
        case 5:
            // Walking up from b finds whether a is b's ancestor; moving a under its own descendant
            // would make a cycle, so that case is skipped.
            if (a != nullptr && b != nullptr && a != b) {
                bool inBranch = false;
                for (const mb::TTreeViewItem* up = b; up != nullptr; up = up->ParentItem())
                    inBranch = inBranch || up == a;
                if (!inBranch)
                    a->SetParent(b);
            }
            break;
        case 6:
            if (a != nullptr)
                a->SetParent(&tree);
            break;
        case 7:
            if (a != nullptr) {
                // Its branch goes with it.
                std::vector<mb::TTreeViewItem*> gone{a};
                for (std::size_t k = 0; k < gone.size(); ++k)
                    for (mb::TTreeViewItem* c : itemsOf(*gone[k]))
                        gone.push_back(c);
                a->destroyByScript();
                std::erase_if(live, [&](mb::TTreeViewItem* x) { return std::find(gone.begin(), gone.end(), x) != gone.end(); });
            }
            break;
        default:
            if (a != nullptr) {
                // The new item goes to the front of a's parent, or of the tree when a has none.
                mb::TFmxObject* parent = a->Parent() != nullptr ? a->Parent() : static_cast<mb::TFmxObject*>(&tree);
                auto* item = new mb::TTreeViewItem;
                parent->InsertObject(0, item);
                live.push_back(item);
            }
            break;
        }
        // Checks every seventh step and each of the last 99, so both single changes and runs of
        // several are verified.
        if (step % 7 == 0 || step > 1400)
            check(step);
        // An ASSERT inside check only leaves the lambda, so the loop stops here on a fatal
        // failure.
        if (HasFatalFailure())
            return;
    }
    // After Clear the check runs on an empty tree.
    tree.Clear();
    check(-1);
}

} // namespace
