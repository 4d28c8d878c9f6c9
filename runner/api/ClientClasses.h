#pragma once

#include "engine/modules/core/TComponent.h"
#include "runner/api/HostMethod.h"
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

// A class whose operations are not part of this build yet: its names,
// declarations and keys are registered so scripts compile against them, and
// every call raises "<class>.<member> is not available".
struct UnavailableClass {
    const HostClass& hostClass;
    std::vector<HostMethod<ScriptObject>> members; // calls are unused
};

const UnavailableClass& ftpsClientClass();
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
