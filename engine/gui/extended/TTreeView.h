#pragma once

#include "engine/gui/framework/TControl.h"
#include "engine/modules/core/ChildrenOf.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class QTreeWidget;

namespace mb {

class TTreeViewItem;

// A tree of items over a QTreeWidget: the tree items among its children
// are its top rows. OnChange reports a change of the selection, OnChangeCheck
// a check box clicked (ShowCheckboxes) or IsChecked set, and OnDragChange an
// item dragged onto another (AllowDrag): the handler may refuse the move;
// otherwise the item becomes the last child of the one it was dropped on,
// or a top item when dropped below the rows.
class TTreeView : public TStyledControl {
public:
    TTreeView();
    ~TTreeView() override;

    std::vector<TTreeViewItem*> Items() const { return items_.of(*this); }
    int Count() const { return static_cast<int>(items_.of(*this).size()); }
    // Raises the list's index error out of range.
    TTreeViewItem& Item(int index) const;
    TTreeViewItem* ItemByIndex(int index) const;
    // Every item, depth first.
    std::vector<TTreeViewItem*> AllItems() const { return allItems(); }
    int GlobalCount() const { return static_cast<int>(allItems().size()); }
    // The item's place among AllItems, or -1.
    int GlobalIndexOf(const TTreeViewItem* item) const;
    TTreeViewItem* ItemByGlobalIndex(int index) const;
    // The items whose IsExpanded is set.
    int CountExpanded() const;
    // The first item, depth first, whose text is the text; nullptr when none.
    TTreeViewItem* ItemByText(const QString& text) const;
    // The item at a point of the control, or nullptr.
    TTreeViewItem* ItemByPoint(double x, double y) const;
    TTreeViewItem* Selected() const;
    // nil clears the selection; an item of another tree changes nothing.
    void SetSelected(TTreeViewItem* item);

    // Frees every item.
    void Clear();
    void CollapseAll();
    void ExpandAll();

    bool ShowCheckboxes() const { return showCheckboxes_; }
    void SetShowCheckboxes(bool show);
    bool AllowDrag() const;
    void SetAllowDrag(bool allow);

    // An item dropped onto another (nullptr: below the rows): asks
    // OnDragChange, then moves it. True when it moved.
    bool dragItem(TTreeViewItem& source, TTreeViewItem* dest);
    void checkChanged();

protected:
    // An item that comes last takes the last row; other changes of the
    // children put every row in place again.
    void ChildrenChanged() override;
    void ChildAppended(TFmxObject& child) override;
    void ChildRemoved(TFmxObject& child) override;
    void placeChild(FmxQtObject& child) override;

private:
    QTreeWidget* view() const;
    // Every item, depth first, worked out again after any tree changed.
    const std::vector<TTreeViewItem*>& allItems() const;

    ChildrenOf<TTreeViewItem> items_;
    mutable std::vector<TTreeViewItem*> all_;
    mutable std::unordered_map<const TTreeViewItem*, int> allIndex_;
    mutable std::uint64_t allVersion_ = 0;
    mutable bool allValid_ = false;
    bool showCheckboxes_ = false;
    bool quiet_ = false;
};

} // namespace mb
