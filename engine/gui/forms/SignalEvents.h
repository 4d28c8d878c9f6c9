#pragma once

#include "engine/events/TfsEventArgs.h"
#include "engine/gui/framework/FmxQtObject.h"

namespace mb {

// Runs a notify event from a Qt signal. The control stays busy meanwhile,
// so that a handler that frees it leaves it whole until Qt is done.
inline void fireFromSignal(FmxQtObject& control, const char* event) {
    TFmxObject::Busy busy(&control, TFmxObject::Busy::Event);
    TfsEventArgs a;
    control.fire(QString::fromLatin1(event), a);
}

} // namespace mb
