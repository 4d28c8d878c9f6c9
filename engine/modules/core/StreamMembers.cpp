// TStream, TFileStream and TMemoryStream.
#include "engine/modules/core/CoreMembers.h"

#include "engine/modules/core/TFileStream.h"
#include "engine/modules/core/TMemoryStream.h"

namespace mb {

namespace {

TStream& stream(ScriptObject* o) {
    return self<TStream>(o);
}

TMemoryStream& memory(ScriptObject* o) {
    return self<TMemoryStream>(o);
}

// Positions, sizes and counts go out as long long, so a 64-bit value is never cut down to an int.
Variant int64Value(qint64 v) {
    return Variant(static_cast<long long>(v));
}

const ClassMember kStream[] = {
    method("function Read(var Buffer: string; Count: Longint): Longint",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Read is text-based: ReadText fills a local string with up to Count, that string
               // overwrites the var argument 0, and the result is the count ReadText reports.
               QString buffer;
               const qint64 n = stream(o).ReadText(buffer, a.get(1).toInt64());
               a.set(0, Variant(buffer));
               return int64Value(n);
           }),
    method("function Write(Buffer: string; Count: Longint): Longint",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Write passes the text and Count to WriteText and returns the count it reports.
               return int64Value(stream(o).WriteText(argText(a, 0), a.get(1).toInt64()));
           }),
    method("function Seek(Offset: Longint; Origin: Word): Longint",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Origin goes to TStream::Seek as a plain int; its meaning is Seek's.
               return int64Value(stream(o).Seek(a.get(0).toInt64(), argInt(a, 1)));
           }),
    method("function CopyFrom(Source: TStream; Count: Longint): Longint",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The source stream is fetched with argRequired, not with the argObject used for
               // other object arguments.
               return int64Value(stream(o).CopyFrom(argRequired<TStream>(a, 0), a.get(1).toInt64()));
           }),
    property(
        "Position", "Longint", [](ScriptObject* o) { return int64Value(stream(o).Position()); },
        [](ScriptObject* o, const Variant& v) { stream(o).SetPosition(v.toInt64()); }),
    property("Size", "Longint", [](ScriptObject* o) { return int64Value(stream(o).Size()); }),
};

const ClassMember kFileStream[] = {
    ctor("constructor Create(Filename: String; Mode: Word)",
         [](ScriptObject* o, BuiltinArgs& a) {
             // TFileStream::Open raises on failure, so a bad name or mode surfaces from the
             // constructor as EFOpenError or EFCreateError.
             const QString name = argText(a, 0);
             const int mode = argInt(a, 1);
             return construct<TFileStream>(o, [&](TFileStream& f) { f.Open(name, mode); });
         }),
};

// The 0 that every procedure of TMemoryStream returns.
Variant done() {
    return Variant(0);
}

const ClassMember kMemoryStream[] = {
    method("procedure Clear",
           [](ScriptObject* o, BuiltinArgs&) {
               memory(o).Clear();
               return done();
           }),
    method("procedure LoadFromStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Stream arguments of the load and save methods are fetched with argRequired, as in
               // CopyFrom.
               memory(o).LoadFromStream(argRequired<TStream>(a, 0));
               return done();
           }),
    method("procedure LoadFromFile(Filename: String)",
           [](ScriptObject* o, BuiltinArgs& a) {
               memory(o).LoadFromFile(argText(a, 0));
               return done();
           }),
    method("procedure SaveToStream(Stream: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               memory(o).SaveToStream(argRequired<TStream>(a, 0));
               return done();
           }),
    method("procedure SaveToFile(Filename: String)",
           [](ScriptObject* o, BuiltinArgs& a) {
               memory(o).SaveToFile(argText(a, 0));
               return done();
           }),
};

} // namespace

std::span<const ClassMember> streamMembers() {
    return kStream;
}
std::span<const ClassMember> fileStreamMembers() {
    return kFileStream;
}
std::span<const ClassMember> memoryStreamMembers() {
    return kMemoryStream;
}

} // namespace mb
