#pragma once

#include "engine/modules/core/TComponent.h"
#include "runner/api/HostMethod.h"
#include "runner/clients/ftp/TFTPSClient.h"
#include "runner/clients/sftp/TSFTPClient.h"

#include <vector>

namespace mb {

class HostClass;

namespace api {

// A script's SFTP client: the object a script creates with
// TSFTPClient.Create, owns and frees. The client itself knows nothing of
// scripts; this object, a component like every data module, lends it a
// handle and a class.
class SFTPClientObject : public TComponent {
public:
    TSFTPClient client;
    static constexpr const char* kAddKey = "function AddPK(FileName: string; PassPhrase: string = ''): boolean";
    static constexpr const char* kAddKeyName = "ADDPK";
    static Variant addKey(SFTPClientObject* self, Variant& args);
};

// A script's FTP/FTPS client, the same way.
class FTPSClientObject : public TComponent {
public:
    TFTPSClient client;
    static constexpr const char* kAddKey = "function AddCert(FileName, Password: string): boolean";
    static constexpr const char* kAddKeyName = "ADDCERT";
    static Variant addKey(FTPSClientObject* self, Variant& args);
};

// The clients are data modules. While no class module describes TDataModule,
// this description stands for it (a TComponent), so that a client's
// inherited members such as Free resolve.
const HostClass& dataModuleClass();

const HostClass& sftpClientClass();
// The 16 members in registration order.
const HostMethodTable<SFTPClientObject>& sftpClientMethods();
Variant CallSFTPClientMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                             Variant& Params);

const HostClass& ftpsClientClass();
// The 16 members in registration order.
const HostMethodTable<FTPSClientObject>& ftpsClientMethods();

// A class whose operations are not part of this build yet: its names,
// declarations and keys are registered so scripts compile against them, and
// every call raises "<class>.<member> is not available".
struct UnavailableClass {
    const HostClass& hostClass;
    std::vector<HostMethod<ScriptObject>> members; // calls are unused
};

const UnavailableClass& webDAVClientClass();
const UnavailableClass& s3ClientClass();
Variant CallFTPSClientMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                             Variant& Params);
Variant CallWebDAVClientMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                               Variant& Params);
Variant CallS3ClientMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                           Variant& Params);

} // namespace api
} // namespace mb
