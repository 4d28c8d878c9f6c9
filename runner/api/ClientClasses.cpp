/*
 * Defines the script classes TSFTPClient, TFTPSClient, TWebDAVClient and TS3Client, plus
 * TDataModule. Each class is a function-local static HostClass built on first use, whose setup
 * lambda publishes properties through publish. Each client class also has a static method table
 * that maps a declared signature and an upper-case name to a lambda over the script object. The
 * Call functions cast the engine's instance to the object type and dispatch the method name on
 * that table. Properties and methods all work on the client member held inside the script object.
 */
#include "runner/api/ClientClasses.h"

#include "engine/modules/core/CoreClasses.h"
#include "engine/modules/core/TStringList.h"
#include "engine/objects/HostClass.h"
#include "engine/runtime/HostMoment.h"
#include "runner/api/ApiArgs.h"
#include "runner/clients/TransferError.h"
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

// A null object raises NilObject before any client member is touched. Otherwise the result refers
// to the client inside the script object, so every method and property shares its state.
template <class O> auto& cli(O* o) {
    if (o == nullptr)
        raiseError(ErrorKind::NilObject);
    return o->client;
}

// A published property of a file-transfer client (O its script object),
// read and written through the client's accessors (texts, integers and
// Booleans; an integer with enumeration set is published as that enumeration).
template <class O, class Getter, class Setter>
void publish(HostClass& cls, const char* name, Getter get, Setter set, const char* enumeration = nullptr) {
    using Client = decltype(O::client);
    using V = std::decay_t<std::invoke_result_t<Getter, const Client&>>;
    // V is the getter's result without reference or const, so a getter returning const QString& is
    // published as a string. A bool gets kind Boolean; an int gets Integer, or Enum with the given
    // type name. The static_assert refuses any other type at compile time.
    PublishedProperty p;
    p.name = QString::fromLatin1(name);
    if constexpr (std::is_same_v<V, bool>) {
        p.kind = PropertyKind::Boolean;
        p.typeName = QStringLiteral("Boolean");
    } else {
        static_assert(std::is_same_v<V, int> || std::is_same_v<V, QString>);
        p.kind = std::is_same_v<V, int> ? PropertyKind::Integer : PropertyKind::String;
        if (enumeration) {
            p.kind = PropertyKind::Enum;
            p.typeName = QString::fromLatin1(enumeration);
        }
    }
    // Reading the property on an object that is not an O yields null; writing to one does nothing.
    p.get = [get](ScriptObject& o) {
        auto* c = dynamic_cast<O*>(&o);
        return c ? Variant((c->client.*get)()) : Variant::null();
    };
    p.set = [set](ScriptObject& o, const Variant& v) {
        auto* c = dynamic_cast<O*>(&o);
        if (c == nullptr)
            return;
        // The value is converted according to V: toBool, toInt32 (enumerations too) or toString.
        if constexpr (std::is_same_v<V, bool>)
            (c->client.*set)(v.toBool());
        else if constexpr (std::is_same_v<V, int>)
            (c->client.*set)(v.toInt32());
        else
            (c->client.*set)(v.toString());
    };
    cls.publishRaw(std::move(p));
}

// The eight properties both file-transfer clients publish.
template <class O> void publishConnection(HostClass& c) {
    using C = decltype(O::client);
    publish<O>(c, "ServerAddr", &C::ServerAddr, &C::setServerAddr);
    publish<O>(c, "ServerPort", &C::ServerPort, &C::setServerPort);
    publish<O>(c, "Username", &C::Username, &C::setUsername);
    publish<O>(c, "Password", &C::Password, &C::setPassword);
    publish<O>(c, "ULSpeedLimit", &C::ULSpeedLimit, &C::setULSpeedLimit);
    publish<O>(c, "DLSpeedLimit", &C::DLSpeedLimit, &C::setDLSpeedLimit);
    publish<O>(c, "Compression", &C::Compression, &C::setCompression);
    publish<O>(c, "CaseSensitive", &C::CaseSensitive, &C::setCaseSensitive);
}

constexpr const char* kAddCert = "function AddCert(FileName, Password: string): boolean";

