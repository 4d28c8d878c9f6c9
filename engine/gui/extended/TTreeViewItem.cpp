/*
 * Pairs each tree item with a QTreeWidgetItem row, a TreeNode that points back to the item, and
 * keeps the rows in the same order as the item's child items. Notifications from the object tree
 * drive the rows: ChildAppended appends a row, ChildrenChanged reorders them with syncRows, and
 * ParentChanged detaches the row from its old container. After a row moves, applyState writes the
 * stored check and expansion state back into it and into every row below it. The item creates the
 * row in its constructor and deletes it in its destructor. Check changes are reported to the
 * TTreeView that is reached by climbing through item parents only.
 */
#include "engine/gui/extended/TTreeViewItem.h"

#include "engine/gui/extended/TTreeView.h"
#include "engine/values/ScriptError.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace mb {

// A row that knows its item, so that of() can map a row handed out by the QTreeWidget back to the
// item; rows of any other class map to nullptr.
class TreeNode : public QTreeWidgetItem {
public:
    explicit TreeNode(TTreeViewItem& item) : item_(item) {}
    TTreeViewItem& item() const { return item_; }

private:
    TTreeViewItem& item_;
};

// The row lives as long as the item, so text, check state and expansion can be set before the item
// is in any tree.
TTreeViewItem::TTreeViewItem() : node_(new TreeNode(*this)) {}

TTreeViewItem::~TTreeViewItem() {
    // The rows of the children go with the children; those of freed ones
    // that wait to be destroyed stay theirs.
    DestroyChildren();
    detach();
    // Deleting a QTreeWidgetItem also deletes its child rows, so the remaining ones, which belong
    // to freed children that are still waiting to be destroyed, are taken out before the delete.
    while (node_->childCount() > 0)
        node_->takeChild(node_->childCount() - 1);
    delete node_;
}

TTreeViewItem* TTreeViewItem::of(const QTreeWidgetItem* node) {
    auto* n = dynamic_cast<const TreeNode*>(node);
    return n != nullptr ? &n->item() : nullptr;
}

QTreeWidgetItem& TTreeViewItem::node() const {
    return *node_;
}

QString TTreeViewItem::Text() const {
    return node_->text(0);
}

void TTreeViewItem::SetText(const QString& text) {
    node_->setText(0, text);
}

// A row that is not in a view does not keep its expansion, so the value is also kept in expanded_
// for applyState to restore later.
void TTreeViewItem::SetIsExpanded(bool expanded) {
    expanded_ = expanded;
    node_->setExpanded(expanded);
}

// Setting the value it already has changes nothing and sends no notification; otherwise the row is
// rewritten through applyState before the tree hears of the change.
void TTreeViewItem::SetIsChecked(bool checked) {
    if (checked == checked_)
        return;
    checked_ = checked;
    applyState();
    if (TTreeView* tree = TreeView())
        tree->checkChanged();
}

// The row already shows the click, so only the stored state changes; calling applyState here would
// also walk every row below this one.
void TTreeViewItem::checkClicked(bool checked) {
    if (checked == checked_)
        return;
    checked_ = checked;
    if (TTreeView* tree = TreeView())
        tree->checkChanged();
}

bool TTreeViewItem::IsSelected() const {
    return node_->isSelected();
}

void TTreeViewItem::SetIsSelected(bool selected) {
    node_->setSelected(selected);
}

TTreeViewItem& TTreeViewItem::Item(int index) const {
    TTreeViewItem* item = ItemByIndex(index);
    if (item == nullptr)
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return *item;
}

