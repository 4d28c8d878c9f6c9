// TObject, TPersistent, TCollection, TList and TComponent.
#include "engine/modules/core/CoreMembers.h"

#include "engine/modules/core/TCollection.h"
#include "engine/modules/core/TComponent.h"
#include "engine/modules/core/TList.h"

namespace mb {

namespace {

// A plain TObject needs no setup, so the body handed to construct does nothing.
Variant objectCreate(ScriptObject* o, BuiltinArgs&) {
    return construct<ScriptObject>(o, [](ScriptObject&) {});
}

Variant objectFree(ScriptObject* o, BuiltinArgs&) {
    // Freeing a nil reference does nothing and still returns 0.
    if (o == nullptr)
        return Variant(0);
    // An object whose canBeFreedByScript is false raises EInvalidPointer, named by its host class,
    // or "object" when it has none.
    if (!o->canBeFreedByScript()) {
        const HostClass* cls = o->hostClass();
        throw ScriptError(QStringLiteral("EInvalidPointer"),
                          QStringLiteral("The %1 belongs to its owner and cannot be freed")
                              .arg(cls != nullptr ? cls->name() : QStringLiteral("object")));
    }
    // destroyByScript is virtual, so a class may keep the real deletion for later while it is
    // still in use.
    o->destroyByScript();
    return Variant(0);
}

Variant objectClassName(ScriptObject* o, BuiltinArgs&) {
    // A nil reference, or one without a host class, reports "TObject".
    const HostClass* cls = o != nullptr ? o->hostClass() : nullptr;
    return Variant(cls != nullptr ? cls->name() : QStringLiteral("TObject"));
}

Variant persistentAssign(ScriptObject* o, BuiltinArgs& a) {
    // The receiver's own Assign decides what is copied; the geometry wrappers, for instance, take
    // the record of a source of their own class.
    self<TPersistent>(o).Assign(argObject<TPersistent>(a, 0));
    return Variant(0);
}

Variant collectionClear(ScriptObject* o, BuiltinArgs&) {
    // TCollection::Clear takes the items out of the list before destroying them, so no item's
    // destructor finds itself still listed.
    self<TCollection>(o).Clear();
    return Variant(0);
}

// A property getter takes no argument list, unlike the method handlers.
Variant collectionCount(ScriptObject* o) {
    return Variant(self<TCollection>(o).Count());
}

// Items is the default property, so Collection[i] lands here; an index outside 0..Count-1 raises a
// list index error in TCollection::Items.
Variant collectionItems(ScriptObject* o, BuiltinArgs& a) {
    return objectValue(self<TCollection>(o).Items(argInt(a, 0)));
}

// Each entry pairs a Pascal-style declaration with its native handler; the accessor functions at
// the end hand these tables out.
const ClassMember kObject[] = {
    ctor("constructor Create", objectCreate),
    method("procedure Free", objectFree),
    method("function ClassName: String", objectClassName),
};

const ClassMember kPersistent[] = {
    method("procedure Assign(Source: TPersistent)", persistentAssign),
};

const ClassMember kCollection[] = {
    method("procedure Clear", collectionClear),
    property("Count", "Integer", collectionCount),
    defaultProperty("Items", "Integer", "TCollectionItem", collectionItems),
};

// Unlike TCollection's read-only Items, TList's Items can also be written, through SetItems, and
// it is read with handleValue.
const ClassMember kList[] = {
    method("function Add(Item: TObject): Integer",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(self<TList>(o).Add(argObject(a, 0))); }),
    method("procedure Clear",
           [](ScriptObject* o, BuiltinArgs&) {
               self<TList>(o).Clear();
               return Variant(0);
           }),
    method("procedure Delete(Index: Integer)",
           [](ScriptObject* o, BuiltinArgs& a) {
               self<TList>(o).Delete(argInt(a, 0));
               return Variant(0);
           }),
    method("function IndexOf(Item: TObject): Integer",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(self<TList>(o).IndexOf(argObject(a, 0))); }),
    method("procedure Insert(Index: Integer; Item: TObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               self<TList>(o).Insert(argInt(a, 0), argObject(a, 1));
               return Variant(0);
           }),
    method("function Remove(Item: TObject): Integer",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(self<TList>(o).Remove(argObject(a, 0))); }),
    property("Count", "Integer", [](ScriptObject* o) { return Variant(self<TList>(o).Count()); }),
    defaultProperty(
        "Items", "Integer", "TObject",
        [](ScriptObject* o, BuiltinArgs& a) { return handleValue(self<TList>(o).Items(argInt(a, 0))); },
        [](ScriptObject* o, BuiltinArgs& a) {
            self<TList>(o).SetItems(argInt(a, 0), argObject(a, 1));
            return Variant(0);
        }),
};

const ClassMember kComponent[] = {
    ctor("constructor Create(AOwner: TComponent)",
         [](ScriptObject* o, BuiltinArgs& a) {
             // The owner may be nil; SetOwner enters the new component in the owner's list, and
             // raises EComponentError for a chain that would make it own itself.
             TComponent* owner = argObject<TComponent>(a, 0);
             return construct<TComponent>(o, [owner](TComponent& c) { c.SetOwner(owner); });
         }),
    property("Owner", "TComponent", [](ScriptObject* o) { return objectValue(self<TComponent>(o).Owner()); }),
};

} // namespace

// The tables are static arrays, so the spans handed out stay valid for the whole program.
std::span<const ClassMember> objectMembers() {
    return kObject;
}
std::span<const ClassMember> persistentMembers() {
    return kPersistent;
}
std::span<const ClassMember> collectionMembers() {
    return kCollection;
}
std::span<const ClassMember> listMembers() {
    return kList;
}
std::span<const ClassMember> componentMembers() {
    return kComponent;
}

} // namespace mb