// The 16 members of a file-transfer client, in registration order; the
// fifth adds a private key (SFTP) or a client certificate (FTPS).
template <class S> const HostMethodTable<S>& fileClientMethods() {
    // There is one table per object type, built on the first call and kept from then on. Create
    // ignores the instance and returns a new object. Argument indices follow the parameter order
    // in each signature, defaults included: for Upload, Recursive is index 2 and FileExistsAction
    // is index 3, read with argInt.
    static const HostMethodTable<S> table{
        {"constructor Create", "CREATE", [](S*, Variant&) { return newScriptObject<S>(); }},
        {"function LoadProfile(ProfileName: string): boolean", "LOADPROFILE",
         [](S* o, Variant& a) { return Variant(cli(o).LoadProfile(argString(a, 0))); }},
        {"function Open: boolean", "OPEN", [](S* o, Variant&) { return Variant(cli(o).Open()); }},
        {"procedure Close", "CLOSE", &procedure<S, [](S* o, Variant&) { cli(o).Close(); }>},
        {S::kAddKey, S::kAddKeyName, &S::addKey},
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
         &procedure<S,
                    [](S* o, Variant& a) {
                        // FTP's existence test raises to the script.
                        try {
                            // An aborted transfer ends the call quietly; every other TransferError
                            // becomes a ScriptError carrying its message. No other entry of this
                            // table converts TransferError.
                            cli(o).DeleteDir(argString(a, 0), argBool(a, 1));
                        } catch (const TransferError& e) {
                            if (e.code() != teAborted)
                                throw ScriptError(QString::fromStdString(e.what()));
                        }
                    }>},
        {"procedure RenameDir(OldDirName, NewDirName: string)", "RENAMEDIR",
         &procedure<S, [](S* o, Variant& a) { cli(o).RenameDir(argString(a, 0), argString(a, 1)); }>},
        {"procedure ListDir(RemDir: string; DirObj: TDirList)", "LISTDIR",
         &procedure<S, [](S* o, Variant& a) { cli(o).ListDir(argString(a, 0), argObject<TDirList>(a, 1)); }>},
    };
    return table;
}

} // namespace

// A static member taking the object pointer, as the table entries do; it returns AddPK's result
// for arguments 0 and 1.
Variant SFTPClientObject::addKey(SFTPClientObject* o, Variant& a) {
    return Variant(cli(o).AddPK(argString(a, 0), argString(a, 1)));
}

// The same for FTPS, through AddCert.
Variant FTPSClientObject::addKey(FTPSClientObject* o, Variant& a) {
    return Variant(cli(o).AddCert(argString(a, 0), argString(a, 1)));
}

const HostClass& dataModuleClass() {
    // TDataModule has no setup lambda here; it descends from the component class, which the
    // clients use directly as their ancestor.
    static const HostClass cls(QStringLiteral("TDataModule"), &componentClass());
    return cls;
}

const HostClass& sftpClientClass() {
    // The setup lambda publishes only the shared connection properties.
    static const HostClass cls(std::in_place_type<SFTPClientObject>, QStringLiteral("TSFTPClient"),
                               &clientAncestor(), [](HostClass& c) { publishConnection<SFTPClientObject>(c); });
    return cls;
}

const HostClass& ftpsClientClass() {
    static const HostClass cls(std::in_place_type<FTPSClientObject>, QStringLiteral("TFTPSClient"),
                               &clientAncestor(), [](HostClass& c) {
                                   using O = FTPSClientObject;
                                   // Three FTPS-only properties follow the shared ones, with
                                   // FTPSMode published as the TFtpsMode enumeration: eleven in
                                   // all.
                                   publishConnection<O>(c);
                                   publish<O>(c, "PassiveMode", &TFTPSClient::PassiveMode, &TFTPSClient::setPassiveMode);
                                   publish<O>(c, "UseFTPS", &TFTPSClient::UseFTPS, &TFTPSClient::setUseFTPS);
                                   publish<O>(c, "FTPSMode", &TFTPSClient::FTPSMode, &TFTPSClient::setFTPSMode,
                                              "TFtpsMode");
                               });
    return cls;
}

const HostMethodTable<SFTPClientObject>& sftpClientMethods() {
    return fileClientMethods<SFTPClientObject>();
}

const HostMethodTable<FTPSClientObject>& ftpsClientMethods() {
    return fileClientMethods<FTPSClientObject>();
}

Variant CallSFTPClientMethod(ScriptObject* Instance, const HostClass*, const QString& MethodName,
                             Variant& Params) {
    // beforeLongHostCall runs before the dispatch. dynamic_cast yields nullptr for an instance of
    // another class, and cli raises NilObject for such a pointer.
    beforeLongHostCall();
    return sftpClientMethods().dispatch(dynamic_cast<SFTPClientObject*>(Instance), MethodName, Params);
}

const HostClass& webDAVClientClass() {
    static const HostClass cls(std::in_place_type<WebDAVClientObject>, QStringLiteral("TWebDAVClient"),
                               &clientAncestor(), [](HostClass& c) {
                                   using O = WebDAVClientObject;
                                   using C = TWebDAVClient;
                                   // The WebDAV client publishes its own four properties instead
                                   // of the connection set: a URL in place of address and port,
                                   // and WebDAVAccess as the TWebDAVAccess enumeration.
                                   publish<O>(c, "ServerURL", &C::ServerURL, &C::setServerURL);
                                   publish<O>(c, "Username", &C::Username, &C::setUsername);
                                   publish<O>(c, "Password", &C::Password, &C::setPassword);
                                   publish<O>(c, "WebDAVAccess", &C::WebDAVAccess, &C::setWebDAVAccess,
                                              "TWebDAVAccess");
                               });
    return cls;
}

