// The members of list items, list boxes and combo boxes.
#include "engine/events/TfsEventBridges.h"
#include "engine/gui/forms/FormsMembers.h"
#include "engine/gui/forms/TListBox.h"
#include "engine/gui/forms/TLiveStrings.h"
#include "engine/objects/ObjectHandles.h"

namespace mb {

namespace {

// Returns argument i as a list box item. DragChange treats a null result as a missing item.
TListBoxItem* itemArg(BuiltinArgs& a, int i) {
    return argObject<TListBoxItem>(a, i);
}

Variant listItem(ScriptObject* o, BuiltinArgs& a) {
    // Serves the ListItems index property for both list boxes and combo boxes, through their
    // common TItemsControl. Argument 0 is the index.
    return objectValue(self<TItemsControl>(o).ListItem(argInt(a, 0)));
}

// ListItems is registered as writable; an assignment changes nothing.
Variant listItemIgnored(ScriptObject* o, BuiltinArgs&) {
    self<TItemsControl>(o);
    // Always returns 0 whatever was passed in.
    return Variant(0);
}

void itemsSet(ScriptObject* o, const Variant& v) {
    // A null value, or one that is not a TPersistent, raises NilObject before the receiver is
    // looked up. Otherwise Assign copies the source into the control's own Items.
    auto* source = dynamic_cast<TPersistent*>(v.toObject());
    if (source == nullptr)
        raiseError(ErrorKind::NilObject);
    self<TItemsControl>(o).Items().Assign(source);
}

const ClassMember kListBoxItem[] = {
    property(
        "Data", "TObject",
        [](ScriptObject* o) { return objectValue(ObjectHandles::resolve(self<TListBoxItem>(o).Data)); },
        [](ScriptObject* o, const Variant& v) {
            // Data stores a handle, not the object itself. A write keeps handleOf of the object,
            // and a read resolves the handle back with ObjectHandles::resolve.
            self<TListBoxItem>(o).Data = ObjectHandles::handleOf(v.toObject());
        }),
    property(
        "Index", "Integer", [](ScriptObject* o) { return Variant(self<TListBoxItem>(o).Index()); },
        [](ScriptObject* o, const Variant& v) { self<TListBoxItem>(o).SetIndex(v.toInt32()); }),
};

const ClassMember kCustomListBox[] = {
    method("procedure Clear()",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TCustomListBox>(o).Clear();
               return Variant(0);
           }),
    method("function DragChange(SourceItem: TListBoxItem; DestItem: TListBoxItem): Boolean",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Returns false, with nothing moved, when either item is missing, when both are the
               // same item, or when either one is not a direct child of this list. Otherwise the
               // source takes the destination's index. For example, with the source at 3 and the
               // destination at 1, SetIndex(1) is called on the source.
               TCustomListBox& list = self<TCustomListBox>(o);
               TListBoxItem* source = itemArg(a, 0);
               TListBoxItem* dest = itemArg(a, 1);
               if (source == nullptr || dest == nullptr || source == dest || source->Parent() != &list ||
                   dest->Parent() != &list)
                   return Variant(false);
               source->SetIndex(dest->Index());
               return Variant(true);
           }),
    method("procedure SelectAll()",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TCustomListBox>(o).SelectAll();
               return Variant(0);
           }),
    method("procedure ClearSelection()",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TCustomListBox>(o).ClearSelection();
               return Variant(0);
           }),
    method("procedure SelectRange(Item1: TListBoxItem; Item2: TListBoxItem)",
           [](ScriptObject* o, BuiltinArgs& a) {
               self<TCustomListBox>(o).SelectRange(itemArg(a, 0), itemArg(a, 1));
               return Variant(0);
           }),
    method("function ItemByPoint(X: Single; Y: Single): TListBoxItem",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The script passes X and Y as doubles, and they are narrowed to float before the
               // lookup.
               return objectValue(self<TCustomListBox>(o).ItemByPoint(
                   static_cast<float>(a.get(0).toDouble()), static_cast<float>(a.get(1).toDouble())));
           }),
    method("function ItemByIndex(Idx: Integer): TListBoxItem",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Reads the same list item that the ListItems index property returns.
               return objectValue(self<TCustomListBox>(o).ListItem(argInt(a, 0)));
           }),
    method("procedure Exchange(Item1: TListBoxItem; Item2: TListBoxItem)",
           [](ScriptObject* o, BuiltinArgs& a) {
               self<TCustomListBox>(o).Exchange(itemArg(a, 0), itemArg(a, 1));
               return Variant(0);
           }),
    method("procedure AddObject(AObject: TFmxObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Add, insert and remove forward a TFmxObject argument unchanged; the list box
               // decides what a null argument does.
               self<TCustomListBox>(o).AddObject(argObject<TFmxObject>(a, 0));
               return Variant(0);
           }),
    method("procedure InsertObject(Index: Integer; AObject: TFmxObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               self<TCustomListBox>(o).InsertObject(argInt(a, 0), argObject<TFmxObject>(a, 1));
               return Variant(0);
           }),
    method("procedure RemoveObject(AObject: TFmxObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               self<TCustomListBox>(o).RemoveObject(argObject<TFmxObject>(a, 0));
               return Variant(0);
           }),
    indexProperty("ListItems", "Integer", "TListBoxItem", listItem, listItemIgnored),
    property("Count", "Integer", [](ScriptObject* o) { return Variant(self<TItemsControl>(o).Count()); }),
    property("Selected", "TListBoxItem",
             [](ScriptObject* o) { return objectValue(self<TItemsControl>(o).Selected()); }),
    property(
        "Items", "TStrings", [](ScriptObject* o) { return objectValue(&self<TItemsControl>(o).Items()); },
        [](ScriptObject* o, const Variant& v) { itemsSet(o, v); }),
    property(
        "ItemIndex", "Integer", [](ScriptObject* o) { return Variant(self<TItemsControl>(o).ItemIndex()); },
        [](ScriptObject* o, const Variant& v) { self<TItemsControl>(o).SetItemIndex(v.toInt32()); }),
};