TTreeViewItem* TTreeViewItem::ItemByIndex(int index) const {
    const std::vector<TTreeViewItem*>& items = items_.of(*this);
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

// The point is turned into view coordinates from this row's visual rect; an empty rect, for a row
// that is not shown, gives nullptr. The row found there only counts if walking up from it reaches
// this item. For example, for a row at (0,40), the point (5,30) looks at (5,70); if a sibling's
// row is there, the walk never meets this item and nullptr is returned.
TTreeViewItem* TTreeViewItem::ItemByPoint(double x, double y) const {
    QTreeWidget* view = node_->treeWidget();
    if (view == nullptr)
        return nullptr;
    const QRect row = view->visualItemRect(node_);
    if (!row.isValid())
        return nullptr;
    TTreeViewItem* hit = of(view->itemAt(row.topLeft() + QPoint(static_cast<int>(x), static_cast<int>(y))));
    for (const TTreeViewItem* up = hit; up != nullptr; up = up->ParentItem())
        if (up == this)
            return hit;
    return nullptr;
}

TTreeView* TTreeViewItem::TreeView() const {
    // Only item parents are climbed through; any other kind of parent ends the search, so an item
    // placed under some other control has no tree.
    for (TFmxObject* p = Parent(); p != nullptr; p = p->Parent()) {
        if (auto* tree = dynamic_cast<TTreeView*>(p))
            return tree;
        if (dynamic_cast<TTreeViewItem*>(p) == nullptr)
            return nullptr;
    }
    return nullptr;
}

TTreeViewItem* TTreeViewItem::ParentItem() const {
    return dynamic_cast<TTreeViewItem*>(Parent());
}

// Example: an item whose parent item sits directly under the tree has level 2.
int TTreeViewItem::Level() const {
    int level = 1;
    for (const TTreeViewItem* up = ParentItem(); up != nullptr; up = up->ParentItem())
        ++level;
    return level;
}

int TTreeViewItem::GlobalIndex() const {
    TTreeView* tree = TreeView();
    if (tree == nullptr)
        return -1;
    return tree->GlobalIndexOf(this);
}

void TTreeViewItem::applyState() {
    TTreeView* tree = TreeView();
    // When the tree hides checkboxes, or there is no tree, the check-state data is cleared rather
    // than set to Unchecked, so no box is drawn at all.
    if (tree != nullptr && tree->ShowCheckboxes())
        node_->setCheckState(0, checked_ ? Qt::Checked : Qt::Unchecked);
    else
        node_->setData(0, Qt::CheckStateRole, QVariant());
    node_->setExpanded(expanded_);
    for (TTreeViewItem* child : Items())
        child->applyState();
}

void TTreeViewItem::detach() {
    // The last row is taken without a search: items freed from the last
    // (Clear) cost the same whatever their number.
    if (QTreeWidgetItem* up = node_->parent()) {
        const int last = up->childCount() - 1;
        if (last >= 0 && up->child(last) == node_)
            up->takeChild(last);
        else
            up->removeChild(node_);
    } else if (QTreeWidget* view = node_->treeWidget()) {
        const int last = view->topLevelItemCount() - 1;
        view->takeTopLevelItem(last >= 0 && view->topLevelItem(last) == node_ ? last
                                                                                : view->indexOfTopLevelItem(node_));
    }
}

void TTreeViewItem::ParentChanged() {
    // A freed item leaves its row where it is until it is destroyed: the
    // view may be in the middle of a change of its rows or its selection.
    if (IsFreed())
        return;
    // The row leaves its old container here; the new parent item puts it back when that parent
    // lists the item among its children.
    detach();
    // Rows show the item; its own widget stays out of sight.
    if (dynamic_cast<TTreeViewItem*>(Parent()) != nullptr || dynamic_cast<TTreeView*>(Parent()) != nullptr)
        placeWidget();
}

void TTreeViewItem::ChildrenChanged() {
    syncRows(*node_, Items());
}

// Only the list of child items changes here; the child's row leaves through the child's own
// ParentChanged.
void TTreeViewItem::ChildRemoved(TFmxObject& child) {
    items_.removed(*this, child);
    TTextControl::ChildRemoved(child);
}

void TTreeViewItem::ChildAppended(TFmxObject& child) {
    items_.appended(*this, child);
    if (auto* item = dynamic_cast<TTreeViewItem*>(&child))
        appendRow(*node_, *item);
    else
        TTextControl::ChildAppended(child);
}

void TTreeViewItem::placeChild(FmxQtObject& child) {
    // An item's row is placed when the item has come among the children.
    if (dynamic_cast<TTreeViewItem*>(&child) == nullptr)
        TTextControl::placeChild(child);
}

// A row that is already last in this container stays where it is and is not re-applied. Otherwise
// it is taken from its old parent row or from the view's top level, added last, and given the
// item's stored check and expansion state.
void appendRow(QTreeWidgetItem& container, TTreeViewItem& item) {
    QTreeWidgetItem* row = &item.node();
    if (row->parent() == &container && container.indexOfChild(row) == container.childCount() - 1)
        return;
    if (QTreeWidgetItem* up = row->parent())
        up->removeChild(row);
    else if (QTreeWidget* view = row->treeWidget())
        view->takeTopLevelItem(view->indexOfTopLevelItem(row));
    container.addChild(row);
    item.applyState();
}

// Walks the items by position and moves only rows that are not already at their index. Example:
// rows [A,B,C] and items [B,A,C]: at 0 the row A is not B, so B is taken out (leaving [A,C]) and
// inserted at 0, giving [B,A,C]; positions 1 and 2 then already match. Rows past the last item are
// left untouched.
void syncRows(QTreeWidgetItem& container, const std::vector<TTreeViewItem*>& items) {
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        TTreeViewItem& item = *items[static_cast<std::size_t>(i)];
        QTreeWidgetItem* row = &item.node();
        if (container.child(i) == row)
            continue;
        if (QTreeWidgetItem* up = row->parent())
            up->removeChild(row);
        else if (QTreeWidget* view = row->treeWidget())
            view->takeTopLevelItem(view->indexOfTopLevelItem(row));
        container.insertChild(i, row);
        item.applyState();
    }
}

} // namespace mb