const HostMethodTable<WebDAVClientObject>& webDAVClientMethods() {
    using S = WebDAVClientObject;
    // WebDAV has six members and no LoadProfile. Its Upload defaults FileExistsAction to
    // feaOverwrite, where the file clients use feaOverwriteIfDiffSize.
    static const HostMethodTable<S> table{
        {"constructor Create", "CREATE", [](S*, Variant&) { return newScriptObject<S>(); }},
        {"function Open: boolean", "OPEN", [](S* o, Variant&) { return Variant(cli(o).Open()); }},
        {"procedure Close", "CLOSE", &procedure<S, [](S* o, Variant&) { cli(o).Close(); }>},
        {kAddCert, "ADDCERT",
         [](S* o, Variant& a) { return Variant(cli(o).AddCert(argString(a, 0), argString(a, 1))); }},
        {"procedure Upload(LocalPath, RemotePath: string; Recursive: boolean = false; FileExistsAction: "
         "TFileExistsAction = feaOverwrite)",
         "UPLOAD",
         &procedure<S,
                    [](S* o, Variant& a) {
                        // The one client operation whose failures reach the script. An
                        // abort is no failure: the run stops before the next statement.
                        try {
                            cli(o).Upload(argString(a, 0), argString(a, 1), argBool(a, 2), argInt(a, 3));
                        } catch (const TransferError& e) {
                            if (e.code() != teAborted)
                                throw ScriptError(QString::fromStdString(e.what()));
                        }
                    }>},
        {"procedure ListDir(RemDir: string; DirObj: TDirList)", "LISTDIR",
         &procedure<S, [](S* o, Variant& a) { cli(o).ListDir(argString(a, 0), argObject<TDirList>(a, 1)); }>},
    };
    return table;
}

const HostClass& s3ClientClass() {
    // Four properties, none of them from the connection set.
    static const HostClass cls(std::in_place_type<S3ClientObject>, QStringLiteral("TS3Client"), &clientAncestor(),
                               [](HostClass& c) {
                                   using O = S3ClientObject;
                                   using C = TS3Client;
                                   publish<O>(c, "CaseSensitive", &C::CaseSensitive, &C::setCaseSensitive);
                                   publish<O>(c, "AutoTrust", &C::AutoTrust, &C::setAutoTrust);
                                   publish<O>(c, "KeyID", &C::KeyID, &C::setKeyID);
                                   publish<O>(c, "AccessKey", &C::AccessKey, &C::setAccessKey);
                               });
    return cls;
}

const HostMethodTable<S3ClientObject>& s3ClientMethods() {
    using S = S3ClientObject;
    // Every S3 member except Create and Close returns the client's Boolean result, MakeDir and
    // DeleteDir included, which the file clients declare as procedures. ListBuckets receives the
    // script's TStringList, or nullptr for nil.
    static const HostMethodTable<S> table{
        {"constructor Create", "CREATE", [](S*, Variant&) { return newScriptObject<S>(); }},
        {"function Open: boolean", "OPEN", [](S* o, Variant&) { return Variant(cli(o).Open()); }},
        {"procedure Close", "CLOSE", &procedure<S, [](S* o, Variant&) { cli(o).Close(); }>},
        {"function ListBuckets(Buckets: TStringList): boolean", "LISTBUCKETS",
         [](S* o, Variant& a) { return Variant(cli(o).ListBuckets(argObject<TStringList>(a, 0))); }},
        {"function OpenBucket(Bucket: string; CanCreate: boolean = false): boolean", "OPENBUCKET",
         [](S* o, Variant& a) { return Variant(cli(o).OpenBucket(argString(a, 0), argBool(a, 1))); }},
        {"function MakeDir(RemDir: string): boolean", "MAKEDIR",
         [](S* o, Variant& a) { return Variant(cli(o).MakeDir(argString(a, 0))); }},
        {"function DeleteDir(RemDir: string; ForceDelete: boolean = false): boolean", "DELETEDIR",
         [](S* o, Variant& a) { return Variant(cli(o).DeleteDir(argString(a, 0), argBool(a, 1))); }},
        {"function ListDir(RemDir: string; DirObj: TDirList): boolean", "LISTDIR",
         [](S* o, Variant& a) { return Variant(cli(o).ListDir(argString(a, 0), argObject<TDirList>(a, 1))); }},
    };
    return table;
}

Variant CallFTPSClientMethod(ScriptObject* Instance, const HostClass*, const QString& MethodName,
                             Variant& Params) {
    // As for SFTP: beforeLongHostCall first, then the FTPS table.
    beforeLongHostCall();
    return ftpsClientMethods().dispatch(dynamic_cast<FTPSClientObject*>(Instance), MethodName, Params);
}

Variant CallWebDAVClientMethod(ScriptObject* Instance, const HostClass*, const QString& MethodName,
                               Variant& Params) {
    // As for SFTP: beforeLongHostCall first, then the WebDAV table.
    beforeLongHostCall();
    return webDAVClientMethods().dispatch(dynamic_cast<WebDAVClientObject*>(Instance), MethodName, Params);
}

Variant CallS3ClientMethod(ScriptObject* Instance, const HostClass*, const QString& MethodName, Variant& Params) {
    // As for SFTP: beforeLongHostCall first, then the S3 table.
    beforeLongHostCall();
    return s3ClientMethods().dispatch(dynamic_cast<S3ClientObject*>(Instance), MethodName, Params);
}

} // namespace mb::api
