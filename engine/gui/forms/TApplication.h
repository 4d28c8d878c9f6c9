#pragma once

#include "engine/modules/core/TComponent.h"

namespace mb {

// The application object scripts see as "Application".
class TApplication : public TComponent {
public:
    // Handles the events that are waiting, once, and returns.
    void ProcessMessages();
    // The one instance.
    static TApplication& instance();
};

// A data module: a component that only holds other components.
class TDataModule : public TComponent {};

} // namespace mb
