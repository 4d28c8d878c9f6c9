/*
 * Exposes the ini classes to scripts. Three HostClass singletons form the hierarchy, with
 * TCustomIniFile under the root and TMemIniFile and TIniFile under it. A ClassTable maps each
 * script signature to a lambda that unpacks BuiltinArgs and calls the C++ object. TCustomIniFile
 * carries the typed members and FileName. Both descendants get the string and stream members, and
 * TMemIniFile also gets Create, Clear, GetStrings and SetStrings. TFunctions registers the whole
 * table into a script, and procedures return the Variant 0 through done.
 */
#include "engine/modules/ini/IniModule.h"

#include "engine/modules/ClassTable.h"
#include "engine/modules/core/TStream.h"
#include "engine/modules/core/TStrings.h"
#include "engine/modules/ini/TIniFile.h"
#include "engine/modules/ini/TMemIniFile.h"

#include <vector>

namespace mb {

// Function-local statics build each class on first use, so a descendant's call to
// customIniFileClass finds its base already constructed.
const HostClass& customIniFileClass() {
    static const HostClass c(std::in_place_type<TCustomIniFile>, QStringLiteral("TCustomIniFile"),
                             &HostClass::root());
    return c;
}

const HostClass& memIniFileClass() {
    static const HostClass c(std::in_place_type<TMemIniFile>, QStringLiteral("TMemIniFile"),
                             &customIniFileClass());
    return c;
}

const HostClass& iniFileClass() {
    static const HostClass c(std::in_place_type<TIniFile>, QStringLiteral("TIniFile"), &customIniFileClass());
    return c;
}

namespace ini_rtti {

namespace {

// Used by the members of all three classes, since both descendants derive from TCustomIniFile.
TCustomIniFile& ini(ScriptObject* o) {
    return self<TCustomIniFile>(o);
}

// Section (argument 0) and ident (argument 1) of most members.
QString sec(BuiltinArgs& a) {
    return argText(a, 0);
}
QString ident(BuiltinArgs& a) {
    return argText(a, 1);
}

// Lets a procedure body return a Variant like a function; the 0 is what a script gets back from a
// procedure call.
template <class Body> Variant done(Body body) {
    body();
    return Variant(0);
}

// The name is read before construct runs, so the lambda captures a plain string. Open is virtual,
// so the class being built decides what happens beyond remembering the name.
Variant create(ScriptObject* o, BuiltinArgs& a) {
    const QString name = argText(a, 0);
    return construct<TCustomIniFile>(o, [&](TCustomIniFile& f) { f.Open(name); });
}

Variant readString(ScriptObject* o, BuiltinArgs& a) {
    return Variant(ini(o).ReadString(sec(a), ident(a), argText(a, 2)));
}
Variant writeString(ScriptObject* o, BuiltinArgs& a) {
    return done([&] { ini(o).WriteString(sec(a), ident(a), argText(a, 2)); });
}
Variant readSectionValuesEx(ScriptObject* o, BuiltinArgs& a) {
    return done([&] { ini(o).ReadSectionValuesEx(sec(a), argRequired<TStrings>(a, 1)); });
}
Variant deleteKey(ScriptObject* o, BuiltinArgs& a) {
    return done([&] { ini(o).DeleteKey(sec(a), ident(a)); });
}
Variant readSection(ScriptObject* o, BuiltinArgs& a) {
    return done([&] { ini(o).ReadSection(sec(a), argRequired<TStrings>(a, 1)); });
}
Variant readSections(ScriptObject* o, BuiltinArgs& a) {
    return done([&] { ini(o).ReadSections(argRequired<TStrings>(a, 0)); });
}
Variant readSectionValues(ScriptObject* o, BuiltinArgs& a) {
    return done([&] { ini(o).ReadSectionValues(sec(a), argRequired<TStrings>(a, 1)); });
}
Variant eraseSection(ScriptObject* o, BuiltinArgs& a) {
    return done([&] { ini(o).EraseSection(sec(a)); });
}
// Nothing happens without an object or a stream.
Variant saveToStream(ScriptObject* o, BuiltinArgs& a) {
    // argObject yields nullptr for a missing stream, where the members using argRequired receive a
    // TStream reference. Checking o as well means ini() is reached only with an object.
    if (auto* stream = argObject<TStream>(a, 0); stream != nullptr && o != nullptr)
        ini(o).SaveIniFileToStream(*stream);
    return Variant(0);
}
Variant loadFromStream(ScriptObject* o, BuiltinArgs& a) {
    if (auto* stream = argObject<TStream>(a, 0); stream != nullptr && o != nullptr)
        ini(o).LoadIniFileFromStream(*stream);
    return Variant(0);
}

// Members of TCustomIniFile itself. The descendant rows in table() name TCustomIniFile as their
// parent and list only further members.
const ClassMember kCustomIniFile[] = {
    ctor("constructor Create(const FileName: String)", create),
    method("function ReadInteger(const Section, Ident: String; Default: LongInt): LongInt",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The third argument is taken by argInt as the integer default.
               return Variant(ini(o).ReadInteger(sec(a), ident(a), argInt(a, 2)));
           }),
    method("procedure WriteInteger(const Section, Ident: String; Value: LongInt)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] { ini(o).WriteInteger(sec(a), ident(a), argInt(a, 2)); });
           }),
    method("function ReadBool(const Section, Ident: String; Default: Boolean): Boolean",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Booleans are read straight from the argument with toBool, for both the default
               // and the value to write.
               return Variant(ini(o).ReadBool(sec(a), ident(a), a.get(2).toBool()));
           }),
    method("procedure WriteBool(const Section, Ident: String; Value: Boolean)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] { ini(o).WriteBool(sec(a), ident(a), a.get(2).toBool()); });
           }),
    method("function ReadDate(const Section, Name: String; Default: TDateTime): TDateTime",
           [](ScriptObject* o, BuiltinArgs& a) {
               // Date results are wrapped by Variant::fromDate so scripts get a TDateTime, while
               // ReadFloat returns a plain double Variant.
               return Variant::fromDate(ini(o).ReadDate(sec(a), ident(a), a.get(2).toDouble()));
           }),
    method("procedure WriteDate(const Section, Name: String; Value: TDateTime)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] { ini(o).WriteDate(sec(a), ident(a), a.get(2).toDouble()); });
           }),
    method("function ReadDateTime(const Section, Name: String; Default: TDateTime): TDateTime",
           [](ScriptObject* o, BuiltinArgs& a) {
               return Variant::fromDate(ini(o).ReadDateTime(sec(a), ident(a), a.get(2).toDouble()));
           }),
    method("procedure WriteDateTime(const Section, Name: String; Value: TDateTime)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] { ini(o).WriteDateTime(sec(a), ident(a), a.get(2).toDouble()); });
           }),
    method("function ReadFloat(const Section, Name: String; Default: Double): Double",
           [](ScriptObject* o, BuiltinArgs& a) {
               return Variant(ini(o).ReadFloat(sec(a), ident(a), a.get(2).toDouble()));
           }),
    method("procedure WriteFloat(const Section, Name: String; Value: Double)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] { ini(o).WriteFloat(sec(a), ident(a), a.get(2).toDouble()); });
           }),
    method("function ReadTime(const Section, Name: String; Default: TDateTime): TDateTime",
           [](ScriptObject* o, BuiltinArgs& a) {
               return Variant::fromDate(ini(o).ReadTime(sec(a), ident(a), a.get(2).toDouble()));
           }),
    method("procedure WriteTime(const Section, Name: String; Value: TDateTime);",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] { ini(o).WriteTime(sec(a), ident(a), a.get(2).toDouble()); });
           }),
    method("function ReadBinaryStream(const Section, Name: String; Value: TStream): Integer",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The count of decoded bytes goes back to the script as the function result.
               return Variant(ini(o).ReadBinaryStream(sec(a), ident(a), argRequired<TStream>(a, 2)));
           }),
    method("procedure WriteBinaryStream(const Section, Name: String; Value: TStream)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] { ini(o).WriteBinaryStream(sec(a), ident(a), argRequired<TStream>(a, 2)); });
           }),
    method("function SectionExists(const Section: String): Boolean",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(ini(o).SectionExists(sec(a))); }),
    method("function ValueExists(const Section, Ident: String): Boolean",
           [](ScriptObject* o, BuiltinArgs& a) { return Variant(ini(o).ValueExists(sec(a), ident(a))); }),
    method("procedure WriteTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done(
                   [&] { ini(o).WriteTStrings(sec(a), argRequired<TStrings>(a, 1), a.get(2).toBool()); });
           }),
    method("function ReadTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True): String;",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done(
                   [&] { ini(o).ReadTStrings(sec(a), argRequired<TStrings>(a, 1), a.get(2).toBool()); });
           }),
    property("FileName", "String", [](ScriptObject* o) { return Variant(ini(o).FileName()); }),
};

