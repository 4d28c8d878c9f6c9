#pragma once

#include <QString>

namespace mb {

class ScriptObject;
class TfsScript;

namespace api {

// Registers the execution environment's script API in a script, in this
// order: the object "Parameters" (when given), the constants ScriptName,
// CRLF, KBYTE, MBYTE and GBYTE, the enumerations TFileExistsAction,
// TFtpsMode and TWebDAVAccess, the directory-list classes, the 30 global
// functions and the four client classes. Every function and member is
// registered by its declaration text and reaches its class's dispatcher.
void RegisterScriptApi(TfsScript& script, const QString& scriptName, ScriptObject* parameters);

void RegisterDirListClasses(TfsScript& script);
void RegisterGlobalFunctions(TfsScript& script);
void RegisterSFTPClientClass(TfsScript& script);
void RegisterFTPSClientClass(TfsScript& script);
void RegisterWebDAVClientClass(TfsScript& script);
void RegisterS3ClientClass(TfsScript& script);

} // namespace api
} // namespace mb
