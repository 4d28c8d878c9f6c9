#pragma once

#include "engine/gui/framework/TControl.h"
#include "engine/modules/core/TStrings.h"

#include <memory>
#include <vector>

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace mb {

class TLiveStrings;
class TItemsControl;

// An item of a list box or combo box. In a list box it is an item of the
// view (a QListWidgetItem); elsewhere it keeps its text and state until it
// is put in one.
class TListBoxItem : public FmxQtObject {
public:
    TListBoxItem();
    ~TListBoxItem() override;

    QString Text() const;
    void SetText(const QString& text);
    bool IsChecked() const;
    void SetIsChecked(bool checked);
    bool IsSelected() const;
    void SetIsSelected(bool selected);
    // The data object (a handle; 0 for none).
    std::uint32_t Data = 0;
    int Index() const { return TFmxObject::Index(); }
    void SetIndex(int index) { TFmxObject::SetIndex(index); }

    // The view's item, made on first use; the item owns it (the view only
    // shows it).
    QListWidgetItem& viewItem();
    // Takes the view's state over before the item leaves the view.
    void leaveView();

protected:
    void ParentChanged() override;

private:
    TItemsControl* list() const;

    std::unique_ptr<QListWidgetItem> item_;
    QString text_;
    bool checked_ = false;
    bool selected_ = false;
    bool checkable_ = false;
};

// What list and combo boxes share: the child items, and Items, their texts,
// live both ways (a line added adds an item, an item added adds its line).
// An item that comes last or goes, and a line added last, removed or
// changed, touch that one row of the view; other changes build it again.
class TItemsControl : public TStyledControl {
public:
    ~TItemsControl() override;

    TLiveStrings& Items() const { return *items_; }
    int Count() const { return static_cast<int>(listItems_.size()); }
    TListBoxItem* ListItem(int index) const;
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int index) = 0;
    TListBoxItem* Selected() const { return ListItem(ItemIndex()); }
    void Clear();
    // An item's text or state changed.
    virtual void itemChanged(TListBoxItem& item) = 0;

protected:
    explicit TItemsControl(QWidget* widget);
    void ChildrenChanged() override;
    void ChildAppended(TFmxObject& child) override;
    void ChildRemoved(TFmxObject& child) override;
    void ChildMoved(TFmxObject& child) override;
    // Shows the child items in the view, in order.
    virtual void showItems() = 0;
    // The view follows one row: an item that came last, the row of an item
    // that went (the item may be gone already), a row whose text changed.
    virtual void appendToView(TListBoxItem& item) = 0;
    virtual void removeFromView(int row) = 0;
    virtual void retextInView(int row, TListBoxItem& item) = 0;
    // An item that came in at a row before others; the current row stays
    // the row it was.
    virtual void insertIntoView(int row, TListBoxItem& item) = 0;

private:
    void itemsChanged(TStrings::LineChange change, int index);

    std::unique_ptr<TLiveStrings> items_;
    // The child items in order, kept as they come and go.
    std::vector<TListBoxItem*> listItems_;
    bool syncing_ = false;
    // The item a line inserted before others brings, while it comes in.
    TListBoxItem* inserting_ = nullptr;
    int insertingRow_ = -1;
};

// A list box: a QListWidget showing the child items. Selecting changes
// ItemIndex; MultiSelect lets the user select several.
class TCustomListBox : public TItemsControl {
public:
    TCustomListBox();
    ~TCustomListBox() override;
    QListWidget& view() const;
    int ItemIndex() const override;
    void SetItemIndex(int index) override;
    bool MultiSelect() const;
    void SetMultiSelect(bool multi);
    void SelectAll();
    void ClearSelection();
    void SelectRange(TListBoxItem* a, TListBoxItem* b);
    TListBoxItem* ItemByPoint(float x, float y) const;
    void itemChanged(TListBoxItem& item) override;

protected:
    void showItems() override;
    void appendToView(TListBoxItem& item) override;
    void removeFromView(int row) override;
    void retextInView(int row, TListBoxItem& item) override;
    void insertIntoView(int row, TListBoxItem& item) override;
};

class TListBox : public TCustomListBox {};

// A combo box: a QComboBox listing the child items' texts. OnChange follows
// every change of ItemIndex after creation, by the user or the script.
class TCustomComboBox : public TItemsControl {
public:
    TCustomComboBox();
    QComboBox& combo() const;
    int ItemIndex() const override;
    void SetItemIndex(int index) override;
    void DropDown();
    void itemChanged(TListBoxItem& item) override;

protected:
    void showItems() override;
    void appendToView(TListBoxItem& item) override;
    void removeFromView(int row) override;
    void retextInView(int row, TListBoxItem& item) override;
    void insertIntoView(int row, TListBoxItem& item) override;
};

class TComboBox : public TCustomComboBox {};

} // namespace mb
