// Lists, combo boxes, memos, trees and menus follow their items one by one: after
// any mix of changes, through the lines or through the items, the lines,
// the items and the rows of the view agree, and an item added, inserted or
// removed touches no other row.
#include "GuiScript.h"
#include "support/TestSupport.h"

#include "engine/gui/extended/TTreeView.h"
#include "engine/gui/extended/TTreeViewItem.h"
#include "engine/gui/forms/TListBox.h"
#include "engine/gui/forms/TLiveStrings.h"
#include "engine/gui/forms/TMemo.h"
#include "engine/gui/menus/TMenuItem.h"
#include "engine/gui/menus/TPopupMenu.h"

#include <QAction>
#include <QActionEvent>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <random>

namespace {

// The items' texts, read through the control, in index order.
QStringList itemTexts(const mb::TItemsControl& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.ListItem(i)->Text();
    return out;
}

// The view's row texts in row order, for comparison with the lines.
QStringList rowTexts(const QListWidget& v) {
    QStringList out;
    for (int i = 0; i < v.count(); ++i)
        out << v.item(i)->text();
    return out;
}

QStringList rowTexts(const QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

// pick(n) is in 0..n-1, or 0 when n <= 0. Add has two of the ten slots. Insert may choose count,
// which appends. Deletes, text changes and moves are skipped on an empty list, and moves on a
// single item. The text "t<step>" is new each step, so a row out of place shows up.
template <class List> void changeAtRandom(List& list, std::mt19937& random, int step) {
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
    mb::TLiveStrings& lines = list.Items();
    const int count = list.Count();
    const QString text = QStringLiteral("t%1").arg(step);
    switch (pick(10)) {
    case 0:
    case 1:
        lines.Add(text);
        break;
    case 2:
        lines.Insert(pick(count + 1), text);
        break;
    case 3:
        if (count > 0)
            lines.Delete(pick(count));
        break;
    case 4:
        if (count > 0)
            lines.SetStrings(pick(count), text);
        break;
    case 5: {
        // Cases 5 to 8 change the list through its items rather than its lines: add a child, free
        // it by script, unparent then delete it, or set its text.
        auto* item = new mb::TListBoxItem; // the list frees it
        item->SetText(text);
        item->SetParent(&list);
        break;
    }
    case 6:
        if (count > 0)
            list.ListItem(pick(count))->destroyByScript();
        break;
    case 7:
        if (count > 0) {
            mb::TListBoxItem* item = list.ListItem(pick(count));
            item->SetParent(nullptr);
            delete item;
        }
        break;
    case 8:
        if (count > 0)
            list.ListItem(pick(count))->SetText(text);
        break;
    default:
        if (count > 1)
            list.ListItem(pick(count))->SetIndex(pick(count));
        break;
    }
}

// The fixed seed makes the run repeatable. Both controls draw from one generator, so each step
// changes both, and all three views must match after every step. Four cases add and three remove,
// so the list grows to well over 50.
TEST(ItemLists, LinesItemsAndRowsAgreeAfterEveryChange) {
    mb::TListBox listBox;
    mb::TComboBox combo;
    std::mt19937 random(7);
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        changeAtRandom(listBox, random, step);
        changeAtRandom(combo, random, step);
        ASSERT_EQ(itemTexts(listBox), listBox.Items().lines());
        ASSERT_EQ(rowTexts(listBox.view()), listBox.Items().lines());
        ASSERT_EQ(itemTexts(combo), combo.Items().lines());
        ASSERT_EQ(rowTexts(combo.combo()), combo.Items().lines());
    }
    EXPECT_GT(listBox.Count(), 50);
}

TEST(ItemLists, AnItemAddedInsertedOrRemovedLeavesTheOtherRowsAlone) {
    mb::TListBox listBox;
    mb::TComboBox combo;
    int removedRows = 0;
    for (QAbstractItemModel* model : {listBox.view().model(), combo.combo().model()})
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++removedRows; });
    for (int i = 0; i < 300; ++i) {
        listBox.Items().Add(QStringLiteral("line %1").arg(i));
        combo.Items().Add(QStringLiteral("line %1").arg(i));
        auto* item = new mb::TListBoxItem;
        item->SetText(QStringLiteral("item %1").arg(i));
        item->SetParent(&listBox);
    }
    EXPECT_EQ(removedRows, 0);
    EXPECT_EQ(listBox.Count(), 600);
    listBox.ListItem(10)->destroyByScript();
    combo.Items().Delete(10);
    EXPECT_EQ(removedRows, 2) << "one row each";
    EXPECT_EQ(listBox.Items().Strings(10), "item 5");
    EXPECT_EQ(combo.combo().itemText(10), "line 11");

    // A line inserted before others takes its row alone; the current row stays.
    listBox.SetItemIndex(20);
    combo.SetItemIndex(20);
    // Neither insert removes a row, and ItemIndex still reads 20.
    listBox.Items().Insert(5, QStringLiteral("new"));
    combo.Items().Insert(5, QStringLiteral("new"));
    EXPECT_EQ(removedRows, 2);
    EXPECT_EQ(listBox.view().item(5)->text(), "new");
    EXPECT_EQ(listBox.ListItem(5)->Text(), "new");
    EXPECT_EQ(combo.combo().itemText(5), "new");
    EXPECT_EQ(listBox.ItemIndex(), 20);
    EXPECT_EQ(combo.ItemIndex(), 20);
}

