/*
 * Mirrors a tree of item objects in a QTreeWidget. items_ tracks the top items: ChildAppended adds
 * a row for an item that comes last, and ChildrenChanged rebuilds the rows under the root. quiet_
 * is raised while the control changes rows itself, so the view's selection and check signals reach
 * scripts only for user or script actions. allItems caches a depth-first list of every item, keyed
 * by treesVersion, with an index map built lazily beside it. The widget catches its own drops and
 * hands them to dragItem, which asks OnDragChange before moving the item.
 */
#include "engine/gui/extended/TTreeView.h"

#include "engine/events/TfsEventArgs.h"
#include "engine/gui/extended/TTreeViewItem.h"
#include "engine/values/ScriptError.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTreeWidget>

namespace mb {

namespace {

// A drop of one of its own rows is the tree view's to carry out.
class TreeWidget : public QTreeWidget {
public:
    // One column fills the width under a hidden header.
    explicit TreeWidget(TTreeView& tree) : tree_(tree) {
        setHeaderHidden(true);
        setColumnCount(1);
        header()->setStretchLastSection(true);
    }

protected:
    void dropEvent(QDropEvent* e) override {
        // Drops from other widgets or applications are refused.
        if (e->source() != this) {
            e->ignore();
            return;
        }
        // The dragged row is the current one. A drop below the rows has no destination row and so
        // asks for a top item.
        TTreeViewItem* source = TTreeViewItem::of(currentItem());
        TTreeViewItem* dest = TTreeViewItem::of(itemAt(e->position().toPoint()));
        // The base dropEvent is not run, so the drag state, auto-scrolling and viewport repaint it
        // would handle are done here.
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
        // Refused either way, so that the drag does not take the row away as well.
        e->ignore();
        if (source != nullptr)
            tree_.dragItem(*source, dest);
    }

private:
    TTreeView& tree_;
};

// Walks in pre-order, each item before its own items: A with A1 and A2, then B, gives A, A1, A2,
// B.
void collect(const std::vector<TTreeViewItem*>& items, std::vector<TTreeViewItem*>& out) {
    for (TTreeViewItem* item : items) {
        out.push_back(item);
        collect(item->Items(), out);
    }
}

} // namespace

TTreeView::TTreeView() : TStyledControl(new TreeWidget(*this)) {
    QTreeWidget* v = view();
    // Selection changes that the control makes itself under quiet_ are not reported.
    QObject::connect(v, &QTreeWidget::itemSelectionChanged, v, [this] {
        if (quiet_)
            return;
        TfsEventArgs a;
        fire(QStringLiteral("OnChange"), a);
    });
    QObject::connect(v, &QTreeWidget::itemChanged, v, [this](QTreeWidgetItem* row, int) {
        TTreeViewItem* item = TTreeViewItem::of(row);
        // itemChanged fires for any change to a row's data, including its caption. It counts as a
        // click only when the row has a check state, check boxes are shown, and the change is not
        // one of the control's own updates.
        if (item == nullptr || quiet_ || !showCheckboxes_)
            return;
        const QVariant state = row->data(0, Qt::CheckStateRole);
        if (state.isValid())
            item->checkClicked(state.toInt() == Qt::Checked);
    });
    QObject::connect(v, &QTreeWidget::itemExpanded, v, [](QTreeWidgetItem* row) {
        if (TTreeViewItem* item = TTreeViewItem::of(row))
            item->expansionChanged(true);
    });
    QObject::connect(v, &QTreeWidget::itemCollapsed, v, [](QTreeWidgetItem* row) {
        if (TTreeViewItem* item = TTreeViewItem::of(row))
            item->expansionChanged(false);
    });
}

TTreeView::~TTreeView() {
    // The rows go while the view still knows it is going.
    quiet_ = true;
    DestroyChildren();
    // Rows of freed items that wait to be destroyed stay theirs.
    if (QTreeWidget* v = view())
        while (v->topLevelItemCount() > 0)
            v->takeTopLevelItem(v->topLevelItemCount() - 1);
}

QTreeWidget* TTreeView::view() const {
    return qobject_cast<QTreeWidget*>(widget());
}

TTreeViewItem& TTreeView::Item(int index) const {
    TTreeViewItem* item = ItemByIndex(index);
    if (item == nullptr)
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return *item;
}

TTreeViewItem* TTreeView::ItemByIndex(int index) const {
    const std::vector<TTreeViewItem*>& items = items_.of(*this);
    // An index out of range gives nullptr; Item turns that into the list's index error.
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

const std::vector<TTreeViewItem*>& TTreeView::allItems() const {
    // The list is rebuilt on first use or when treesVersion has moved on since the last build. The
    // index map is emptied so that GlobalIndexOf refills it for the new list.
    if (!allValid_ || allVersion_ != treesVersion()) {
        all_.clear();
        collect(Items(), all_);
        allIndex_.clear();
        allVersion_ = treesVersion();
        allValid_ = true;
    }
    return all_;
}

int TTreeView::GlobalIndexOf(const TTreeViewItem* item) const {
    const std::vector<TTreeViewItem*>& all = allItems();
    // The places are looked up once per state of the trees.
    if (allIndex_.empty() && !all.empty())
        for (std::size_t i = 0; i < all.size(); ++i)
            allIndex_.emplace(all[i], static_cast<int>(i));
    // An item of another tree, or nullptr, is not in the map and gives -1. With A, A1, A2, B, the
    // item A2 gives 2.
    const auto it = allIndex_.find(item);
    return it != allIndex_.end() ? it->second : -1;
}

TTreeViewItem* TTreeView::ItemByGlobalIndex(int index) const {
    const std::vector<TTreeViewItem*>& all = allItems();
    return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(index)] : nullptr;
}

int TTreeView::CountExpanded() const {
    int n = 0;
    // Items under collapsed parents count too, since AllItems holds the whole tree.
    for (const TTreeViewItem* item : AllItems())
        n += item->IsExpanded() ? 1 : 0;
    return n;
}

// The match is exact and case-sensitive.
TTreeViewItem* TTreeView::ItemByText(const QString& text) const {
    for (TTreeViewItem* item : AllItems())
        if (item->Text() == text)
            return item;
    return nullptr;
}

TTreeViewItem* TTreeView::ItemByPoint(double x, double y) const {
    QTreeWidget* v = view();
    if (v == nullptr)
        return nullptr;
    // Control coordinates are truncated to whole pixels and mapped into the viewport, whose
    // coordinates itemAt expects.
    const QPoint at = v->viewport()->mapFrom(v, QPoint(static_cast<int>(x), static_cast<int>(y)));
    return TTreeViewItem::of(v->itemAt(at));
}

TTreeViewItem* TTreeView::Selected() const {
    QTreeWidget* v = view();
    if (v == nullptr)
        return nullptr;
    const QList<QTreeWidgetItem*> rows = v->selectedItems();
    // With several rows selected, this returns the first that selectedItems lists.
    return rows.isEmpty() ? nullptr : TTreeViewItem::of(rows.front());
}

void TTreeView::SetSelected(TTreeViewItem* item) {
    QTreeWidget* v = view();
    if (v == nullptr)
        return;
    if (item == nullptr) {
        v->clearSelection();
        v->setCurrentItem(nullptr);
    } else if (item->TreeView() == this) {
        // The item is selected by making its row current.
        v->setCurrentItem(&item->node());
    }
}

// Worked case: with five children, freeing the last leaves four. If its handlers free two more,
// the next i is min(4, 2) - 1 = 1. Children that are not items are passed over.
void TTreeView::Clear() {
    // From the last, reading the children afresh: the handlers that a row's
    // removal lets run may free other items meanwhile.
    for (int i = ChildrenCount() - 1; i >= 0; i = std::min(i, ChildrenCount()) - 1)
        if (auto* item = dynamic_cast<TTreeViewItem*>(Child(i)))
            item->destroyByScript();
}

void TTreeView::CollapseAll() {
    for (TTreeViewItem* item : AllItems())
        item->SetIsExpanded(false);
}

void TTreeView::ExpandAll() {
    for (TTreeViewItem* item : AllItems())
        item->SetIsExpanded(true);
}

void TTreeView::SetShowCheckboxes(bool show) {
    showCheckboxes_ = show;
    // Rows are re-applied under quiet_ so the check-state changes this causes are not taken for
    // clicks. Only the top items are handed to applyState.
    const QScopedValueRollback quiet(quiet_, true);
    for (TTreeViewItem* item : Items())
        item->applyState();
}

bool TTreeView::AllowDrag() const {
    return view() != nullptr && view()->dragDropMode() == QAbstractItemView::InternalMove;
}

void TTreeView::SetAllowDrag(bool allow) {
    if (QTreeWidget* v = view())
        v->setDragDropMode(allow ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

bool TTreeView::dragItem(TTreeViewItem& source, TTreeViewItem* dest) {
    // Both items must belong to this tree; otherwise the drop does nothing.
    if (source.TreeView() != this || (dest != nullptr && dest->TreeView() != this))
        return false;
    // Onto itself or into its own branch it cannot go.
    for (const TTreeViewItem* up = dest; up != nullptr; up = up->ParentItem())
        if (up == &source)
            return false;
    // Items the handler frees stay until it has returned.
    const Busy keepSource(&source, Busy::Event);
    const Busy keepDest(dest, Busy::Event);
    TfsEventArgs a;
    a.SourceItem = &source;
    a.DestItem = dest;
    // Allow starts true, so a handler that leaves it alone lets the move go ahead.
    a.Allow = true;
    fire(QStringLiteral("OnDragChange"), a);
    // After the handler, the move is abandoned if the handler refused it, or if it freed this
    // control or either item or moved either item to another tree.
    if (!a.Allow || IsFreed() || source.IsFreed() || (dest != nullptr && dest->IsFreed()) ||
        source.TreeView() != this || (dest != nullptr && dest->TreeView() != this))
        return false;
    // The handler may have moved them; the move must still make a tree.
    for (const TTreeViewItem* up = dest; up != nullptr; up = up->ParentItem())
        if (up == &source)
            return false;
    // Selection is read before the move, because reparenting the row may clear it.
    const bool selected = source.IsSelected();
    {
        // The row's removal and reinsertion happen under quiet_, so they do not reach OnChange.
        const QScopedValueRollback quiet(quiet_, true);
        if (dest != nullptr)
            source.SetParent(dest);
        else
            source.SetParent(this);
        // The moved row stays the selected one.
        if (selected && view() != nullptr)
            view()->setCurrentItem(&source.node());
    }
    return true;
}

void TTreeView::checkChanged() {
    TfsEventArgs a;
    fire(QStringLiteral("OnChangeCheck"), a);
}

void TTreeView::ChildrenChanged() {
    if (QTreeWidget* v = view()) {
        const QScopedValueRollback quiet(quiet_, true);
        // Every row under the root is put in order from Items(). This runs under quiet_, so the
        // rebuild reports no selection or check change.
        syncRows(*v->invisibleRootItem(), Items());
    }
    TStyledControl::ChildrenChanged();
}

void TTreeView::ChildRemoved(TFmxObject& child) {
    items_.removed(*this, child);
    TStyledControl::ChildRemoved(child);
}

void TTreeView::ChildAppended(TFmxObject& child) {
    // items_ is updated first. For an item, only a row at the end of the root is added, and the
    // base class's handling is skipped.
    items_.appended(*this, child);
    auto* item = dynamic_cast<TTreeViewItem*>(&child);
    QTreeWidget* v = view();
    if (item == nullptr || v == nullptr) {
        TStyledControl::ChildAppended(child);
        return;
    }
    const QScopedValueRollback quiet(quiet_, true);
    appendRow(*v->invisibleRootItem(), *item);
}

void TTreeView::placeChild(FmxQtObject& child) {
    // An item's row is placed when the item has come among the children.
    if (dynamic_cast<TTreeViewItem*>(&child) == nullptr)
        TStyledControl::placeChild(child);
}

} // namespace mb
