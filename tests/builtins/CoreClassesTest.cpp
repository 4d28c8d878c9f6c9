// Lists, collections, components, the geometry wrappers and the module's
// registrations and dispatchers.
#include "BuiltinCall.h"
#include "ScriptClasses.h"

#include "engine/objects/ObjectHandles.h"

#include "engine/modules/core/ClassesModule.h"
#include "engine/modules/core/CoreClasses.h"
#include "engine/modules/core/TCollection.h"
#include "engine/modules/core/TComponent.h"
#include "engine/modules/core/TFmxObject.h"
#include "engine/modules/core/TList.h"
#include "engine/modules/core/TStringList.h"
#include "engine/modules/core/TfsRectF.h"

using mb::Variant;
using namespace mbtest;

namespace {

// TList stores raw pointers, nullptr included, and Add returns the new index. Remove of an absent
// object gives -1 and changes nothing; Remove(&a) gives a's old index 0 and moves b down. Items
// returns the object's handle, not the pointer.
TEST(CoreList, AddRemoveAndIndexes) {
    mb::TList l;
    mb::TStringList a, b, c;
    EXPECT_EQ(l.Add(&a), 0);
    EXPECT_EQ(l.Add(&b), 1);
    EXPECT_EQ(l.Add(&c), 2);
    EXPECT_EQ(l.Add(nullptr), 3);
    EXPECT_EQ(l.IndexOf(&b), 1);
    EXPECT_EQ(l.IndexOf(nullptr), 3);
    mb::TStringList stranger;
    EXPECT_EQ(l.Remove(&stranger), -1);
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.Remove(&a), 0);
    EXPECT_EQ(l.IndexOf(&b), 0);
    // After this the list is c, b, c, null, so IndexOf(&c) finds index 0 and not 2.
    l.Insert(0, &c);
    EXPECT_EQ(l.Items(0), mb::ObjectHandles::handleOf(&c));
    EXPECT_EQ(l.IndexOf(&c), 0); // the first equal reference
    // Delete(0) leaves b, c, null and SetItems makes it a, c, null; inserting at Count appends b,
    // so Count is 4 again.
    l.Delete(0);
    l.SetItems(0, &a);
    EXPECT_EQ(l.IndexOf(&a), 0);
    l.Insert(l.Count(), &b);
    EXPECT_EQ(l.Count(), 4);
    const QString outOf = QStringLiteral("EListError: List index out of bounds (%1)");
    // Insert accepts Count as an index, but Items(4) on four entries, a negative Delete and
    // Insert(6) each raise EListError naming the index.
    EXPECT_EQ(raisedBy([&] { l.Items(4); }), outOf.arg(4));
    EXPECT_EQ(raisedBy([&] { l.Delete(-1); }), outOf.arg(-1));
    EXPECT_EQ(raisedBy([&] { l.Insert(6, &a); }), outOf.arg(6));
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

// Through the engine the list holds handles and Variant(0) is nil. Freeing an object turns the
// handle kept in the list into a stale reference that raises EInvalidPointer when used.
TEST(CoreList, AFreedEntryIsAStaleReference) {
    ScriptClasses s;
    Variant list = s.create("TList");
    Variant item = s.create("TStringList");
    EXPECT_EQ(s.call(list, "TList", "Add", {item}).toInt32(), 0);
    EXPECT_EQ(s.call(list, "TList", "Add", {Variant(0)}).toInt32(), 1);
    EXPECT_EQ(s.call(list, "TList", "Count").toInt32(), 2);
    EXPECT_EQ(s.call(list, "TList", "Items", {Variant(0)}).rawInt(), item.rawInt());
    EXPECT_EQ(s.call(list, "TList", "Items", {Variant(1)}).toInt32(), 0);
    Variant stranger = s.create("TList");
    EXPECT_EQ(s.call(list, "TList", "Remove", {stranger}).toInt32(), -1);
    s.call(stranger, "TObject", "Free");
    s.call(item, "TObject", "Free");
    Variant stale = s.call(list, "TList", "Items", {Variant(0)});
    EXPECT_EQ(raisedBy([&] { s.call(stale, "TStrings", "Count"); }),
              "EInvalidPointer: Invalid object reference");
    // Assigning Items[0] := 0 replaces the stale entry, and IndexOf(0) then finds index 0 before
    // the 0 added at index 1.
    s.assign(list, "TList", "Items", Variant(0), {Variant(0)});
    EXPECT_EQ(s.call(list, "TList", "IndexOf", {Variant(0)}).toInt32(), 0);
    // A plain number is not an object reference.
    EXPECT_EQ(raisedBy([&] { s.call(list, "TList", "Add", {Variant(12345)}); }),
              "EInvalidPointer: Invalid object reference");
    s.call(list, "TObject", "Free");
}

// An empty subclass gives the collection concrete items to own.
struct Item : mb::TCollectionItem {};

// The collection owns items passed as unique_ptr and returns a reference to each. Deleting an item
// directly takes it out of the collection and renumbers the rest, so second becomes index 0, and
// the deleted item's handle then raises EInvalidPointer. Clear destroys the remaining items, which
// makes their handles stale too.
TEST(CoreCollection, OwnsItsItems) {
    auto coll = std::make_unique<mb::TCollection>();
    auto& first = coll->AddItem(std::make_unique<Item>());
    auto& second = coll->AddItem(std::make_unique<Item>());
    const Variant firstHandle = Variant::fromObject(&first);
    EXPECT_EQ(second.Index(), 1);
    EXPECT_EQ(second.Collection(), coll.get());
    EXPECT_TRUE(first.canBeFreedByScript());
    delete &first; // leaves the collection
    EXPECT_EQ(coll->Count(), 1);
    EXPECT_EQ(second.Index(), 0);
    EXPECT_EQ(raisedBy([&] { firstHandle.toObject(); }), "EInvalidPointer: Invalid object reference");
    const Variant secondHandle = Variant::fromObject(&second);
    coll->Clear();
    EXPECT_EQ(raisedBy([&] { secondHandle.toObject(); }), "EInvalidPointer: Invalid object reference");
    EXPECT_EQ(raisedBy([&] { coll->Items(0); }), "EListError: List index out of bounds (0)");
}

// child and grandchild are plain new'd objects owned through SetOwner; resetting owner destroys
// both in turn, as their stale handles show.
TEST(CoreComponent, OwnersDestroyTheirComponents) {
    auto owner = std::make_unique<mb::TComponent>();
    auto* child = new mb::TComponent;
    auto* grandchild = new mb::TComponent;
    child->SetOwner(owner.get());
    grandchild->SetOwner(child);
    child->Name = QStringLiteral("Child");
    EXPECT_EQ(owner->ComponentCount(), 1);
    // findComponent matches "child" against the name "Child", so the lookup ignores case.
    EXPECT_EQ(owner->findComponent(QStringLiteral("child")), child);
    // Making owner owned by its own grandchild would close a cycle, so SetOwner raises
    // EComponentError.
    EXPECT_EQ(raisedBy([&] { owner->SetOwner(grandchild); }),
              "EComponentError: A component cannot own itself or its owner");
    const Variant childHandle = Variant::fromObject(child);
    const Variant grandHandle = Variant::fromObject(grandchild);
    // A component freed on its own leaves its owner.
    auto* other = new mb::TComponent;
    other->SetOwner(owner.get());
    // Deleting other by hand removes it from owner's list, which brings the count back to 1.
    delete other;
    EXPECT_EQ(owner->ComponentCount(), 1);
    owner.reset();
    EXPECT_EQ(raisedBy([&] { childHandle.toObject(); }), "EInvalidPointer: Invalid object reference");
    EXPECT_EQ(raisedBy([&] { grandHandle.toObject(); }), "EInvalidPointer: Invalid object reference");
}

// Created through the engine, a Variant(0) owner means none. child's Owner gives back owner's own
// handle, and freeing owner frees child, so using child then raises.
TEST(CoreComponent, ThroughTheEngine) {
    ScriptClasses s;
    Variant owner = s.create("TComponent", {Variant(0)});
    Variant child = s.create("TComponent", {owner});
    EXPECT_EQ(s.call(child, "TComponent", "Owner").rawInt(), owner.rawInt());
    EXPECT_EQ(s.call(owner, "TComponent", "Owner").toInt32(), 0);
    s.assign(child, "TComponent", "Name", Variant("Worker"));
    s.assign(child, "TComponent", "Tag", Variant(7));
    EXPECT_EQ(s.call(child, "TComponent", "Name").toString(), "Worker");
    EXPECT_EQ(s.call(child, "TComponent", "Tag").toInt32(), 7);
    s.call(owner, "TObject", "Free");
    EXPECT_EQ(raisedBy([&] { s.call(child, "TComponent", "Tag"); }),
              "EInvalidPointer: Invalid object reference");
}

// The geometry wrappers store floats: 1.5 is exact, while 0.1 reads back as 0.1f widened to
// double, not as 0.1.
TEST(CoreWrappers, PublishedSinglePrecisionFields) {
    ScriptClasses s;
    Variant r = s.create("TfsRectF");
    s.assign(r, "TfsRectF", "Left", Variant(1.5));
    s.assign(r, "TfsRectF", "Bottom", Variant(0.1));
    EXPECT_EQ(s.call(r, "TfsRectF", "Left").toDouble(), 1.5);
    EXPECT_EQ(s.call(r, "TfsRectF", "Bottom").toDouble(), static_cast<double>(0.1f));
    auto* rect = dynamic_cast<mb::TfsRectF*>(r.toObject());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetRect().Left, 1.5f);
    Variant other = s.create("TfsRectF");
    // Assign copies between two TfsRectF objects, while a TfsPointF refuses a TfsRectF with an
    // EConvertError naming both classes.
    s.call(other, "TPersistent", "Assign", {r});
    EXPECT_EQ(s.call(other, "TfsRectF", "Left").toDouble(), 1.5);
    Variant point = s.create("TfsPointF");
    EXPECT_EQ(raisedBy([&] { s.call(point, "TPersistent", "Assign", {r}); }),
              "EConvertError: Cannot assign a TfsRectF to a TfsPointF");
    Variant m = s.create("TfsMatrix");
    // A new TfsMatrix reads m11 as 1.0, and its fields take integer Variants and read them back as
    // doubles.
    EXPECT_EQ(s.call(m, "TfsMatrix", "m11").toDouble(), 1.0);
    s.assign(m, "TfsMatrix", "m32", Variant(-2));
    EXPECT_EQ(s.call(m, "TfsMatrix", "m32").toDouble(), -2.0);
    Variant v = s.create("TfsVector");
    s.assign(v, "TfsVector", "pW", Variant(3));
    EXPECT_EQ(s.call(v, "TfsVector", "pW").toDouble(), 3.0);
    for (const Variant& o : {r, other, point, m, v})
        s.call(o, "TObject", "Free");
}