// Shares ListItems, Count, Selected, Items and ItemIndex with the list box through TItemsControl.
// It adds Clear, DropDown and the two notify events.
const ClassMember kCustomComboBox[] = {
    method("procedure Clear",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TCustomComboBox>(o).Clear();
               return Variant(0);
           }),
    method("procedure DropDown",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TCustomComboBox>(o).DropDown();
               return Variant(0);
           }),
    indexProperty("ListItems", "Integer", "TListBoxItem", listItem, listItemIgnored),
    property("Count", "Integer", [](ScriptObject* o) { return Variant(self<TItemsControl>(o).Count()); }),
    property("Selected", "TListBoxItem",
             [](ScriptObject* o) { return objectValue(self<TItemsControl>(o).Selected()); }),
    property(
        "Items", "TStrings", [](ScriptObject* o) { return objectValue(&self<TItemsControl>(o).Items()); },
        [](ScriptObject* o, const Variant& v) { itemsSet(o, v); }),
    property(
        "ItemIndex", "Integer", [](ScriptObject* o) { return Variant(self<TItemsControl>(o).ItemIndex()); },
        [](ScriptObject* o, const Variant& v) { self<TItemsControl>(o).SetItemIndex(v.toInt32()); }),
    event("OnDropDown", eventClass<TfsNotifyEvent>),
    event("OnCloseUp", eventClass<TfsNotifyEvent>),
};

} // namespace

// The three spans view static arrays, so they stay valid for the life of the program.
std::span<const ClassMember> listBoxItemMembers() {
    return kListBoxItem;
}
std::span<const ClassMember> customListBoxMembers() {
    return kCustomListBox;
}
std::span<const ClassMember> customComboBoxMembers() {
    return kCustomComboBox;
}

} // namespace mb
