/*
 * Exposes the script's global functions. Each entry pairs the declaration text the engine parses
 * with an upper-case key and a lambda that calls the matching mb::library function. The lambda
 * reads its arguments by position through argString, argBool, argInt and argInt64. Procedures are
 * wrapped by procedure<>, so they return an empty Variant, while string and date results go
 * through text and date. CallGlobalFunction first announces calls that may block with
 * beforeLongHostCall, then dispatches by key with no object.
 */
#include "runner/api/GlobalFunctions.h"

#include "engine/runtime/HostMoment.h"
#include "runner/api/ApiArgs.h"
#include "runner/library/AddToZip.h"
#include "runner/library/FileNames.h"
#include "runner/library/FileOperations.h"
#include "runner/library/RunControl.h"
#include "runner/library/SendMail.h"
#include "runner/library/TempFiles.h"
#include "runner/library/TextFiles.h"

#include <QSet>

namespace mb::api {

namespace lib = mb::library;

namespace {

// Library functions give file times as doubles; fromDate makes the script see a TDateTime rather
// than a plain number.
Variant date(double value) {
    return Variant::fromDate(value);
}
// Wraps a string result, matching date() so each entry names what kind of value it returns.
Variant text(const QString& value) {
    return Variant(value);
}

} // namespace

const HostMethodTable<void>& globalFunctions() {
    // Built once on first use and never copied, so the key index keeps pointing into this table's
    // own vector. FileSize's result is cast to long long so the Variant carries an int64, as its
    // declaration promises.
    static const HostMethodTable<void> table{
        {"procedure Quit", "QUIT", &procedure<void, [](void*, Variant&) { lib::Quit(); }>},
        {"procedure SyncUI(Value: boolean)", "SYNCUI",
         &procedure<void, [](void*, Variant& a) { lib::SyncUI(argBool(a, 0)); }>},
        {"procedure SkipComments(Value: boolean)", "SKIPCOMMENTS",
         &procedure<void, [](void*, Variant& a) { lib::SkipComments(argBool(a, 0)); }>},
        {"procedure LogToFile(Value: boolean)", "LOGTOFILE",
         &procedure<void, [](void*, Variant& a) { lib::LogToFile(argBool(a, 0)); }>},
        {"procedure Log(Line: string)", "LOG",
         &procedure<void, [](void*, Variant& a) { lib::Log(argString(a, 0)); }>},
        {"function SendMail(mFrom, mTo, mSubj, mText, mAtt, mServer: string; mPort: integer; mAuthUser, "
         "mAuthPass: string): boolean",
         "SENDMAIL",
         [](void*, Variant& a) {
             // Nine arguments, indices 0 to 8 in declaration order; index 6 is mPort and the only
             // one read as an integer, and 7 and 8 are the authentication user and password.
             return Variant(lib::SendMail(argString(a, 0), argString(a, 1), argString(a, 2), argString(a, 3),
                                          argString(a, 4), argString(a, 5), argInt(a, 6), argString(a, 7),
                                          argString(a, 8)));
         }},
        {"function AddToZip(FileMask, ZipFile: string): boolean", "ADDTOZIP",
         [](void*, Variant& a) { return Variant(lib::AddToZip(argString(a, 0), argString(a, 1))); }},
        {"function ExtractFileExt(Filename: string): string", "EXTRACTFILEEXT",
         [](void*, Variant& a) { return text(lib::ExtractFileExt(argString(a, 0))); }},
        {"function ExtractFileName(Filename: string): string", "EXTRACTFILENAME",
         [](void*, Variant& a) { return text(lib::ExtractFileName(argString(a, 0))); }},
        {"function ExtractFilePath(Filename: string): string", "EXTRACTFILEPATH",
         [](void*, Variant& a) { return text(lib::ExtractFilePath(argString(a, 0))); }},
        {"function ChangeFileExt(FileName, Extension: string): string", "CHANGEFILEEXT",
         [](void*, Variant& a) { return text(lib::ChangeFileExt(argString(a, 0), argString(a, 1))); }},
        {"function FileExists(FileName: string): boolean", "FILEEXISTS",
         [](void*, Variant& a) { return Variant(lib::FileExists(argString(a, 0))); }},
        {"function FileRename(OldName, NewName: string): boolean", "FILERENAME",
         [](void*, Variant& a) { return Variant(lib::FileRename(argString(a, 0), argString(a, 1))); }},
        {"function DirectoryExists(FileName: string): boolean", "DIRECTORYEXISTS",
         [](void*, Variant& a) { return Variant(lib::DirectoryExists(argString(a, 0))); }},
        {"function ForceDirectories(Path: string): boolean", "FORCEDIRECTORIES",
         [](void*, Variant& a) { return Variant(lib::ForceDirectories(argString(a, 0))); }},
        {"function FileDelete(FileName: string): boolean", "FILEDELETE",
         [](void*, Variant& a) { return Variant(lib::FileDelete(argString(a, 0))); }},
        {"function FileToString(Filename: string): string", "FILETOSTRING",
         [](void*, Variant& a) { return text(lib::FileToString(argString(a, 0))); }},
        {"procedure StringToFile(Str, Filename: string)", "STRINGTOFILE",
         &procedure<void, [](void*, Variant& a) { lib::StringToFile(argString(a, 0), argString(a, 1)); }>},
        {"procedure AppendStringToFile(Str, Filename: string)", "APPENDSTRINGTOFILE",
         &procedure<void,
                    [](void*, Variant& a) { lib::AppendStringToFile(argString(a, 0), argString(a, 1)); }>},
        {"function FileCopy(Src, Dst: string): boolean", "FILECOPY",
         [](void*, Variant& a) { return Variant(lib::FileCopy(argString(a, 0), argString(a, 1))); }},
        {"function FileCreationDT(Filename: string): TDateTime", "FILECREATIONDT",
         [](void*, Variant& a) { return date(lib::FileCreationDT(argString(a, 0))); }},
        {"function FileLastAccessDT(Filename: string): TDateTime", "FILELASTACCESSDT",
         [](void*, Variant& a) { return date(lib::FileLastAccessDT(argString(a, 0))); }},
        {"function FileLastModifiedDT(Filename: string): TDateTime", "FILELASTMODIFIEDDT",
         [](void*, Variant& a) { return date(lib::FileLastModifiedDT(argString(a, 0))); }},
        {"function FileSize(FileName: string): int64", "FILESIZE",
         [](void*, Variant& a) { return Variant(static_cast<long long>(lib::FileSize(argString(a, 0)))); }},
        {"function FileReadAsHex(FileName: string; Offset: int64; Count: integer): string", "FILEREADASHEX",
         [](void*, Variant& a) {
             // Offset is read as a 64-bit value and Count as a plain integer, matching int64 and
             // integer in the declaration.
             return text(lib::FileReadAsHex(argString(a, 0), argInt64(a, 1), argInt(a, 2)));
         }},
        {"function CreateTempDir: string", "CREATETEMPDIR",
         [](void*, Variant&) { return text(lib::CreateTempDir()); }},
        {"function CreateTempFile(ASize: int64): string", "CREATETEMPFILE",
         [](void*, Variant& a) { return text(lib::CreateTempFile(argInt64(a, 0))); }},
        {"function DelTree(DirName: string): boolean", "DELTREE",
         [](void*, Variant& a) { return Variant(lib::DelTree(argString(a, 0))); }},
        {"procedure SetExitCode(ACode: integer)", "SETEXITCODE",
         &procedure<void, [](void*, Variant& a) { lib::SetExitCode(argInt(a, 0)); }>},
        {"function RandInt(ANum: integer): integer", "RANDINT",
         [](void*, Variant& a) { return Variant(lib::RandInt(argInt(a, 0))); }},
    };
    return table;
}

namespace {

// The functions that only log, set a flag or work on their arguments; every
// other one reaches files or a mail server and may block for long.
bool neverBlocks(const QString& key) {
    // Keys are compared exactly, so they must match the table's upper-case keys. A new function
    // left out of this set is treated as one that may block, which only adds a beforeLongHostCall
    // before it.
    static const QSet<QString> keys{
        QStringLiteral("QUIT"),
        QStringLiteral("SYNCUI"),
        QStringLiteral("SKIPCOMMENTS"),
        QStringLiteral("LOGTOFILE"),
        QStringLiteral("LOG"),
        QStringLiteral("EXTRACTFILEEXT"),
        QStringLiteral("EXTRACTFILENAME"),
        QStringLiteral("EXTRACTFILEPATH"),
        QStringLiteral("CHANGEFILEEXT"),
        QStringLiteral("SETEXITCODE"),
        QStringLiteral("RANDINT"),
    };
    return keys.contains(key);
}

} // namespace

// Instance and class are unused, since global functions belong to no object.
Variant CallGlobalFunction(ScriptObject*, const HostClass*, const QString& MethodName, Variant& Params) {
    // The log window first shows the lines that wait (HostMoment.h).
    if (!neverBlocks(MethodName))
        beforeLongHostCall();
    // An unknown name returns an empty Variant; because it is absent from the never-block set,
    // beforeLongHostCall has already run for it.
    return globalFunctions().dispatch(nullptr, MethodName, Params);
}

} // namespace mb::api
