#pragma once

#include "shared/paths/FilePaths.h"

// ExtractFileExt, ExtractFileName, ExtractFilePath and ChangeFileExt: the
// script functions are the shared path splitting, also behind the engine's
// built-in ExtractFilePath.
namespace mb::library {

using mb::ChangeFileExt;
using mb::ExtractFileExt;
using mb::ExtractFileName;
using mb::ExtractFilePath;

} // namespace mb::library
