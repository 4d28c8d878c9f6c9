#pragma once

#include "engine/gui/framework/TControl.h"
#include "engine/modules/core/ChildrenOf.h"

#include <vector>

class QTreeWidgetItem;

namespace mb {

class TTreeView;
class TreeNode;

// An item of a tree view: a row of the view's QTreeWidget. Its child items
// are its rows' children, in child order; it keeps its text, expansion and
// check state while it is outside a tree. Its widget never shows.
class TTreeViewItem : public TTextControl {
public:
    TTreeViewItem();
    ~TTreeViewItem() override;

    QString Text() const override;
    void SetText(const QString& text) override;
    bool IsExpanded() const { return expanded_; }
    void SetIsExpanded(bool expanded);
    bool IsChecked() const { return checked_; }
    void SetIsChecked(bool checked);
    bool IsSelected() const;
    void SetIsSelected(bool selected);

    // The child items in order; Item raises the list's index error out of
    // range, ItemByIndex gives nullptr.
    std::vector<TTreeViewItem*> Items() const { return items_.of(*this); }
    int Count() const { return static_cast<int>(items_.of(*this).size()); }
    TTreeViewItem& Item(int index) const;
    TTreeViewItem* ItemByIndex(int index) const;
    // The item of this branch (this one or below) at a point given from
    // this item's top-left corner, or nullptr.
    TTreeViewItem* ItemByPoint(double x, double y) const;
    TTreeView* TreeView() const;
    TTreeViewItem* ParentItem() const;
    // 1 for an item at the top of its branch, one more per item above it.
    int Level() const;
    // The position among all items of the tree, depth first; -1 outside one.
    int GlobalIndex() const;

    QTreeWidgetItem& node() const;
    static TTreeViewItem* of(const QTreeWidgetItem* node);
    // The tree's state in the row again, after the row entered a view.
    void applyState();
    // The check box was clicked.
    void checkClicked(bool checked);
    void expansionChanged(bool expanded) { expanded_ = expanded; }

protected:
    void ParentChanged() override;
    // An item that comes last takes the last row; other changes of the
    // children put every row in place again.
    void ChildrenChanged() override;
    void ChildAppended(TFmxObject& child) override;
    void ChildRemoved(TFmxObject& child) override;
    void placeChild(FmxQtObject& child) override;

private:
    void detach();

    ChildrenOf<TTreeViewItem> items_;
    TreeNode* node_;
    bool expanded_ = false;
    bool checked_ = false;
};

// Puts the rows of the items in the container row in their order.
void syncRows(QTreeWidgetItem& container, const std::vector<TTreeViewItem*>& items);
// Puts the item's row last in a container (a row, or a tree's root).
void appendRow(QTreeWidgetItem& container, TTreeViewItem& item);

} // namespace mb
