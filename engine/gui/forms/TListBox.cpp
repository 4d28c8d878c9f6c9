#include "engine/gui/forms/TListBox.h"

#include "engine/gui/forms/SignalEvents.h"
#include "engine/gui/forms/TLiveStrings.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace mb {

// ---- items -----------------------------------------------------------------------

TListBoxItem::TListBoxItem() : FmxQtObject(new QObject), item_(std::make_unique<QListWidgetItem>()) {}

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
    selected_ = item_->isSelected();
    const QSignalBlocker hold(view);
    view->takeItem(view->row(item_.get()));
}

TItemsControl* TListBoxItem::list() const {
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
    if (TItemsControl* l = list())
        l->itemChanged(*this);
}

bool TListBoxItem::IsChecked() const {
    return item_->checkState() == Qt::Checked;
}

void TListBoxItem::SetIsChecked(bool checked) {
    item_->setFlags(item_->flags() | Qt::ItemIsUserCheckable);
    item_->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TListBoxItem::IsSelected() const {
    return item_->listWidget() != nullptr ? item_->isSelected() : selected_;
}

void TListBoxItem::SetIsSelected(bool selected) {
    selected_ = selected;
    if (item_->listWidget() != nullptr)
        item_->setSelected(selected);
}

// ---- lists ----------------------------------------------------------------------------

TItemsControl::TItemsControl(QWidget* widget)
    : TStyledControl(widget),
      items_(std::make_unique<TLiveStrings>([this](TStrings::LineChange c, int i) { itemsChanged(c, i); })) {
    syncChildrenWhole();
}

TItemsControl::~TItemsControl() {
    DestroyChildren();
}

int TItemsControl::Count() const {
    int n = 0;
    for (TFmxObject* c : Children())
        if (dynamic_cast<TListBoxItem*>(c) != nullptr)
            ++n;
    return n;
}

TListBoxItem* TItemsControl::ListItem(int index) const {
    if (index < 0)
        return nullptr;
    int i = 0;
    for (TFmxObject* c : Children()) {
        if (auto* item = dynamic_cast<TListBoxItem*>(c)) {
            if (i == index)
                return item;
            ++i;
        }
    }
    return nullptr;
}

void TItemsControl::Clear() {
    items_->Clear();
}

// The script changed Items: the items follow.
void TItemsControl::itemsChanged(TStrings::LineChange change, int index) {
    if (syncing_)
        return;
    syncing_ = true;
    switch (change) {
    case TStrings::LineChange::Inserted: {
        auto* item = new TListBoxItem; // its parent frees it
        if (TListBoxItem* before = ListItem(index))
            InsertObject(before->Index(), item);
        else
            AddObject(item);
        item->viewItem().setText(items_->Strings(index));
        break;
    }
    case TStrings::LineChange::Deleted:
        if (TListBoxItem* item = ListItem(index))
            item->destroyByScript();
        break;
    case TStrings::LineChange::Replaced:
        if (TListBoxItem* item = ListItem(index))
            item->viewItem().setText(items_->Strings(index));
        break;
    case TStrings::LineChange::Reset: {
        // Line by line: the items there are take the texts, the rest go.
        const int lines = items_->Count();
        for (int i = 0; i < lines; ++i) {
            TListBoxItem* item = ListItem(i);
            if (item == nullptr) {
                item = new TListBoxItem;
                AddObject(item);
            }
            item->viewItem().setText(items_->Strings(i));
        }
        std::vector<TListBoxItem*> extra;
        for (int i = Count() - 1; i >= lines; --i)
            extra.push_back(ListItem(i));
        for (TListBoxItem* item : extra)
            item->destroyByScript();
        break;
    }
    }
    syncing_ = false;
    showItems();
}

// The items changed: Items follows.
void TItemsControl::ChildrenChanged() {
    TStyledControl::ChildrenChanged();
    if (syncing_)
        return;
    QStringList texts;
    for (int i = 0; TListBoxItem* item = ListItem(i); ++i)
        texts << item->Text();
    items_->takeFromControl(texts);
    showItems();
}

// ---- list box -----------------------------------------------------------------------

TCustomListBox::TCustomListBox() : TItemsControl(new QListWidget) {
    setDefaultSize(200, 200);
    watchPart(*view().viewport());
}

QListWidget& TCustomListBox::view() const {
    return *static_cast<QListWidget*>(widget());
}

void TCustomListBox::showItems() {
    QListWidget& v = view();
    const QSignalBlocker hold(&v);
    const int current = v.currentRow();
    while (v.count() > 0)
        v.takeItem(0);
    for (int i = 0; TListBoxItem* item = ListItem(i); ++i)
        v.addItem(&item->viewItem());
    if (current >= 0 && current < v.count())
        v.setCurrentRow(current);
}

void TCustomListBox::itemChanged(TListBoxItem& item) {
    if (!item.viewItem().listWidget())
        return;
    TLiveStrings& items = Items();
    const int row = view().row(&item.viewItem());
    if (row >= 0 && row < items.Count())
        items.takeFromControl([&] {
            QStringList l = items.lines();
            l[row] = item.Text();
            return l;
        }());
}

int TCustomListBox::ItemIndex() const {
    return view().currentRow();
}

void TCustomListBox::SetItemIndex(int index) {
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
    if (from > to)
        std::swap(from, to);
    for (int i = from; i <= to; ++i)
        view().item(i)->setSelected(true);
}

TListBoxItem* TCustomListBox::ItemByPoint(float x, float y) const {
    const QPoint at = view().viewport()->mapFrom(&view(), QPoint(static_cast<int>(x), static_cast<int>(y)));
    QListWidgetItem* hit = view().itemAt(at);
    for (int i = 0; TListBoxItem* item = ListItem(i); ++i)
        if (&item->viewItem() == hit)
            return item;
    return nullptr;
}

// ---- combo box --------------------------------------------------------------------------

TCustomComboBox::TCustomComboBox() : TItemsControl(new QComboBox) {
    setDefaultSize(100, 22);
    QComboBox* c = &combo();
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [this] { fireFromSignal(*this, "OnChange"); });
}

QComboBox& TCustomComboBox::combo() const {
    return *static_cast<QComboBox*>(widget());
}

void TCustomComboBox::showItems() {
    QComboBox& c = combo();
    const QSignalBlocker hold(&c);
    const int current = c.currentIndex();
    c.clear();
    for (int i = 0; TListBoxItem* item = ListItem(i); ++i)
        c.addItem(item->Text());
    c.setCurrentIndex(current < c.count() ? current : -1);
}

void TCustomComboBox::itemChanged(TListBoxItem& item) {
    const int index = item.Index();
    if (index >= 0 && index < combo().count())
        combo().setItemText(index, item.Text());
    QStringList l = Items().lines();
    if (index >= 0 && index < l.size()) {
        l[index] = item.Text();
        Items().takeFromControl(l);
    }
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
