/*
 * Checks that ParseMethodDeclaration turns a Pascal-style method text into a variable. It checks
 * the name, result category, result type name as written, and each parameter's category, optional
 * and var flags and default value. The fixture's script is parented to the global unit and carries
 * the TFileExistsAction enumeration, so identifier defaults such as false or an enum member can
 * resolve. Later tests cover LiteralToVariant under two decimal separators, the type compatibility
 * table and its helpers, the fixed engine message texts, and PositionToPoint.
 */
#include "engine/language/Declarations.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsVariable.h"
#include "engine/language/EngineMessages.h"
#include "engine/language/TypeCompatibility.h"
#include "engine/modules/ScriptModules.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"
#include "shared/locale/FormatSettings.h"

#include <gtest/gtest.h>

using namespace mb;

namespace {

// Expected shape of one parsed parameter; typ is the category the parser should map the written
// type to, not the type name itself.
struct Param {
    const char* name;
    TfsVarType typ;
    bool optional;
    bool var;
    Variant def; // Null: none
};

// One declaration text and what parsing it should yield; result is the category of the return type
// and resultType the name exactly as written, so procedures expect fvtClass with an empty name.
struct Decl {
    const char* text;
    const char* name;
    TfsVarType result;
    const char* resultType;
    std::vector<Param> params;
};

// The host script of a run, with the enumerations the declarations refer to.
struct Declarations : ::testing::Test {
    // Declarations are parsed against this script, so defaults that name identifiers are looked up
    // through it.
    TfsScript script;
    Declarations() {
        // Without this parent the built-in False is not visible, and parameters defaulting to
        // false lose their default (see IdentifierDefaultsResolveWhenRegistered).
        script.SetParent(ScriptGlobalUnit());
        // The order of the members gives their ordinals: feaOverwriteIfDiffSize is 0 and
        // feaOverwrite is 1, which is what the two Upload cases expect as defaults.
        script.AddEnum(
            QStringLiteral("TFileExistsAction"),
            QStringLiteral("feaOverwriteIfDiffSize, feaOverwrite, feaSkip, feaAppendToEnd, feaResume"));
    }

    // Parses one text and compares every derived property, tagging failures with the declaration
    // via SCOPED_TRACE and with the parameter name or index.
    void check(const Decl& d) {
        SCOPED_TRACE(d.text);
        std::unique_ptr<TfsCustomVariable> v = ParseMethodDeclaration(QString::fromUtf8(d.text), &script);
        EXPECT_EQ(v->Name(), QString::fromUtf8(d.name));
        EXPECT_EQ(v->Typ(), d.result);
        EXPECT_EQ(v->TypeName(), QString::fromUtf8(d.resultType));
        // A fatal assertion, so a count mismatch stops before the loop indexes past the shorter of
        // the two lists.
        ASSERT_EQ(v->Count(), static_cast<int>(d.params.size()));
        for (int i = 0; i < v->Count(); ++i) {
            const Param& e = d.params[static_cast<std::size_t>(i)];
            TfsParamItem* p = v->GetParam(i);
            EXPECT_EQ(p->Name(), QString::fromUtf8(e.name)) << i;
            EXPECT_EQ(p->Typ(), e.typ) << e.name;
            EXPECT_EQ(p->IsOptional(), e.optional) << e.name;
            EXPECT_EQ(p->IsVarParam(), e.var) << e.name;
            // The variant types are compared even when no default is expected, so an empty-string
            // default (a string variant) is told apart from no default (Null); the text is
            // compared only for real defaults.
            EXPECT_EQ(p->DefValue().varType(), e.def.varType()) << e.name;
            if (!e.def.isNull()) {
                EXPECT_EQ(p->DefValue().toString(), e.def.toString()) << e.name;
            }
        }
    }
};

// Shorthand for "no default expected" in the tables below.
const Variant N = Variant::null();

} // namespace

