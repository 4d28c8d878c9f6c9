#pragma once

// The forms class module: modal results, cursors, border styles and virtual
// keys; the forms' and controls' types; the controls, forms, data modules
// and the application object "Application".

#include "engine/modules/TfsRTTIModule.h"

#include <span>

namespace mb {

struct ClassEntry;

namespace forms_rtti {

// The module's classes with their members, in registration order.
std::span<const ClassEntry> classEntries();

class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript* AScript);
};

} // namespace forms_rtti

} // namespace mb
