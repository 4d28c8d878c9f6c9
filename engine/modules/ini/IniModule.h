#pragma once

// The ini-file class module: TCustomIniFile with the typed reads and writes,
// TMemIniFile held in memory and TIniFile read and written on every
// operation. Qt Core only; second in the module list.

#include "engine/modules/TfsRTTIModule.h"

namespace mb {

class HostClass;

const HostClass& customIniFileClass(); // TCustomIniFile: FileName
const HostClass& memIniFileClass();    // TMemIniFile
const HostClass& iniFileClass();       // TIniFile

namespace ini_rtti {

// Registers the three classes and their members; one method dispatcher and
// one getter serve them.
class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript* AScript);
};

} // namespace ini_rtti

} // namespace mb