TEST_F(Declarations, BuiltInAndScriptApiTexts) {
    // Points worth noting in these cases: a var prefix covers every name in its group (Year,
    // Month, Day); const is dropped without making a var parameter; a trailing semicolon is
    // tolerated; TDateTime maps to fvtFloat and Word to fvtInt; a name with or without empty
    // parentheses has no parameters; hex $1F gives 31; a Null default leaves the parameter
    // required with no default; unparsable text after x and an unknown identifier default are both
    // dropped rather than raised.
    const Decl decls[] = {
        {"function Copy(s: String; from, count: Integer): String",
         "Copy",
         fvtString,
         "String",
         {{"s", fvtString, false, false, N},
          {"from", fvtInt, false, false, N},
          {"count", fvtInt, false, false, N}}},
        {"procedure Inc(var i: Integer; incr: Integer = 1)",
         "Inc",
         fvtClass,
         "",
         {{"i", fvtInt, false, true, N}, {"incr", fvtInt, true, false, Variant(1)}}},
        {"procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)",
         "DecodeDate",
         fvtClass,
         "",
         {{"Date", fvtFloat, false, false, N},
          {"Year", fvtInt, false, true, N},
          {"Month", fvtInt, false, true, N},
          {"Day", fvtInt, false, true, N}}},
        {"function BoolToStr(B: Boolean): string;",
         "BoolToStr",
         fvtString,
         "string",
         {{"B", fvtBool, false, false, N}}},
        {"function StrToBool(const S: string): Boolean;",
         "StrToBool",
         fvtBool,
         "Boolean",
         {{"S", fvtString, false, false, N}}},
        {"function Format(Fmt: String; Args: array): String",
         "Format",
         fvtString,
         "String",
         {{"Fmt", fvtString, false, false, N}, {"Args", fvtArray, false, false, N}}},
        {"function VarArrayCreate(Bounds: Array; Typ: Integer): Variant",
         "VarArrayCreate",
         fvtVariant,
         "Variant",
         {{"Bounds", fvtArray, false, false, N}, {"Typ", fvtInt, false, false, N}}},
        {"function Pi: Extended", "Pi", fvtFloat, "Extended", {}},
        {"procedure Quit", "Quit", fvtClass, "", {}},
        {"procedure DeleteChildren()", "DeleteChildren", fvtClass, "", {}},
        {"function FileSize(FileName: string): int64",
         "FileSize",
         fvtInt64,
         "int64",
         {{"FileName", fvtString, false, false, N}}},
        {"function SendMail(mFrom, mTo, mSubj, mText, mAtt, mServer: string; mPort: integer; mAuthUser, "
         "mAuthPass: "
         "string): boolean",
         "SendMail",
         fvtBool,
         "boolean",
         {{"mFrom", fvtString, false, false, N},
          {"mTo", fvtString, false, false, N},
          {"mSubj", fvtString, false, false, N},
          {"mText", fvtString, false, false, N},
          {"mAtt", fvtString, false, false, N},
          {"mServer", fvtString, false, false, N},
          {"mPort", fvtInt, false, false, N},
          {"mAuthUser", fvtString, false, false, N},
          {"mAuthPass", fvtString, false, false, N}}},
        {"function AddPK(FileName: string; PassPhrase: string = ''): boolean",
         "AddPK",
         fvtBool,
         "boolean",
         {{"FileName", fvtString, false, false, N},
          {"PassPhrase", fvtString, true, false, Variant(QString())}}},
        {"procedure Upload(LocalPath, RemotePath: string; Recursive: boolean = false; FileExistsAction: "
         "TFileExistsAction = feaOverwriteIfDiffSize)",
         "Upload",
         fvtClass,
         "",
         {{"LocalPath", fvtString, false, false, N},
          {"RemotePath", fvtString, false, false, N},
          {"Recursive", fvtBool, true, false, Variant(false)},
          {"FileExistsAction", fvtEnum, true, false, Variant(0)}}},
        {"procedure Upload(LocalPath, RemotePath: string; Recursive: boolean = false; FileExistsAction: "
         "TFileExistsAction = feaOverwrite)",
         "Upload",
         fvtClass,
         "",
         {{"LocalPath", fvtString, false, false, N},
          {"RemotePath", fvtString, false, false, N},
          {"Recursive", fvtBool, true, false, Variant(false)},
          {"FileExistsAction", fvtEnum, true, false, Variant(1)}}},
        {"procedure DeleteDir(RemDir: string; ForceDelete: boolean = false)",
         "DeleteDir",
         fvtClass,
         "",
         {{"RemDir", fvtString, false, false, N}, {"ForceDelete", fvtBool, true, false, Variant(false)}}},
        {"function ListDir(RemDir: string; DirObj: TDirList): boolean",
         "ListDir",
         fvtBool,
         "boolean",
         {{"RemDir", fvtString, false, false, N}, {"DirObj", fvtClass, false, false, N}}},
        {"procedure P(a: Integer = -5; b: String = 'x'; c: Variant = Null; d: Integer = $1F)",
         "P",
         fvtClass,
         "",
         {{"a", fvtInt, true, false, Variant(-5)},
          {"b", fvtString, true, false, Variant(QStringLiteral("x"))},
          {"c", fvtVariant, false, false, N},
          {"d", fvtInt, true, false, Variant(31)}}},
        {"macrofunction Get(Expr: String): Variant",
         "Get",
         fvtVariant,
         "Variant",
         {{"Expr", fvtString, false, false, N}}},
        {"function Create: Constructor", "Create", fvtConstructor, "Constructor", {}},
        {"procedure Q(x: Integer; garbage ^ y: Integer)",
         "Q",
         fvtClass,
         "",
         {{"x", fvtInt, false, false, N}}},
        {"procedure R(a: Integer = Unknown)", "R", fvtClass, "", {{"a", fvtInt, false, false, N}}},
    };
    // Each declaration runs through check; SCOPED_TRACE inside it names the failing text.
    for (const Decl& d : decls)
        check(d);
    // The macrofunction keyword is otherwise parsed like function (checked above); this extra
    // parse checks that it also sets the macro flag.
    std::unique_ptr<TfsCustomVariable> macro =
        ParseMethodDeclaration(QStringLiteral("macrofunction Get(Expr: String): Variant"), &script);
    EXPECT_TRUE(macro->IsMacro());
}

