/*
 * Registers the script API with one TfsScript: constants, enums, the directory list classes, the
 * global functions and four client classes. Each class is added under a named ancestor. It
 * receives its members lazily through a member source that addMembers builds from a static table,
 * with every member routed to one dispatcher per class. The client classes need TDataModule as
 * their ancestor, so each client registration first makes sure it exists.
 */
#include "runner/api/ScriptApi.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/objects/HostClass.h"
#include "engine/script/TfsScript.h"
#include "runner/api/ClientClasses.h"
#include "runner/api/DirListClasses.h"
#include "runner/api/GlobalFunctions.h"

#include <functional>

namespace mb::api {

namespace {

// Adds each member that has a declaration: constructors as constructors,
// everything else as a method, all reaching the one dispatcher. The members
// (of a table that lives as long as the program) are made when a script
// first uses the class; `more` adds its own after them.
template <class Self>
void addMembers(TfsClassVariable* cls, const std::vector<HostMethod<Self>>& members,
                TfsCallMethodEvent dispatcher, std::function<void(TfsClassVariable&)> more = {}) {
    if (cls == nullptr)
        return; // the name is taken in this script already
    // The closure captures members by reference, which holds because each table is a
    // function-local static.
    cls->SetMemberSource([&members, dispatcher = std::move(dispatcher), more = std::move(more)](TfsClassVariable& c) {
        for (const HostMethod<Self>& m : members) {
            // Entries without a declaration, such as ITEMS.GET, are left for `more` to register.
            if (m.declaration == nullptr)
                continue;
            const QString decl = QString::fromLatin1(m.declaration);
            // Only the declaration's leading word decides: "constructor Create" becomes a
            // constructor, "function AsXML: string" a method.
            if (decl.startsWith(QLatin1String("constructor ")))
                c.AddConstructor(decl, dispatcher);
            else
                c.AddMethod(decl, dispatcher);
        }
        if (more)
            more(c);
    });
}

// The clients' ancestor, unless a class module has registered it already.
void ensureDataModuleClass(TfsScript& script) {
    // Adding it only when absent lets a class module's own TDataModule stand and keeps later
    // client registrations from adding it again.
    if (script.FindClass(QStringLiteral("TDataModule")) == nullptr)
        script.AddClass(&dataModuleClass(), QStringLiteral("TComponent"));
}

} // namespace

void RegisterDirListClasses(TfsScript& script) {
    // The item class is added first; the list's default property below names TDirListItem as its
    // type.
    script.AddClass(&dirListItemClass(), QStringLiteral("TCollectionItem"));
    TfsClassVariable* list = script.AddClass(&dirListClass(), QStringLiteral("TCollection"));
    addMembers(list, dirListMethods().methods(), CallDirListMethod, [](TfsClassVariable& c) {
        // Items takes an Integer index and gives a TDirListItem through the same dispatcher. Its
        // table entry has no declaration, so this is where the property is declared.
        c.AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TDirListItem"),
                             CallDirListMethod, true);
    });
}

void RegisterGlobalFunctions(TfsScript& script) {
    // Every global entry carries a declaration, so none is skipped; all reach CallGlobalFunction.
    for (const HostMethod<void>& f : globalFunctions().methods())
        script.AddMethod(QString::fromLatin1(f.declaration), TfsCallMethodEvent(CallGlobalFunction));
}

void RegisterSFTPClientClass(TfsScript& script) {
    ensureDataModuleClass(script);
    // AddClass gives nullptr when the name is taken, and addMembers then does nothing.
    addMembers(script.AddClass(&sftpClientClass(), QStringLiteral("TDataModule")),
               sftpClientMethods().methods(), CallSFTPClientMethod);
}

void RegisterFTPSClientClass(TfsScript& script) {
    ensureDataModuleClass(script);
    addMembers(script.AddClass(&ftpsClientClass(), QStringLiteral("TDataModule")),
               ftpsClientMethods().methods(), CallFTPSClientMethod);
}

void RegisterWebDAVClientClass(TfsScript& script) {
    ensureDataModuleClass(script);
    addMembers(script.AddClass(&webDAVClientClass(), QStringLiteral("TDataModule")),
               webDAVClientMethods().methods(), CallWebDAVClientMethod);
}

void RegisterS3ClientClass(TfsScript& script) {
    ensureDataModuleClass(script);
    addMembers(script.AddClass(&s3ClientClass(), QStringLiteral("TDataModule")), s3ClientMethods().methods(),
               CallS3ClientMethod);
}

void RegisterScriptApi(TfsScript& script, const QString& scriptName, ScriptObject* parameters) {
    // Parameters is only defined when the caller passes an object.
    if (parameters)
        script.AddObject(QStringLiteral("Parameters"), parameters);
    script.AddConst(QStringLiteral("ScriptName"), QStringLiteral("string"), Variant(scriptName));
    script.AddConst(QStringLiteral("CRLF"), QStringLiteral("string"), Variant(QStringLiteral("\r\n")));
    // The sizes are powers of 1024 (1024, 1024 squared, 1024 cubed), all within a 32-bit integer.
    script.AddConst(QStringLiteral("KBYTE"), QStringLiteral("integer"), Variant(1024));
    script.AddConst(QStringLiteral("MBYTE"), QStringLiteral("integer"), Variant(1048576));
    script.AddConst(QStringLiteral("GBYTE"), QStringLiteral("integer"), Variant(1073741824));
    script.AddEnum(
        QStringLiteral("TFileExistsAction"),
        QStringLiteral("feaOverwriteIfDiffSize, feaOverwrite, feaSkip, feaAppendToEnd, feaResume"));
    script.AddEnum(QStringLiteral("TFtpsMode"), QStringLiteral("modeExplicit, modeImplicit"));
    script.AddEnum(QStringLiteral("TWebDAVAccess"), QStringLiteral("wdaFull, wdaLimited, wdaCloudSafe"));
    // Each client registration re-checks TDataModule, so only the first one adds it.
    RegisterDirListClasses(script);
    RegisterGlobalFunctions(script);
    RegisterSFTPClientClass(script);
    RegisterFTPSClientClass(script);
    RegisterWebDAVClientClass(script);
    RegisterS3ClientClass(script);
}

} // namespace mb::api