// The string members that TMemIniFile and TIniFile register alike.
const ClassMember kStringMembers[] = {
    method("procedure WriteString(const Section, Ident, Value: String)", writeString),
    method("function ReadString(const Section, Ident, Default: String): String;", readString),
    method("procedure ReadSectionValuesEx(const Section: String; Strings: TStrings)", readSectionValuesEx),
    method("procedure DeleteKey(const Section, Ident: String)", deleteKey),
    method("procedure ReadSection(const Section: String; Strings: TStrings)", readSection),
    method("procedure ReadSections(Strings: TStrings)", readSections),
    method("procedure ReadSectionValues(const Section: String; Strings: TStrings)", readSectionValues),
    method("procedure EraseSection(const Section: String)", eraseSection),
};

// Members only TMemIniFile has. GetStrings and SetStrings copy the whole file, as lines, between
// the object and a TStrings.
const ClassMember kMemIniFileOwn[] = {
    method("procedure Clear",
           [](ScriptObject* o, BuiltinArgs&) { return done([&] { self<TMemIniFile>(o).Clear(); }); }),
    method("procedure GetStrings(List: TStrings)",
           [](ScriptObject* o, BuiltinArgs& a) {
               // The script's list receives the file's lines through setLines.
               return done([&] { argRequired<TStrings>(a, 0).setLines(self<TMemIniFile>(o).GetStrings()); });
           }),
    method("procedure SetStrings(List: TStrings)",
           [](ScriptObject* o, BuiltinArgs& a) {
               return done([&] { self<TMemIniFile>(o).SetStrings(argRequired<TStrings>(a, 0).lines()); });
           }),
};