// Parses a declaration against a script with no parent, where neither false nor the enumeration's
// members can be found.
TEST_F(Declarations, IdentifierDefaultsResolveWhenRegistered) {
    TfsScript bare; // no parent: neither False nor the enumeration are visible
    std::unique_ptr<TfsCustomVariable> v = ParseMethodDeclaration(
        QStringLiteral("procedure Download(RemotePath, LocalPath: string; Recursive: boolean = false; "
                       "FileExistsAction: TFileExistsAction = feaOverwriteIfDiffSize)"),
        &bare);
    ASSERT_EQ(v->Count(), 4);
    // An unresolvable default makes the parameter required instead of raising an error, so both
    // defaulted parameters stay mandatory.
    EXPECT_FALSE(v->GetParam(2)->IsOptional());
    EXPECT_FALSE(v->GetParam(3)->IsOptional());
    // With no defaults left, all 4 parameters count as required.
    EXPECT_EQ(v->GetNumberOfRequiredParams(), 4);
    EXPECT_EQ(v->GetParam(3)->Typ(), fvtClass); // the type is unknown there too
}

// LiteralToVariant must pick the narrowest fitting variant type for each literal token and must
// not depend on the current decimal separator.
TEST(Literals, ValuesOfLiteralTokens) {
    struct Case {
        const char* text;
        int tag;
        const char* value;
    };
    // Quoted text keeps a doubled quote as it stands ('it''s' gives it''s); 2147483647 still fits
    // an integer while 2147483648 moves to Int64, as does $FFFFFFFF (4294967295).
    const Case cases[] = {
        {"'it''s'", varUString, "it''s"},
        {"''", varUString, ""},
        {"0", varInteger, "0"},
        {"2147483647", varInteger, "2147483647"},
        {"2147483648", varInt64, "2147483648"},
        {"$FF", varInteger, "255"},
        {"$FFFFFFFF", varInt64, "4294967295"},
        {"-5", varInteger, "-5"},
        {"2.5", varDouble, "2.5"},
        {"1.5e3", varDouble, "1500"},
        {"1E-2", varDouble, "0.01"},
    };
    // A second settings object identical to English except that its decimal separator is a comma.
    FormatSettings comma = FormatSettings::english();
    comma.DecimalSeparator = u',';
    // Every case runs once under each setting, so "2.5" must give 2.5 even when the comma is the
    // separator.
    for (const FormatSettings& fs : {FormatSettings::english(), comma}) {
        // setFormatSettings changes shared state, which is why English is restored after the loop.
        setFormatSettings(fs);
        for (const Case& c : cases) {
            Variant v = LiteralToVariant(QString::fromUtf8(c.text));
            EXPECT_EQ(v.varType(), c.tag) << c.text;
            // The comparison is chosen by the returned kind: raw text for strings, a double for
            // floats, otherwise the integer read as a long long so Int64 cases fit.
            if (v.isString()) {
                EXPECT_EQ(v.rawString(), QString::fromUtf8(c.value)) << c.text;
            } else if (v.varType() == varDouble) {
                EXPECT_EQ(v.rawDouble(), QString::fromUtf8(c.value).toDouble()) << c.text;
            } else {
                EXPECT_EQ(v.rawInt(), QString::fromUtf8(c.value).toLongLong()) << c.text;
            }
        }
    }
    // Restores English for the invalid inputs and for any test that runs afterwards.
    setFormatSettings(FormatSettings::english());
    // Each bad text must throw a ScriptError of class EConvertError: a comma decimal under
    // English, a word, empty text, a leading blank, and two dots.
    for (const char* bad : {"2,5", "abc", "", " 1", "1..5"}) {
        try {
            LiteralToVariant(QString::fromUtf8(bad));
            // Reached only when no exception was thrown.
            ADD_FAILURE() << bad;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.className(), QStringLiteral("EConvertError")) << bad;
        }
    }
}

