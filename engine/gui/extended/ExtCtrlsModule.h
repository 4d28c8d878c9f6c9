#pragma once

// The extended controls class module: paint box, image, timer, tab control
// with its items, tree view with its items, calendars, image viewer, plot
// grid, drop target and corner button, and the enumerations of controls of
// that family.

#include "engine/modules/TfsRTTIModule.h"

#include <span>

namespace mb {

struct ClassEntry;

namespace extctrls_rtti {

// The module's classes with their members, in registration order.
std::span<const ClassEntry> classEntries();

class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript* AScript);
};

} // namespace extctrls_rtti

} // namespace mb
