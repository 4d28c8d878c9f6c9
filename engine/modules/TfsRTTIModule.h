#pragma once

#include "engine/items/TfsItemList.h"

namespace mb {

class TfsScript;

// Base of the registration modules: a module's constructor registers its
// types, constants, functions and classes into the script it is given. The
// global script creates one instance of every module class and keeps it in
// its name table under the empty name.
class TfsRTTIModule : public EngineObject {
public:
    explicit TfsRTTIModule(TfsScript* AScript) : FScript(AScript) {}
    TfsScript* Script() const { return FScript; }

private:
    TfsScript* FScript;
};

} // namespace mb