// Checks TypeRecsCompatible against a full target-by-source table, then the stricter variable
// check and the mapping from type names to categories.
TEST(Compatibility, TheTable) {
    // Rows: target category; columns: source category, in TfsVarType order
    // Int Bool Float Char String Class Array Variant Enum Constructor Int64.
    const char* table[] = {
        "10100001101", // fvtInt
        "01000001000", // fvtBool
        "10100001000", // fvtFloat
        "00011001000", // fvtChar
        "00011001000", // fvtString
        "00000C01000", // fvtClass: C = when the class names are compatible
        "00000011000", // fvtArray
        "11111111111", // fvtVariant
        "10000001E01", // fvtEnum: E = when the type names are equal
        "00000000000", // fvtConstructor
        "10100001101", // fvtInt64
    };
    // Parented to the global unit like the fixture, so class lookups go through the usual scope.
    TfsScript s;
    s.SetParent(ScriptGlobalUnit());
    // The loops cover categories 0 to fvtInt64, which assumes fvtInt64 is the last value, as the
    // column order above states.
    for (int t = 0; t <= fvtInt64; ++t) {
        for (int src = 0; src <= fvtInt64; ++src) {
            char want = table[t][src];
            // The target and source names differ only in case, so the 'E' cells (enum from enum)
            // pass only if type names are compared without regard to case.
            TfsTypeRec target{static_cast<TfsVarType>(t), QStringLiteral("TA")};
            TfsTypeRec source{static_cast<TfsVarType>(src), QStringLiteral("ta")};
            bool got = TypeRecsCompatible(target, source, &s);
            if (want == 'E') {
                EXPECT_TRUE(got);
            } else if (want == 'C') {
                // Class from class is refused here because no class called TA is registered in s.
                EXPECT_FALSE(got); // "TA" is no registered class
            } else {
                // Example: row fvtInt is "10100001101", so an Int target accepts Int, Float,
                // Variant, Enum and Int64 sources and refuses the rest.
                EXPECT_EQ(got, want == '1') << t << " <- " << src;
            }
        }
    }
    // Two enumerations with different names are refused even though their categories match.
    TfsTypeRec e1{fvtEnum, QStringLiteral("TA")}, e2{fvtEnum, QStringLiteral("TB")};
    EXPECT_FALSE(TypeRecsCompatible(e1, e2, &s));
    // Entities: an integer target refuses a float source.
    TfsVariable i(QStringLiteral("i"), fvtInt, QString()), f(QStringLiteral("f"), fvtFloat, QString()),
        i64(QStringLiteral("j"), fvtInt64, QString());
    // The table allows Int from Float, but the check on two variables refuses it; a Float target
    // from Int, and an Int64 target from Float, are both accepted.
    EXPECT_FALSE(VariablesCompatible(&i, &f, &s));
    EXPECT_TRUE(VariablesCompatible(&f, &i, &s));
    EXPECT_TRUE(VariablesCompatible(&i64, &f, &s));
    // Type names match without regard to case; an unknown name or an empty name with no script
    // both fall back to fvtClass.
    EXPECT_EQ(VarTypeOfTypeName(QStringLiteral("extended"), &s), fvtFloat);
    EXPECT_EQ(VarTypeOfTypeName(QStringLiteral("TNothing"), &s), fvtClass);
    EXPECT_EQ(VarTypeOfTypeName(QString(), nullptr), fvtClass);
}

