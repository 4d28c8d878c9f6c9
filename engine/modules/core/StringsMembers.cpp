// TStrings and TStringList.
#include "engine/modules/core/CoreMembers.h"

#include "engine/modules/core/TStream.h"
#include "engine/modules/core/TStringList.h"

namespace mb {

namespace {

// list takes the receiver as TStrings; sorted, further down, takes it as TStringList for the
// members only that table has.
TStrings& list(ScriptObject* o) {
    return self<TStrings>(o);
}

Variant none() {
    return Variant(0);
}

const ClassMember kStrings[] = {
    ctor("constructor Create",
         [](ScriptObject* o, BuiltinArgs&) { return construct<TStrings>(o, [](TStrings&) {}); }),
    method("function Add(const S: string): Integer",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(list(o).Add(argTextKept(a, 0))); }),
    method("function AddObject(const S: string; AObject: TObject): Integer",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The object is fetched into a local first, then the text is read and both go to
               // AddObject in one call.
               ScriptObject* object = argObject(a, 1);
               return Variant(list(o).AddObject(argTextKept(a, 0), object));
           }),
    method("procedure Clear",
           [](ScriptObject* o, BuiltinArgs&) {
               list(o).Clear();
               return none();
           }),
    method("procedure Delete(Index: Integer)",
           [](ScriptObject* o, BuiltinArgs& a) {
               list(o).Delete(argInt(a, 0));
               return none();
           }),
    method("function IndexOf(const S: string): Integer",
           [](ScriptObject* o, BuiltinArgs& a) {
               // copy is declared outside the call so that, if argTextView fills it, it stays
               // alive while IndexOf runs.
               QString copy;
               return Variant(list(o).IndexOf(argTextView(a, 0, copy)));
           }),
    method("function IndexOfName(const Name: string): Integer",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(list(o).IndexOfName(argText(a, 0))); }),
    method("function IndexOfObject(AObject: TObject): Integer",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(list(o).IndexOfObject(argObject(a, 0))); }),
    method("procedure Insert(Index: Integer; const S: string)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Insert and InsertObject read their text with argText, while Add and AddObject use
               // argTextKept.
               list(o).Insert(argInt(a, 0), argText(a, 1));
               return none();
           }),
    method("procedure InsertObject(Index: Integer; const S: string; AObject: TObject)",
           [](ScriptObject* o, BuiltinArgs& a) {
               list(o).InsertObject(argInt(a, 0), argText(a, 1), argObject(a, 2));
               return none();
           }),
    method("procedure LoadFromFile(const FileName: string)",
           [](ScriptObject* o, BuiltinArgs& a) {
               list(o).LoadFromFile(argText(a, 0));
               return none();
           }),
    method("procedure LoadFromStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // LoadFromStream and SaveToStream fetch their stream argument with argRequired.
               list(o).LoadFromStream(argRequired<TStream>(a, 0));
               return none();
           }),
    method("procedure SaveToFile(const FileName: string)",
           [](ScriptObject* o, BuiltinArgs& a) {
               list(o).SaveToFile(argText(a, 0));
               return none();
           }),
    method("procedure Move(CurIndex, NewIndex: Integer)",
           [](ScriptObject* o, BuiltinArgs& a) {
               list(o).Move(argInt(a, 0), argInt(a, 1));
               return none();
           }),
    method("procedure SaveToStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               list(o).SaveToStream(argRequired<TStream>(a, 0));
               return none();
           }),
    property(
        "CommaText", "string", [](ScriptObject* o) { return Variant(list(o).CommaText()); },
        [](ScriptObject* o, const Variant& v) { list(o).SetCommaText(v.toString()); }),
    property("Count", "Integer", [](ScriptObject* o) { return Variant(list(o).Count()); }),
    property(
        "Text", "string", [](ScriptObject* o) { return Variant(list(o).Text()); },
        [](ScriptObject* o, const Variant& v) { list(o).SetText(v.toString()); }),
    indexProperty("Names", "Integer", "string",
                  [](ScriptObject* o, BuiltinArgs& a) { return Variant(list(o).Names(argInt(a, 0))); }),
    indexProperty(
        "Objects", "Integer", "TObject",
        [](ScriptObject* o, BuiltinArgs& a) { return handleValue(list(o).Objects(argInt(a, 0))); },
        [](ScriptObject* o, BuiltinArgs& a) {
            // For the Objects setter, argument 0 is the index and argument 1 the object to store
            // there.
            list(o).SetObjects(argInt(a, 0), argObject(a, 1));
            return none();
        }),
    indexProperty(
        "Values", "String", "string",
        [](ScriptObject* o, BuiltinArgs& a) { return Variant(list(o).Values(argText(a, 0))); },
        [](ScriptObject* o, BuiltinArgs& a) {
            list(o).SetValues(argText(a, 0), argText(a, 1));
            return none();
        }),
    defaultProperty(
        "Strings", "Integer", "string",
        [](ScriptObject* o, BuiltinArgs& a) { return Variant(list(o).Strings(argInt(a, 0))); },
        [](ScriptObject* o, BuiltinArgs& a) {
            list(o).SetStrings(argInt(a, 0), argText(a, 1));
            return none();
        }),
};

// sorted serves the members that only a TStringList has.
TStringList& sorted(ScriptObject* o) {
    return self<TStringList>(o);
}

const ClassMember kStringList[] = {
    method("function Find(s: String; var Index: Integer): Boolean",
           [](ScriptObject* o, BuiltinArgs& a) {
               // index starts at 0 and is written back to the var argument whether or not the
               // string was found, so the caller always gets what Find left in it.
               int index = 0;
               const bool found = sorted(o).Find(argText(a, 0), index);
               a.set(1, Variant(index));
               return Variant(found);
           }),
    method("procedure Sort",
           [](ScriptObject* o, BuiltinArgs&) {
               sorted(o).Sort();
               return none();
           }),
    property(
        "Duplicates", "TDuplicates",
        [](ScriptObject* o) { return Variant(static_cast<int>(sorted(o).Duplicates())); },
        [](ScriptObject* o, const Variant& v) {
            // Only values from dupIgnore to dupError inclusive are taken; anything else raises a
            // RangeError before the cast, so no value outside the enum reaches SetDuplicates.
            const int d = v.toInt32();
            if (d < TStringList::dupIgnore || d > TStringList::dupError)
                raiseError(ErrorKind::RangeError);
            sorted(o).SetDuplicates(static_cast<TStringList::TDuplicates>(d));
        }),
    property(
        "Sorted", "Boolean", [](ScriptObject* o) { return Variant(sorted(o).Sorted()); },
        [](ScriptObject* o, const Variant& v) { sorted(o).SetSorted(v.toBool()); }),
};

} // namespace

// Both tables are static arrays, so the spans stay valid.
std::span<const ClassMember> stringsMembers() {
    return kStrings;
}
std::span<const ClassMember> stringListMembers() {
    return kStringList;
}

} // namespace mb