TEST(ItemLists, AMemoShowsItsLinesAfterEveryChangeEachInItsOwnParagraph) {
    mb::TMemo memo;
    mb::TLiveStrings& lines = memo.Lines();
    QTextDocument& doc = *memo.editor().document();
    // What the last change did to the document: where, how much went, how much came.
    int at = -1, removed = 0, added = 0;
    QObject::connect(&doc, &QTextDocument::contentsChange, [&](int position, int charsRemoved, int charsAdded) {
        at = position;
        removed = charsRemoved;
        added = charsAdded;
    });
    std::mt19937 random(5);
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        const int count = lines.Count();
        // Mostly plain lines; now and then an empty one, or one that holds a break.
        const QString text = step % 97 == 5 ? QStringLiteral("two\nlines %1").arg(step)
                             : step % 13 == 0 ? QString()
                                              : QStringLiteral("line %1").arg(step);
        switch (pick(12)) {
        case 0:
            lines.Insert(pick(count + 1), text);
            break;
        case 1:
        case 2:
            if (count > 0)
                lines.Delete(pick(count));
            break;
        case 3:
            if (count > 0)
                lines.SetStrings(pick(count), text);
            break;
        case 4:
            if (step % 200 == 4)
                lines.Clear();
            break;
        default:
            lines.Add(text);
            break;
        }
        // The editor must hold exactly the lines joined by breaks, and no script change may become
        // an undo step.
        ASSERT_EQ(memo.editor().toPlainText(), lines.lines().join(QLatin1Char('\n')));
        ASSERT_FALSE(doc.isUndoAvailable()) << "the script's change is no step the user undoes";
    }
    EXPECT_GT(lines.Count(), 100);

    // A line that comes, goes or changes touches its own paragraph alone.
    lines.Clear();
    for (int i = 0; i < 300; ++i)
        lines.Add(QStringLiteral("line %1").arg(i));
    const int length = static_cast<int>(memo.editor().toPlainText().size());
    // Appending at the end inserts at the old length and adds 5 characters: a break and "last".
    lines.Add(QStringLiteral("last"));
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(at, length);
    EXPECT_EQ(added, 5);
    lines.Delete(150);
    EXPECT_EQ(removed, 9); // "line 150" and a break
    lines.SetStrings(3, QStringLiteral("third"));
    EXPECT_EQ(at, 21);
    EXPECT_EQ(removed, 6);
    lines.Insert(1, QStringLiteral("one"));
    EXPECT_EQ(at, 7);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(added, 4);
    EXPECT_EQ(doc.blockCount(), 301);
    EXPECT_EQ(doc.findBlockByNumber(1).text(), QStringLiteral("one"));
    EXPECT_EQ(doc.findBlockByNumber(4).text(), QStringLiteral("third"));
}

// The actions a menu shows, in order.
QStringList actionTexts(const QWidget& menu) {
    QStringList out;
    for (const QAction* a : menu.actions())
        out << a->text();
    return out;
}

class CountActionEvents : public QObject {
public:
    // ActionRemoved events seen. Returning false lets each event pass on.
    int removed = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ActionRemoved)
            ++removed;
        return false;
    }
};

// The lines of a memo, a list and a combo box are string lists: a file they
// load is saved in its encoding and with its mark, also after the user
// changed the memo's text.
TEST(ItemLists, LinesAndItemsKeepTheirFilesEncodingAndMark) {
    mbtest::TempDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // UTF-16 big-endian with a byte-order mark, loaded into the memo.
    const QByteArray utf16 = QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(
        QStringLiteral("Gr\u00FC\u00DFe\nzwei\n"));
    const QByteArray utf8Mark = "\xEF\xBB\xBF"
                                "eins\nzwei\n";

    mb::TMemo memo;
    ASSERT_TRUE(mbtest::writeFile(in, utf16));
    memo.Lines().LoadFromFile(in);
    EXPECT_EQ(memo.editor().toPlainText(), QStringLiteral("Gr\u00FC\u00DFe\nzwei"));
    // This edits the editor directly, not through Lines, so the save must take the editor's
    // current text. The file comes back in its encoding with its mark and a final break.
    memo.editor().appendPlainText(QStringLiteral("drei")); // as the user types
    memo.Lines().SaveToFile(out);
    EXPECT_EQ(mbtest::readFile(out),
              QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(
                  QStringLiteral("Gr\u00FC\u00DFe\nzwei\ndrei\n")));

    ASSERT_TRUE(mbtest::writeFile(in, utf8Mark));
    mb::TListBox listBox;
    mb::TComboBox combo;
    // Both string lists must save the UTF-8 file with its mark byte for byte.
    for (mb::TLiveStrings* items : {&listBox.Items(), &combo.Items()}) {
        items->LoadFromFile(in);
        items->SaveToFile(out);
        EXPECT_EQ(mbtest::readFile(out), utf8Mark);
    }
}