// engineError puts the given name into the fixed text where the message has one, and every such
// error has the class name Exception.
TEST(Messages, FixedTexts) {
    struct Case {
        EngineMessage m;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {EngineMessage::LanguageNotFound, "Klingon", "Language 'Klingon' not found"},
        {EngineMessage::InvalidLanguage, "", "Invalid language definition"},
        {EngineMessage::IdentifierRedeclared, "x", "Identifier redeclared: 'x'"},
        {EngineMessage::UnknownType, "TFoo", "Unknown type: 'TFoo'"},
        {EngineMessage::IncompatibleTypes, "", "Incompatible types"},
        {EngineMessage::UndeclaredIdentifier, "Unknown", "Undeclared identifier: 'Unknown'"},
        {EngineMessage::ClassTypeRequired, "", "Class type required"},
        {EngineMessage::IndexRequired, "", "Index required"},
        {EngineMessage::StringsHaveNoMembers, "", "Strings doesn't have properties or methods"},
        {EngineMessage::NoDefaultProperty, "TDirListItem",
         "Class TDirListItem does not have a default property"},
        {EngineMessage::ArrayTypeRequired, "", "Array type required"},
        {EngineMessage::VariableRequired, "", "Variable required"},
        {EngineMessage::NotEnoughParameters, "", "Not enough actual parameters"},
        {EngineMessage::TooManyParameters, "", "Too many actual parameters"},
        {EngineMessage::LeftSideCannotBeAssigned, "", "Left side cannot be assigned to"},
        {EngineMessage::ForLoopVariable, "", "For loop variable must be numeric variable"},
        {EngineMessage::EventHandlerProcedure, "", "Event handler must be a procedure"},
    };
    for (const Case& c : cases) {
        ScriptError e = engineError(c.m, QString::fromUtf8(c.name));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
        EXPECT_EQ(e.className(), QStringLiteral("Exception"));
    }
    // raiseIncompatibleTypes names both types in the message, target first.
    try {
        raiseIncompatibleTypes(QStringLiteral("Integer"), QStringLiteral("Extended"));
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Incompatible types: 'Integer', 'Extended'"));
    }
}

