/*
 * Keeps a list or combo box's child items, its Items strings and its Qt view in step. Script
 * changes to Items arrive in itemsChanged, which makes, retexts or frees child items while
 * syncing_ is set. Child changes arrive through ChildAppended, ChildMoved, ChildRemoved and
 * ChildrenChanged; these update listItems_ and, unless syncing_ is set, write Items quietly
 * through fromControl. Each change then reaches the view through the subclass's one-row hooks or
 * through showItems. The list box shows each item's own QListWidgetItem, while the combo box
 * copies the texts into entries of its own.
 */
#include "engine/gui/forms/TListBox.h"

#include "engine/gui/forms/SignalEvents.h"
#include "engine/gui/forms/TLiveStrings.h"

#include <QComboBox>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>

namespace mb {

// ---- items -----------------------------------------------------------------------

TListBoxItem::TListBoxItem() : FmxQtObject(new QObject), item_(std::make_unique<QListWidgetItem>()) {}

// The item owns its QListWidgetItem, so it is taken out of any view before the unique_ptr frees
// it.
TListBoxItem::~TListBoxItem() {
    leaveView();
}

QListWidgetItem& TListBoxItem::viewItem() {
    return *item_;
}

void TListBoxItem::leaveView() {
    QListWidget* view = item_->listWidget();
    if (view == nullptr)
        return;
    // Selection is held by the view, so it is saved here; IsSelected then reads selected_ until
    // the item is in a view again.
    selected_ = item_->isSelected();
    // Signals are held so that taking the row out reaches no handler of the view.
    const QSignalBlocker hold(view);
    // takeItem hands the item back without deleting it, so ownership stays with item_.
    view->takeItem(view->row(item_.get()));
}

TItemsControl* TListBoxItem::list() const {
    // Null when the parent is not a list or combo box.
    return dynamic_cast<TItemsControl*>(Parent());
}

void TListBoxItem::ParentChanged() {
    // The new list (if any) shows the item once it counts it among its children.
    leaveView();
}

QString TListBoxItem::Text() const {
    return item_->text();
}

void TListBoxItem::SetText(const QString& text) {
    item_->setText(text);
    // The list hears of the new text so that Items, and the combo box's copy of it, follow.
    if (TItemsControl* l = list())
        l->itemChanged(*this);
}

bool TListBoxItem::IsChecked() const {
    return item_->checkState() == Qt::Checked;
}

void TListBoxItem::SetIsChecked(bool checked) {
    // Setting a check state makes the item checkable; unchecking does not take the flag off again.
    item_->setFlags(item_->flags() | Qt::ItemIsUserCheckable);
    item_->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TListBoxItem::IsSelected() const {
    // Outside a view, the state last saved or set stands.
    return item_->listWidget() != nullptr ? item_->isSelected() : selected_;
}

void TListBoxItem::SetIsSelected(bool selected) {
    selected_ = selected;
    // selected_ is updated as well, so the state is kept while the item is outside a view.
    if (item_->listWidget() != nullptr)
        item_->setSelected(selected);
}

// ---- lists ----------------------------------------------------------------------------

TItemsControl::TItemsControl(QWidget* widget)
    : TStyledControl(widget),
      items_(std::make_unique<TLiveStrings>([this](TStrings::LineChange c, int i) { itemsChanged(c, i); })) {}

TItemsControl::~TItemsControl() {
    // The items are freed here, while listItems_, Items and this control's widget still exist for
    // their ChildRemoved and leaveView calls.
    DestroyChildren();
}

TListBoxItem* TItemsControl::ListItem(int index) const {
    // Indices out of range, such as -1 from ItemIndex when nothing is chosen, give null.
    return index >= 0 && index < Count() ? listItems_[static_cast<std::size_t>(index)] : nullptr;
}

void TItemsControl::Clear() {
    // Clearing goes through Items, so itemsChanged receives the change and drops the items.
    items_->Clear();
}

// The script changed Items: the items follow.
void TItemsControl::itemsChanged(TStrings::LineChange change, int index) {
    // A change that arrives while a sync is running is not handled a second time.
    if (syncing_)
        return;
    // While syncing_ is set, the child hooks called by the steps below leave Items alone, because
    // Items already holds the change.
    syncing_ = true;
    // A line added last, removed or changed touches one row of the view.
    bool rowsMoved = false;
    switch (change) {
    case TStrings::LineChange::Inserted: {
        auto* item = new TListBoxItem; // its parent frees it
        item->viewItem().setText(items_->Strings(index));
        // A line inserted where an item already is goes in before that item; a line at index Count
        // is appended.
        if (TListBoxItem* before = ListItem(index)) {
            // The item takes its row alone (ChildMoved).
            const QScopedValueRollback coming(inserting_, item);
            // Both values are restored when InsertObject returns, so only this insertion's
            // ChildMoved sees them.
            const QScopedValueRollback row(insertingRow_, index);
            InsertObject(before->Index(), item);
        } else {
            AddObject(item);
        }
        break;
    }
    case TStrings::LineChange::Deleted:
        // Freeing the item reaches ChildRemoved, which drops its row from listItems_ and the view;
        // Items stays as it is because syncing_ is set.
        if (TListBoxItem* item = ListItem(index))
            item->destroyByScript();
        break;
    case TStrings::LineChange::Replaced:
        if (TListBoxItem* item = ListItem(index)) {
            item->viewItem().setText(items_->Strings(index));
            // The combo box copies the new text into its entry; the list box view already shows
            // the item's own text.
            retextInView(index, *item);
        }
        break;
    case TStrings::LineChange::Reset: {
        // Rows may change wholesale, so the view is built again once syncing_ is cleared.
        rowsMoved = true;
        // Line by line: the items there are take the texts, the rest go.
        const int lines = items_->Count();
        for (int i = 0; i < lines; ++i) {
            TListBoxItem* item = ListItem(i);
            if (item == nullptr) {
                // A new item for each line beyond the existing items.
                item = new TListBoxItem;
                AddObject(item);
            }
            item->viewItem().setText(items_->Strings(i));
        }
        // The surplus items are collected before any is freed, because freeing one shifts
        // ListItem's indices. For example, with 5 items and 3 lines, items 4 and 3 are collected
        // first and then freed.
        std::vector<TListBoxItem*> extra;
        for (int i = Count() - 1; i >= lines; --i)
            extra.push_back(ListItem(i));
        for (TListBoxItem* item : extra)
            item->destroyByScript();
        break;
    }
    }
    syncing_ = false;
    if (rowsMoved)
        showItems();
}

// The items changed: Items follows.
void TItemsControl::ChildrenChanged() {
    TStyledControl::ChildrenChanged();
    // listItems_ is rebuilt from Children in order, skipping children that are not items.
    listItems_.clear();
    for (TFmxObject* c : Children())
        if (auto* item = dynamic_cast<TListBoxItem*>(c))
            listItems_.push_back(item);
    // During a sync, Items already matches; itemsChanged rebuilds the view itself when it needs
    // to.
    if (syncing_)
        return;
    QStringList texts;
    for (TListBoxItem* item : listItems_)
        texts << item->Text();
    // Items takes all the texts at once, quietly, and then the whole view is rebuilt.
    items_->takeFromControl(texts);
    showItems();
}

void TItemsControl::ChildAppended(TFmxObject& child) {
    auto* item = dynamic_cast<TListBoxItem*>(&child);
    if (item == nullptr) {
        // Children that are not items go to the base class.
        TStyledControl::ChildAppended(child);
        return;
    }
    // An appended item is last, so it goes at the end of listItems_, Items and the view.
    listItems_.push_back(item);
    if (!syncing_)
        items_->fromControl([&] { items_->Add(item->Text()); });
    appendToView(*item);
}

void TItemsControl::ChildMoved(TFmxObject& child) {
    // Only the item that itemsChanged is inserting is handled here; all other moves are left to
    // the base class.
    if (inserting_ == nullptr || &child != static_cast<TFmxObject*>(inserting_)) {
        TStyledControl::ChildMoved(child);
        return;
    }
    // For example, a line inserted at index 1 in [A, B, C] puts the new item between A and B, both
    // in listItems_ and in the view.
    listItems_.insert(listItems_.begin() + insertingRow_, inserting_);
    insertIntoView(insertingRow_, *inserting_);
}

void TItemsControl::ChildRemoved(TFmxObject& child) {
    // The child may be on its way out: it is found by its address alone.
    const auto at = std::find_if(listItems_.begin(), listItems_.end(), [&](const TListBoxItem* item) {
        // A dynamic_cast cannot be relied on once a child's destruction has begun, so pointers are
        // compared instead.
        return static_cast<const TFmxObject*>(item) == &child;
    });
    if (at == listItems_.end()) {
        TStyledControl::ChildRemoved(child);
        return;
    }
    // The row is taken before erasing; it is the row that Items and the view drop.
    const int row = static_cast<int>(at - listItems_.begin());
    listItems_.erase(at);
    // The line is deleted quietly, unless itemsChanged is already removing it; the bound check
    // keeps Delete inside Items.
    if (!syncing_ && row < items_->Count())
        items_->fromControl([&] { items_->Delete(row); });
    removeFromView(row);
}

// ---- list box -----------------------------------------------------------------------

TCustomListBox::TCustomListBox() : TItemsControl(new QListWidget) {
    setDefaultSize(200, 200);
    watchPart(*view().viewport());
}

TCustomListBox::~TCustomListBox() {
    // The view lets go of all items at once, from its end, before they go
    // one by one.
    QListWidget& v = view();
    // Signals are held so that releasing the rows fires no selection or current-row signals.
    const QSignalBlocker hold(&v);
    while (v.count() > 0)
        v.takeItem(v.count() - 1);
}

QListWidget& TCustomListBox::view() const {
    return *static_cast<QListWidget*>(widget());
}

void TCustomListBox::showItems() {
    QListWidget& v = view();
    const QSignalBlocker hold(&v);
    // The current row is kept if it is still in range; for example, row 4 is kept only when at
    // least 5 items remain.
    const int current = v.currentRow();
    while (v.count() > 0)
        v.takeItem(v.count() - 1);
    // The loop stops at the first index for which ListItem gives null, which is Count.
    for (int i = 0; TListBoxItem* item = ListItem(i); ++i)
        v.addItem(&item->viewItem());
    if (current >= 0 && current < v.count())
        v.setCurrentRow(current);
}

void TCustomListBox::appendToView(TListBoxItem& item) {
    const QSignalBlocker hold(&view());
    view().addItem(&item.viewItem());
}

void TCustomListBox::insertIntoView(int row, TListBoxItem& item) {
    QListWidget& v = view();
    const QSignalBlocker hold(&v);
    const int current = v.currentRow();
    v.insertItem(row, &item.viewItem());
    // Inserting before the current row moves Qt's current row; setting it back keeps the row
    // number, as insertIntoView promises.
    if (v.currentRow() != current)
        v.setCurrentRow(current);
}

void TCustomListBox::removeFromView(int row) {
    // The item takes itself out of the view as it leaves.
    (void)row;
}

void TCustomListBox::retextInView(int row, TListBoxItem& item) {
    // The view shows the item's own text.
    (void)row;
    (void)item;
}

void TCustomListBox::itemChanged(TListBoxItem& item) {
    // Items that are not in this view are ignored.
    if (!item.viewItem().listWidget())
        return;
    TLiveStrings& items = Items();
    const int row = view().row(&item.viewItem());
    if (row >= 0 && row < items.Count())
        items.fromControl([&] { items.SetStrings(row, item.Text()); });
}

int TCustomListBox::ItemIndex() const {
    return view().currentRow();
}

void TCustomListBox::SetItemIndex(int index) {
    // An index out of range clears the current row; for example, SetItemIndex(10) on 3 items makes
    // ItemIndex -1.
    if (index < 0 || index >= view().count())
        view().setCurrentRow(-1);
    else
        view().setCurrentRow(index);
}

bool TCustomListBox::MultiSelect() const {
    return view().selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TCustomListBox::SetMultiSelect(bool multi) {
    view().setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
}

void TCustomListBox::SelectAll() {
    view().selectAll();
}

void TCustomListBox::ClearSelection() {
    view().clearSelection();
}

void TCustomListBox::SelectRange(TListBoxItem* a, TListBoxItem* b) {
    if (a == nullptr || b == nullptr)
        return;
    int from = view().row(&a->viewItem()), to = view().row(&b->viewItem());
    if (from < 0 || to < 0)
        return;
    // a and b may come in either order; for example, rows 5 and 2 select rows 2 to 5.
    if (from > to)
        std::swap(from, to);
    for (int i = from; i <= to; ++i)
        view().item(i)->setSelected(true);
}

TListBoxItem* TCustomListBox::ItemByPoint(float x, float y) const {
    // The point is given in the list widget's coordinates, so it is mapped into the viewport,
    // where itemAt looks.
    const QPoint at = view().viewport()->mapFrom(&view(), QPoint(static_cast<int>(x), static_cast<int>(y)));
    QListWidgetItem* hit = view().itemAt(at);
    // The hit view item is matched back to its owning item by address; the result is null when
    // nothing is hit.
    for (int i = 0; TListBoxItem* item = ListItem(i); ++i)
        if (&item->viewItem() == hit)
            return item;
    return nullptr;
}

// ---- combo box --------------------------------------------------------------------------

TCustomComboBox::TCustomComboBox() : TItemsControl(new QComboBox) {
    setDefaultSize(100, 22);
    QComboBox* c = &combo();
    // showItems and the one-row hooks block signals, so rebuilding the entries fires no OnChange.
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [this] { fireFromSignal(*this, "OnChange"); });
}

QComboBox& TCustomComboBox::combo() const {
    return *static_cast<QComboBox*>(widget());
}

void TCustomComboBox::showItems() {
    QComboBox& c = combo();
    const QSignalBlocker hold(&c);
    const int current = c.currentIndex();
    // The combo's entries are copies of the texts, so they are cleared and added again.
    c.clear();
    for (int i = 0; TListBoxItem* item = ListItem(i); ++i)
        c.addItem(item->Text());
    // For example, current index 3 with 2 entries left gives -1, no choice.
    c.setCurrentIndex(current < c.count() ? current : -1);
}

void TCustomComboBox::appendToView(TListBoxItem& item) {
    const QSignalBlocker hold(&combo());
    combo().addItem(item.Text());
}

void TCustomComboBox::insertIntoView(int row, TListBoxItem& item) {
    QComboBox& c = combo();
    const QSignalBlocker hold(&c);
    const int current = c.currentIndex();
    c.insertItem(row, item.Text());
    // The index number is set back after insertItem, so the current row stays the row it was.
    c.setCurrentIndex(current);
}

void TCustomComboBox::removeFromView(int row) {
    QComboBox& c = combo();
    const QSignalBlocker hold(&c);
    const int current = c.currentIndex();
    if (row < c.count())
        c.removeItem(row);
    // The index number is kept if it still exists, otherwise it becomes -1.
    c.setCurrentIndex(current < c.count() ? current : -1);
}

void TCustomComboBox::retextInView(int row, TListBoxItem& item) {
    if (row < combo().count())
        combo().setItemText(row, item.Text());
}

void TCustomComboBox::itemChanged(TListBoxItem& item) {
    // The item's Index among the children serves as its combo row.
    const int index = item.Index();
    if (index >= 0 && index < combo().count())
        combo().setItemText(index, item.Text());
    if (index >= 0 && index < Items().Count())
        Items().fromControl([&] { Items().SetStrings(index, item.Text()); });
}

int TCustomComboBox::ItemIndex() const {
    return combo().currentIndex();
}

void TCustomComboBox::SetItemIndex(int index) {
    combo().setCurrentIndex(index >= 0 && index < combo().count() ? index : -1);
}

void TCustomComboBox::DropDown() {
    combo().showPopup();
}

} // namespace mb