TEST(ItemLists, MenusAndTreesFollowTheirItems) {
    mb::TPopupMenu popup;
    auto* sub = new mb::TMenuItem; // the pop-up frees it
    sub->SetText(QStringLiteral("sub"));
    sub->SetParent(&popup);
    CountActionEvents popupEvents, subEvents;
    popup.menu().installEventFilter(&popupEvents);
    std::vector<mb::TMenuItem*> items;
    for (int i = 0; i < 100; ++i) {
        auto* item = new mb::TMenuItem;
        item->SetText(QStringLiteral("%1").arg(i));
        // Even items go to the pop-up and odd ones to sub, which came first. The pop-up then shows
        // sub and 50 items, 51 actions.
        item->SetParent(i % 2 == 0 ? static_cast<mb::TFmxObject*>(&popup) : sub);
        items.push_back(item);
        if (i == 1)
            sub->subMenu()->installEventFilter(&subEvents);
    }
    EXPECT_EQ(popupEvents.removed + subEvents.removed, 0) << "an item added last rebuilt its menu";
    ASSERT_NE(sub->subMenu(), nullptr);
    EXPECT_EQ(actionTexts(popup.menu()).size(), 51);
    EXPECT_EQ(actionTexts(*sub->subMenu()).mid(0, 3), (QStringList{"1", "3", "5"}));
    // Items go: freed, taken out, moved to the other menu; the order holds.
    delete items[2];
    items[4]->SetParent(nullptr);
    items[6]->SetParent(sub);
    items[1]->SetIndex(3);
    EXPECT_EQ(actionTexts(popup.menu()).mid(0, 4), (QStringList{"sub", "0", "8", "10"}));
    EXPECT_EQ(actionTexts(*sub->subMenu()).mid(0, 4), (QStringList{"3", "5", "7", "1"}));
    EXPECT_EQ(actionTexts(*sub->subMenu()).last(), "6");
    // Taken out of its parent, no owner frees this item any more.
    delete items[4];
    // The last sub-item going takes the sub-menu with it.
    mb::TMenuItem lone;
    auto* only = new mb::TMenuItem;
    only->SetParent(&lone);
    EXPECT_NE(lone.subMenu(), nullptr);
    only->SetParent(nullptr);
    EXPECT_EQ(lone.subMenu(), nullptr);
    delete only;

    // A tree: items under the tree and under items, in child order.
    mb::TTreeView tree;
    std::vector<mb::TTreeViewItem*> nodes;
    // Nodes 0 to 19 sit on the tree. Node i from 20 on goes under node i % 20, so node 5 holds 25
    // and 45.
    for (int i = 0; i < 60; ++i) {
        auto* node = new mb::TTreeViewItem; // its parent frees it
        node->SetText(QStringLiteral("%1").arg(i));
        node->SetParent(i < 20 ? static_cast<mb::TFmxObject*>(&tree) : nodes[static_cast<std::size_t>(i % 20)]);
        nodes.push_back(node);
    }
    // Node 5 becomes the first top-level row. Deleting node 7 also takes 27 and 47. Node 45 leaves
    // node 5 for the end of the tree, leaving 20 top-level nodes.
    nodes[5]->SetIndex(0);
    delete nodes[7];
    nodes[45]->SetParent(&tree);
    auto* view = qobject_cast<QTreeWidget*>(tree.widget());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->topLevelItemCount(), tree.Count());
    // Each top-level row and each child row must be the very QTreeWidgetItem its item owns, in the
    // same order.
    for (int i = 0; i < tree.Count(); ++i) {
        EXPECT_EQ(view->topLevelItem(i), &tree.Item(i).node()) << i;
        const mb::TTreeViewItem& top = tree.Item(i);
        ASSERT_EQ(top.node().childCount(), top.Count()) << i;
        for (int j = 0; j < top.Count(); ++j)
            EXPECT_EQ(top.node().child(j), &top.Item(j).node()) << i << " " << j;
    }
    EXPECT_EQ(view->topLevelItem(0)->text(0), "5");
    EXPECT_EQ(view->topLevelItem(view->topLevelItemCount() - 1)->text(0), "45");
}

} // namespace