// PositionToPoint reads "line:column" into QPoint(column, line): "12:7" gives x 7, y 12; a lone
// number is taken as the line with column 0, and empty text gives (0, 0).
TEST(Positions, TextToPoint) {
    struct Case {
        const char* text;
        int x, y;
    };
    const Case cases[] = {{"", 0, 0}, {"1:1", 1, 1}, {"12:7", 7, 12}, {"3", 0, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(PositionToPoint(QString::fromLatin1(c.text)), QPoint(c.x, c.y)) << c.text;
}

namespace {

// Categories by letter: i Integer, I Int64, b Boolean, f float, s text, c class
// or procedure (no result type), v Variant, e enumeration, a array, k constructor.
TfsVarType category(char c) {
    // Maps the letters of the compact notation to categories; any other letter, including 'c',
    // gives fvtClass.
    switch (c) {
    case 'i':
        return fvtInt;
    case 'I':
        return fvtInt64;
    case 'b':
        return fvtBool;
    case 'f':
        return fvtFloat;
    case 's':
        return fvtString;
    case 'v':
        return fvtVariant;
    case 'e':
        return fvtEnum;
    case 'a':
        return fvtArray;
    case 'k':
        return fvtConstructor;
    default:
        return fvtClass;
    }
}

// "name:letter" per parameter, blank-separated; "&" before the name marks a
// var parameter, "=text" after the letter an optional one with that default.
struct Compact {
    // The declaration text, the letter of its result category, and its parameters in the compact
    // notation described above.
    const char* text;
    char result;
    const char* params;
};

} // namespace

// Runs each of these script API declarations through the parser in the compact notation.
TEST_F(Declarations, EveryScriptApiDeclaration) {
    // A second enumeration is registered on the fixture's script next to TFileExistsAction.
    script.AddEnum(QStringLiteral("TFtpsMode"), QStringLiteral("modeExplicit, modeImplicit"));
    // Notable mappings here: Longint and Word give 'i', TDateTime gives 'f', and a boolean default
    // reads back as the text False while an enum default reads back as its ordinal, 0.
    const Compact decls[] = {
        {"procedure Quit", 'c', ""},
        {"procedure SyncUI(Value: boolean)", 'c', "Value:b"},
        {"procedure SkipComments(Value: boolean)", 'c', "Value:b"},
        {"procedure LogToFile(Value: boolean)", 'c', "Value:b"},
        {"procedure Log(Line: string)", 'c', "Line:s"},
        {"function AddToZip(FileMask, ZipFile: string): boolean", 'b', "FileMask:s ZipFile:s"},
        {"function ExtractFileExt(Filename: string): string", 's', "Filename:s"},
        {"function ExtractFileName(Filename: string): string", 's', "Filename:s"},
        {"function ExtractFilePath(Filename: string): string", 's', "Filename:s"},
        {"function ChangeFileExt(FileName, Extension: string): string", 's', "FileName:s Extension:s"},
        {"function FileExists(FileName: string): boolean", 'b', "FileName:s"},
        {"function FileRename(OldName, NewName: string): boolean", 'b', "OldName:s NewName:s"},
        {"function DirectoryExists(FileName: string): boolean", 'b', "FileName:s"},
        {"function ForceDirectories(Path: string): boolean", 'b', "Path:s"},
        {"function FileDelete(FileName: string): boolean", 'b', "FileName:s"},
        {"function FileToString(Filename: string): string", 's', "Filename:s"},
        {"procedure StringToFile(Str, Filename: string)", 'c', "Str:s Filename:s"},
        {"procedure AppendStringToFile(Str, Filename: string)", 'c', "Str:s Filename:s"},
        {"function FileCopy(Src, Dst: string): boolean", 'b', "Src:s Dst:s"},
        {"function FileCreationDT(Filename: string): TDateTime", 'f', "Filename:s"},
        {"function FileLastAccessDT(Filename: string): TDateTime", 'f', "Filename:s"},
        {"function FileLastModifiedDT(Filename: string): TDateTime", 'f', "Filename:s"},
        {"function FileSize(FileName: string): int64", 'I', "FileName:s"},
        {"function FileReadAsHex(FileName: string; Offset: int64; Count: integer): string", 's',
         "FileName:s Offset:I Count:i"},
        {"function CreateTempDir: string", 's', ""},
        {"function CreateTempFile(ASize: int64): string", 's', "ASize:I"},
        {"function DelTree(DirName: string): boolean", 'b', "DirName:s"},
        {"procedure SetExitCode(ACode: integer)", 'c', "ACode:i"},
        {"function RandInt(ANum: integer): integer", 'i', "ANum:i"},
        {"function AsXML: string", 's', ""},
        {"function AsText: string", 's', ""},
        {"function LoadProfile(ProfileName: string): boolean", 'b', "ProfileName:s"},
        {"function Open: boolean", 'b', ""},
        {"procedure Close", 'c', ""},
        {"function AddCert(FileName, Password: string): boolean", 'b', "FileName:s Password:s"},
        {"procedure UploadFiles(LocalDir, FileMask, RemotePath: string; Recursive: boolean = false; "
         "FileExistsAction: "
         "TFileExistsAction = feaOverwriteIfDiffSize)",
         'c', "LocalDir:s FileMask:s RemotePath:s Recursive:b=False FileExistsAction:e=0"},
        {"procedure DownloadFiles(RemotePath, FileMask, LocalDir: string; Recursive: boolean = false; "
         "FileExistsAction: TFileExistsAction = feaOverwriteIfDiffSize)",
         'c', "RemotePath:s FileMask:s LocalDir:s Recursive:b=False FileExistsAction:e=0"},
        {"procedure Delete(RemotePath: string; Recursive: boolean = false)", 'c',
         "RemotePath:s Recursive:b=False"},
        {"procedure DeleteFiles(RemotePath, FileMask: string; Recursive: boolean = false)", 'c',
         "RemotePath:s FileMask:s Recursive:b=False"},
        {"procedure Rename(OldFileName, NewFileName: string)", 'c', "OldFileName:s NewFileName:s"},
        {"procedure MakeDir(RemDir: string)", 'c', "RemDir:s"},
        {"procedure RenameDir(OldDirName, NewDirName: string)", 'c', "OldDirName:s NewDirName:s"},
        {"procedure ListDir(RemDir: string; DirObj: TDirList)", 'c', "RemDir:s DirObj:c"},
        {"function ListBuckets(Buckets: TStringList): boolean", 'b', "Buckets:c"},
        {"function OpenBucket(Bucket: string; CanCreate: boolean = false): boolean", 'b',
         "Bucket:s CanCreate:b=False"},
        {"function DeleteDir(RemDir: string; ForceDelete: boolean = false): boolean", 'b',
         "RemDir:s ForceDelete:b=False"},
        {"function Create: Constructor", 'k', ""},
        {"function Items(p0: Integer): TDirListItem", 'c', "p0:i"},
        {"procedure EncodeDate(Year, Month, Day: Word)", 'c', "Year:i Month:i Day:i"},
        {"procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", 'c',
         "Time:f &Hour:i &Min:i &Sec:i &MSec:i"},
        {"procedure Delete(var s: String; from, count: Integer)", 'c', "&s:s from:i count:i"},
        {"procedure Insert(s: String; var s2: String; pos: Integer)", 'c', "s:s &s2:s pos:i"},
        {"procedure SetLength(var S: Variant; L: Integer)", 'c', "&S:v L:i"},
        {"function ExtractFilePath(const FileName: string): string;", 's', "FileName:s"},
        {"function Chr(i: Integer): Char", 'c', "i:i"},
        {"function FormatDateTime(Fmt: String; DateTime: TDateTime): String", 's', "Fmt:s DateTime:f"},
        {"function Read(var Buffer: string; Count: Longint): Longint", 'i', "&Buffer:s Count:i"},
        {"function Find(s: String; var Index: Integer): Boolean", 'b', "s:s &Index:i"},
        {"procedure Dec(var i: Integer; decr: Integer = 1)", 'c', "&i:i decr:i=1"},
    };
    for (const Compact& d : decls) {
        SCOPED_TRACE(d.text);
        std::unique_ptr<TfsCustomVariable> v = ParseMethodDeclaration(QString::fromUtf8(d.text), &script);
        QString text = QString::fromUtf8(d.text);
        // The expected name is taken from the text: everything after the first blank, cut at the
        // first '(', ':' or ';'. Example: "function CreateTempDir: string" gives "CreateTempDir:
        // string", then "CreateTempDir".
        QString expectedName =
            text.section(u' ', 1).section(u'(', 0, 0).section(u':', 0, 0).section(u';', 0, 0);
        EXPECT_EQ(v->Name(), expectedName.trimmed());
        // "Chr" returns Char: its category is the character's.
        if (d.result != 'c' || !text.startsWith(QLatin1StringView("function"))) {
            EXPECT_EQ(v->Typ(), category(d.result));
        }
        // Blank-separated entries, with empty parts skipped so an empty string means no
        // parameters.
        const QStringList params = QString::fromLatin1(d.params).split(u' ', Qt::SkipEmptyParts);
        ASSERT_EQ(v->Count(), params.size());
        for (int i = 0; i < v->Count(); ++i) {
            QString paramText = params[i];
            // A leading '&' marks a var parameter and is removed before the name is read.
            const bool isVar = paramText.startsWith(u'&');
            if (isVar)
                paramText.remove(0, 1);
            // Example: "Recursive:b=False" gives name Recursive, rest "b=False" and default
            // "False"; without '=' the default is empty.
            const QString name = paramText.section(u':', 0, 0);
            const QString rest = paramText.section(u':', 1);
            const QString def = rest.section(u'=', 1);
            TfsParamItem* p = v->GetParam(i);
            EXPECT_EQ(p->Name(), name);
            // The first character after the colon is the category letter.
            EXPECT_EQ(p->Typ(), category(rest[0].toLatin1())) << name.toStdString();
            EXPECT_EQ(p->IsVarParam(), isVar) << name.toStdString();
            // A parameter counts as optional exactly when the compact entry gives a default.
            EXPECT_EQ(p->IsOptional(), !def.isEmpty()) << name.toStdString();
            if (!def.isEmpty()) {
                EXPECT_EQ(p->DefValue().toString(), def) << name.toStdString();
            }
        }
    }
}
