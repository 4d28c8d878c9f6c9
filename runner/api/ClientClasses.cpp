#include "runner/api/ClientClasses.h"

#include "engine/modules/core/CoreClasses.h"
#include "engine/objects/HostClass.h"
#include "runner/api/ApiArgs.h"
#include "runner/dirlist/TDirList.h"

#include <type_traits>

namespace mb::api {

namespace {

// The clients are data modules; until the forms module describes TDataModule
// they descend from its own ancestor, TComponent, so that "is TComponent"
// holds and Free works on them.
const HostClass& clientAncestor() {
    return componentClass();
}

TSFTPClient& cli(SFTPClientObject* o) {
    if (o == nullptr)
        raiseError(ErrorKind::NilObject);
    return o->client;
}

// A published property of the SFTP client, read and written through its
// accessors (texts, integers and Booleans).
template <class Getter, class Setter> void publish(HostClass& cls, const char* name, Getter get, Setter set) {
    using V = std::decay_t<std::invoke_result_t<Getter, const TSFTPClient&>>;
    PublishedProperty p;
    p.name = QString::fromLatin1(name);
    if constexpr (std::is_same_v<V, bool>) {
        p.kind = PropertyKind::Boolean;
        p.typeName = QStringLiteral("Boolean");
    } else {
        static_assert(std::is_same_v<V, int> || std::is_same_v<V, QString>);
        p.kind = std::is_same_v<V, int> ? PropertyKind::Integer : PropertyKind::String;
    }
    p.get = [get](ScriptObject& o) {
        auto* c = dynamic_cast<SFTPClientObject*>(&o);
        return c ? Variant((c->client.*get)()) : Variant::null();
    };
    p.set = [set](ScriptObject& o, const Variant& v) {
        auto* c = dynamic_cast<SFTPClientObject*>(&o);
        if (c == nullptr)
            return;
        if constexpr (std::is_same_v<V, bool>)
            (c->client.*set)(v.toBool());
        else if constexpr (std::is_same_v<V, int>)
            (c->client.*set)(v.toInt32());
        else
            (c->client.*set)(v.toString());
    };
    cls.publishRaw(std::move(p));
}

// The members that the SFTP and the FTP/FTPS client share, by declaration;
// the fifth adds a private key (SFTP) or a client certificate (FTPS).
constexpr const char* kAddPK = "function AddPK(FileName: string; PassPhrase: string = ''): boolean";
constexpr const char* kAddCert = "function AddCert(FileName, Password: string): boolean";

HostMethod<ScriptObject> unavailable(const char* declaration, const char* key) {
    return {declaration, key, nullptr};
}

// The name a declaration declares ("procedure Close" -> "Close").
QString declaredName(const char* declaration) {
    const QString d = QString::fromLatin1(declaration);
    const qsizetype start = d.indexOf(QLatin1Char(' ')) + 1;
    qsizetype end = start;
    while (end < d.size() && (d[end].isLetterOrNumber() || d[end] == QLatin1Char('_')))
        ++end;
    return d.mid(start, end - start);
}

Variant raiseUnavailable(const UnavailableClass& cls, const QString& name) {
    for (const HostMethod<ScriptObject>& m : cls.members)
        if (name == QLatin1String(m.key))
            throw ScriptError(QStringLiteral("%1.%2 is not available")
                                  .arg(cls.hostClass.name(), declaredName(m.declaration)));
    return Variant();
}

} // namespace

const HostClass& dataModuleClass() {
    static const HostClass cls(QStringLiteral("TDataModule"), &componentClass());
    return cls;
}

const HostClass& sftpClientClass() {
    static const HostClass cls(
        std::in_place_type<SFTPClientObject>, QStringLiteral("TSFTPClient"), &clientAncestor(),
        [](HostClass& c) {
            publish(c, "ServerAddr", &TSFTPClient::ServerAddr, &TSFTPClient::setServerAddr);
            publish(c, "ServerPort", &TSFTPClient::ServerPort, &TSFTPClient::setServerPort);
            publish(c, "Username", &TSFTPClient::Username, &TSFTPClient::setUsername);
            publish(c, "Password", &TSFTPClient::Password, &TSFTPClient::setPassword);
            publish(c, "ULSpeedLimit", &TSFTPClient::ULSpeedLimit, &TSFTPClient::setULSpeedLimit);
            publish(c, "DLSpeedLimit", &TSFTPClient::DLSpeedLimit, &TSFTPClient::setDLSpeedLimit);
            publish(c, "Compression", &TSFTPClient::Compression, &TSFTPClient::setCompression);
            publish(c, "CaseSensitive", &TSFTPClient::CaseSensitive, &TSFTPClient::setCaseSensitive);
        });
    return cls;
}

const HostMethodTable<SFTPClientObject>& sftpClientMethods() {
    using S = SFTPClientObject;
    static const HostMethodTable<S> table{
        {"constructor Create", "CREATE", [](S*, Variant&) { return newScriptObject<SFTPClientObject>(); }},
        {"function LoadProfile(ProfileName: string): boolean", "LOADPROFILE",
         [](S* o, Variant& a) { return Variant(cli(o).LoadProfile(argString(a, 0))); }},
        {"function Open: boolean", "OPEN", [](S* o, Variant&) { return Variant(cli(o).Open()); }},
        {"procedure Close", "CLOSE", &procedure<S, [](S* o, Variant&) { cli(o).Close(); }>},
        {kAddPK, "ADDPK",
         [](S* o, Variant& a) { return Variant(cli(o).AddPK(argString(a, 0), argString(a, 1))); }},
        {"procedure Upload(LocalPath, RemotePath: string; Recursive: boolean = false; FileExistsAction: "
         "TFileExistsAction = feaOverwriteIfDiffSize)",
         "UPLOAD",
         &procedure<S,
                    [](S* o, Variant& a) {
                        cli(o).Upload(argString(a, 0), argString(a, 1), argBool(a, 2), argInt(a, 3));
                    }>},
        {"procedure UploadFiles(LocalDir, FileMask, RemotePath: string; Recursive: boolean = false; "
         "FileExistsAction: TFileExistsAction = feaOverwriteIfDiffSize)",
         "UPLOADFILES",
         &procedure<S,
                    [](S* o, Variant& a) {
                        cli(o).UploadFiles(argString(a, 0), argString(a, 1), argString(a, 2), argBool(a, 3),
                                           argInt(a, 4));
                    }>},
        {"procedure Download(RemotePath, LocalPath: string; Recursive: boolean = false; FileExistsAction: "
         "TFileExistsAction = feaOverwriteIfDiffSize)",
         "DOWNLOAD",
         &procedure<S,
                    [](S* o, Variant& a) {
                        cli(o).Download(argString(a, 0), argString(a, 1), argBool(a, 2), argInt(a, 3));
                    }>},
        {"procedure DownloadFiles(RemotePath, FileMask, LocalDir: string; Recursive: boolean = false; "
         "FileExistsAction: TFileExistsAction = feaOverwriteIfDiffSize)",
         "DOWNLOADFILES",
         &procedure<S,
                    [](S* o, Variant& a) {
                        cli(o).DownloadFiles(argString(a, 0), argString(a, 1), argString(a, 2), argBool(a, 3),
                                             argInt(a, 4));
                    }>},
        {"procedure Delete(RemotePath: string; Recursive: boolean = false)", "DELETE",
         &procedure<S, [](S* o, Variant& a) { cli(o).Delete(argString(a, 0), argBool(a, 1)); }>},
        {"procedure DeleteFiles(RemotePath, FileMask: string; Recursive: boolean = false)", "DELETEFILES",
         &procedure<S,
                    [](S* o, Variant& a) {
                        cli(o).DeleteFiles(argString(a, 0), argString(a, 1), argBool(a, 2));
                    }>},
        {"procedure Rename(OldFileName, NewFileName: string)", "RENAME",
         &procedure<S, [](S* o, Variant& a) { cli(o).Rename(argString(a, 0), argString(a, 1)); }>},
        {"procedure MakeDir(RemDir: string)", "MAKEDIR",
         &procedure<S, [](S* o, Variant& a) { cli(o).MakeDir(argString(a, 0)); }>},
        {"procedure DeleteDir(RemDir: string; ForceDelete: boolean = false)", "DELETEDIR",
         &procedure<S, [](S* o, Variant& a) { cli(o).DeleteDir(argString(a, 0), argBool(a, 1)); }>},
        {"procedure RenameDir(OldDirName, NewDirName: string)", "RENAMEDIR",
         &procedure<S, [](S* o, Variant& a) { cli(o).RenameDir(argString(a, 0), argString(a, 1)); }>},
        {"procedure ListDir(RemDir: string; DirObj: TDirList)", "LISTDIR",
         &procedure<S, [](S* o, Variant& a) { cli(o).ListDir(argString(a, 0), argObject<TDirList>(a, 1)); }>},
    };
    return table;
}

Variant CallSFTPClientMethod(ScriptObject* Instance, const HostClass*, const QString& MethodName,
                             Variant& Params) {
    return sftpClientMethods().dispatch(dynamic_cast<SFTPClientObject*>(Instance), MethodName, Params);
}

const UnavailableClass& ftpsClientClass() {
    static const HostClass cls(QStringLiteral("TFTPSClient"), &clientAncestor());
    static const UnavailableClass c = [] {
        UnavailableClass u{cls, {}};
        for (const HostMethod<SFTPClientObject>& m : sftpClientMethods().methods()) {
            const bool key = QLatin1String(m.key) == QLatin1String("ADDPK");
            u.members.push_back(unavailable(key ? kAddCert : m.declaration, key ? "ADDCERT" : m.key));
        }
        return u;
    }();
    return c;
}

const UnavailableClass& webDAVClientClass() {
    static const HostClass cls(QStringLiteral("TWebDAVClient"), &clientAncestor());
    static const UnavailableClass c{
        cls,
        {
            unavailable("constructor Create", "CREATE"),
            unavailable("function Open: boolean", "OPEN"),
            unavailable("procedure Close", "CLOSE"),
            unavailable(kAddCert, "ADDCERT"),
            unavailable("procedure Upload(LocalPath, RemotePath: string; Recursive: boolean = false; "
                        "FileExistsAction: TFileExistsAction = feaOverwrite)",
                        "UPLOAD"),
            unavailable("procedure ListDir(RemDir: string; DirObj: TDirList)", "LISTDIR"),
        }};
    return c;
}

const UnavailableClass& s3ClientClass() {
    static const HostClass cls(QStringLiteral("TS3Client"), &clientAncestor());
    static const UnavailableClass c{
        cls,
        {
            unavailable("constructor Create", "CREATE"),
            unavailable("function Open: boolean", "OPEN"),
            unavailable("procedure Close", "CLOSE"),
            unavailable("function ListBuckets(Buckets: TStringList): boolean", "LISTBUCKETS"),
            unavailable("function OpenBucket(Bucket: string; CanCreate: boolean = false): boolean",
                        "OPENBUCKET"),
            unavailable("function MakeDir(RemDir: string): boolean", "MAKEDIR"),
            unavailable("function DeleteDir(RemDir: string; ForceDelete: boolean = false): boolean",
                        "DELETEDIR"),
            unavailable("function ListDir(RemDir: string; DirObj: TDirList): boolean", "LISTDIR"),
        }};
    return c;
}

Variant CallFTPSClientMethod(ScriptObject*, const HostClass*, const QString& MethodName, Variant&) {
    return raiseUnavailable(ftpsClientClass(), MethodName);
}

Variant CallWebDAVClientMethod(ScriptObject*, const HostClass*, const QString& MethodName, Variant&) {
    return raiseUnavailable(webDAVClientClass(), MethodName);
}

Variant CallS3ClientMethod(ScriptObject*, const HostClass*, const QString& MethodName, Variant&) {
    return raiseUnavailable(s3ClientClass(), MethodName);
}

} // namespace mb::api
