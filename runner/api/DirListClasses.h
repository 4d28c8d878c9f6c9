#pragma once

#include "runner/api/HostMethod.h"

namespace mb {

class HostClass;
class ScriptObject;
class TDirList;

namespace api {

// The script-visible descriptions of the directory list and its items: the
// items' published properties (17 read-write and FullName), the list's
// construction.
const HostClass& dirListItemClass();
const HostClass& dirListClass();

// TDirList's members in registration order ("constructor Create", AsXML,
// AsText); its default property Items is registered on its own.
const HostMethodTable<TDirList>& dirListMethods();

// The dispatcher of TDirList: CREATE, ASXML, ASTEXT and ITEMS.GET.
Variant CallDirListMethod(ScriptObject* Instance, const HostClass* ClassType, const QString& MethodName,
                          Variant& Params);

} // namespace api
} // namespace mb
