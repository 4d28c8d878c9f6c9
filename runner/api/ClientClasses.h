#pragma once

#include "engine/modules/core/TComponent.h"
#include "runner/api/HostMethod.h"
#include "runner/clients/ftp/TFTPSClient.h"
#include "runner/clients/s3/TS3Client.h"
#include "runner/clients/sftp/TSFTPClient.h"
#include "runner/clients/webdav/TWebDAVClient.h"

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

// A script's WebDAV client.
class WebDAVClientObject : public TComponent {
public:
    TWebDAVClient client;
};

// A script's S3 client.
class S3ClientObject : public TComponent {
public:
    TS3Client client;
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

const HostClass& webDAVClientClass();
// The 6 members in registration order.
const HostMethodTable<WebDAVClientObject>& webDAVClientMethods();

const HostClass& s3ClientClass();
// The 8 members in registration order.
const HostMethodTable<S3ClientObject>& s3ClientMethods();

Variant CallFTPSClientMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                             Variant& Params);
Variant CallWebDAVClientMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                               Variant& Params);
Variant CallS3ClientMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                           Variant& Params);

} // namespace api
} // namespace mb