// Listed for both descendants but not in TCustomIniFile's own array.
const ClassMember kStreamMembers[] = {
    method("procedure SaveIniFileToStream(oStream: TStream)", saveToStream),
    method("procedure LoadIniFileFromStream(oStream: TStream)", loadFromStream),
};

// Concatenates the member arrays in the order given, and duplicates are kept.
std::vector<ClassMember> joined(std::initializer_list<std::span<const ClassMember>> parts) {
    std::vector<ClassMember> all;
    for (std::span<const ClassMember> part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const ClassTable& table() {
    // TMemIniFile gets a Create entry of its own, while TIniFile's row lists no constructor.
    static const ClassMember kCreate[] = {ctor("constructor Create(const FileName: String)", create)};
    static const std::vector<ClassMember> memIniFile =
        joined({kCreate, kStringMembers, kMemIniFileOwn, kStreamMembers});
    static const std::vector<ClassMember> iniFile = joined({kStringMembers, kStreamMembers});
    // Each row pairs a class accessor with its parent's script name and its members. The vectors
    // above are built first, so as function-local statics they are destroyed after t.
    static const ClassTable t({
        {&customIniFileClass, "TObject", kCustomIniFile},
        {&memIniFileClass, "TCustomIniFile", memIniFile},
        {&iniFileClass, "TCustomIniFile", iniFile},
    });
    return t;
}

using Dispatch = TableDispatchers<table>;

} // namespace

// methodsFromTable answers true for every class, and propertiesFromTable is set. Together they
// route method calls and property reads through the table to Dispatch::call and Dispatch::get.
TFunctions::TFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
    ModuleDispatchers dispatchers(Dispatch::call, Dispatch::get, {});
    dispatchers.methodsFromTable = [](const HostClass*) { return true; };
    dispatchers.propertiesFromTable = true;
    table().registerInto(AScript, dispatchers);
}

} // namespace ini_rtti

} // namespace mb
