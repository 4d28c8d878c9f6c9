// TfsXMLItem and TfsXMLDocument.
#include "engine/modules/core/CoreMembers.h"

#include "engine/modules/core/StreamDevice.h"
#include "engine/xml/TfsXMLDocument.h"

#include <cstdint>

namespace mb {

namespace {

TfsXMLItem& item(ScriptObject* o) {
    return self<TfsXMLItem>(o);
}

TfsXMLDocument& document(ScriptObject* o) {
    // Shares kItem's unwrapping pattern for TfsXMLDocument: self<TfsXMLDocument>(o) gives the
    // native document behind the script object, so every member of kDocument goes through this
    // helper.
    return self<TfsXMLDocument>(o);
}

// Script procedures still have to return a Variant through the member table, so each one ends with
// this fixed integer 0, which callers of a procedure never read.
Variant done() {
    return Variant(0);
}

// The members scripts see on TfsXMLItem: each entry pairs a script-side declaration with a lambda
// that takes its arguments by position from BuiltinArgs and forwards them to the native item,
// turning returned items into script objects with objectValue.
const ClassMember kItem[] = {
    ctor("constructor Create",
         [](ScriptObject* o, BuiltinArgs&) { return construct<TfsXMLItem>(o, [](TfsXMLItem&) {}); }),
    method("procedure AddItem(Item: TfsXMLItem)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // argRequired yields a reference to the native item behind the script argument, and
               // its address is what AddItem receives.
               item(o).AddItem(&argRequired<TfsXMLItem>(a, 0));
               return done();
           }),
    method("procedure Clear",
           [](ScriptObject* o, BuiltinArgs&) {
               item(o).Clear();
               return done();
           }),
    method("procedure InsertItem(Index: Integer; Item: TfsXMLItem)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Arguments are read in the order of the declaration: index 0 is the position,
               // index 1 the item to insert there.
               item(o).InsertItem(argInt(a, 0), &argRequired<TfsXMLItem>(a, 1));
               return done();
           }),
    method("function Add: TfsXMLItem",
           [](ScriptObject* o, BuiltinArgs&) { return objectValue(item(o).Add()); }),
    method("function Find(const Name: String): Integer",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(item(o).Find(argText(a, 0))); }),
    method("function FindItem(const Name: String): TfsXMLItem",
           [](ScriptObject* o, BuiltinArgs& a) { return objectValue(item(o).FindItem(argText(a, 0))); }),
    method("function Root: TfsXMLItem",
           [](ScriptObject* o, BuiltinArgs&) { return objectValue(item(o).Root()); }),
    property(
        "Data", "Integer",
        [](ScriptObject* o) {
            // The item's untyped Data pointer is shown to scripts as an Integer: the getter turns
            // the pointer into an integer through std::intptr_t and then int, and the setter
            // reverses that, so a script that stores 42 reads back 42.
            return Variant(static_cast<int>(reinterpret_cast<std::intptr_t>(item(o).Data())));
        },
        [](ScriptObject* o, const Variant& v) {
            item(o).SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(v.toInt32())));
        }),
    property("Count", "Integer", [](ScriptObject* o) { return Variant(item(o).Count()); }),
    property(
        "Name", "String", [](ScriptObject* o) { return Variant(item(o).Name()); },
        [](ScriptObject* o, const Variant& v) { item(o).SetName(v.toString()); }),
    property("Parent", "TfsXMLItem", [](ScriptObject* o) { return objectValue(item(o).Parent()); }),
    property(
        "Text", "String", [](ScriptObject* o) { return Variant(item(o).Text()); },
        [](ScriptObject* o, const Variant& v) { item(o).SetText(v.toString()); }),
    indexProperty(
        "Prop", "String", "String",
        [](ScriptObject* o, BuiltinArgs& a) { return Variant(item(o).GetProp(argText(a, 0))); },
        [](ScriptObject* o, BuiltinArgs& a) {
            // In the indexed Prop setter, argument 0 is the property name and argument 1 the text
            // assigned to it.
            item(o).SetProp(argText(a, 0), argText(a, 1));
            return done();
        }),
    defaultProperty(
        "Items", "Integer", "TfsXMLItem",
        [](ScriptObject* o, BuiltinArgs& a) { return objectValue(item(o).GetItems(argInt(a, 0))); }),
};

// The members scripts see on TfsXMLDocument; the stream methods adapt a script TStream into the
// QIODevice the native document reads or writes.
const ClassMember kDocument[] = {
    ctor("constructor Create",
         [](ScriptObject* o, BuiltinArgs&) { return construct<TfsXMLDocument>(o, [](TfsXMLDocument&) {}); }),
    method("procedure SaveToStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The StreamDevice wraps the script's TStream in write-only mode and lives only
               // until this lambda returns, so SaveToStream finishes all its writes through it
               // inside this call.
               StreamDevice device(argRequired<TStream>(a, 0), QIODevice::WriteOnly);
               document(o).SaveToStream(device);
               return done();
           }),
    method("procedure LoadFromStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Same adapter opened read-only; LoadFromStream reads everything it needs before
               // the device is destroyed at the end of the lambda.
               StreamDevice device(argRequired<TStream>(a, 0), QIODevice::ReadOnly);
               document(o).LoadFromStream(device);
               return done();
           }),
    method("procedure SaveToFile(const FileName: String)",
           [](ScriptObject* o, BuiltinArgs& a) {
               document(o).SaveToFile(argText(a, 0));
               return done();
           }),
    method("procedure LoadFromFile(const FileName: String)",
           [](ScriptObject* o, BuiltinArgs& a) {
               document(o).LoadFromFile(argText(a, 0));
               return done();
           }),
    property("Root", "TfsXMLItem", [](ScriptObject* o) { return objectValue(document(o).Root()); }),
};

} // namespace

// The two tables are handed out as spans over the static arrays above, so the entries stay valid
// for the life of the program.
std::span<const ClassMember> xmlItemMembers() {
    return kItem;
}
std::span<const ClassMember> xmlDocumentMembers() {
    return kDocument;
}

} // namespace mb