// The global script registers these constants and classes; each class's registered ancestor name
// must match the parent of its runtime class description.
TEST(CoreModule, ConstantsEnumerationsAndClasses) {
    mb::TfsScript* g = mb::ScriptGlobalUnit();
    struct Const {
        const char* name;
        int value;
    } constants[] = {{"fmCreate", 65280},     {"fmOpenRead", 0},        {"fmOpenWrite", 1},
                     {"fmOpenReadWrite", 2},  {"fmShareExclusive", 16}, {"fmShareDenyWrite", 32},
                     {"fmShareDenyNone", 64}, {"soFromBeginning", 0},   {"soFromCurrent", 1},
                     {"soFromEnd", 2},        {"dupIgnore", 0},         {"dupAccept", 1},
                     {"dupError", 2},         {"poPortrait", 0},        {"poLandscape", 1}};
    // Each constant is read as a variable of the global script.
    for (const Const& c : constants)
        EXPECT_EQ(g->GetVariable(QString::fromLatin1(c.name)).toInt32(), c.value) << c.name;

    struct Cls {
        const char* name;
        const char* ancestor;
    } classes[] = {{"TObject", ""},
                   {"TPersistent", "TObject"},
                   {"TCollectionItem", "TPersistent"},
                   {"TCollection", "TPersistent"},
                   {"TList", "TObject"},
                   {"TStrings", "TPersistent"},
                   {"TStringList", "TStrings"},
                   {"TStream", "TObject"},
                   {"TFileStream", "TStream"},
                   {"TMemoryStream", "TStream"},
                   {"TComponent", "TPersistent"},
                   {"TfsRectF", "TPersistent"},
                   {"TfsMatrix", "TPersistent"},
                   {"TfsPointF", "TPersistent"},
                   {"TfsVector", "TPersistent"},
                   {"TFmxObject", "TComponent"},
                   {"TfsXMLItem", "TObject"},
                   {"TfsXMLDocument", "TObject"}};
    for (const Cls& c : classes) {
        mb::TfsClassVariable* cls = g->FindClass(QString::fromLatin1(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls->Ancestor(), QString::fromLatin1(c.ancestor)) << c.name;
        EXPECT_EQ(cls->ClassRef()->name(), QString::fromLatin1(c.name));
        // TObject has no ancestor, so its parent is not checked.
        if (*c.ancestor != '\0') {
            EXPECT_EQ(cls->ClassRef()->parent()->name(), QString::fromLatin1(c.ancestor)) << c.name;
        }
    }
    // Default properties come with their classes.
    EXPECT_EQ(g->FindClass("TStringList")->DefProperty()->Name(), "Strings");
    EXPECT_EQ(g->FindClass("TList")->DefProperty()->Name(), "Items");
    EXPECT_EQ(g->FindClass("TfsXMLItem")->DefProperty()->Name(), "Items");
}

// The dispatchers match the exact class a member was registered under. COUNT answers under
// TStrings but gives 0 under TStringList, which derives from it, and also gives 0 when called as a
// method. ADD under TStrings appends "y" and returns 1; under TStringList it returns 0 and adds
// nothing, so the list holds two strings.
TEST(CoreModule, DispatchersMatchTheRegisteringClassOnly) {
    mb::TStringList list;
    list.Add("x");
    ArgList none({});
    // COUNT is a property of TStrings; as a method, or under TStringList or
    // TObject, it has no branch and gives 0.
    Variant r = mb::classes_rtti::GetProp(&list, &mb::stringsClass(), "COUNT");
    EXPECT_EQ(r.toInt32(), 1);
    EXPECT_EQ(mb::classes_rtti::GetProp(&list, &mb::stringListClass(), "COUNT").toInt32(), 0);
    EXPECT_EQ(mb::classes_rtti::CallMethod(&list, &mb::stringsClass(), "COUNT", none).toInt32(), 0);
    EXPECT_EQ(mb::classes_rtti::CallMethod(&list, &mb::HostClass::root(), "NOSUCH", none).toInt32(), 0);
    ArgList add({Variant("y")});
    EXPECT_EQ(mb::classes_rtti::CallMethod(&list, &mb::stringsClass(), "ADD", add).toInt32(), 1);
    EXPECT_EQ(mb::classes_rtti::CallMethod(&list, &mb::stringListClass(), "ADD", add).toInt32(), 0);
    EXPECT_EQ(list.Count(), 2);
    // A member used on an object of an unrelated class raises.
    mb::TList other;
    // A TList used as a TStrings raises EInvalidCast instead of reaching any branch.
    EXPECT_EQ(raisedBy([&] { mb::classes_rtti::CallMethod(&other, &mb::stringsClass(), "ADD", add); }),
              "EInvalidCast: Invalid class typecast");
}

} // namespace
