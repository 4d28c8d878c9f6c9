/*
 * Runs one round of pending work. Placements are settled before Qt handles its queued events, and
 * DestroyFreedObjects runs last, after every handler of that round has returned.
 */
#include "engine/gui/forms/TApplication.h"

#include "engine/gui/framework/PlacementQueue.h"
#include "engine/modules/core/TFmxObject.h"

#include <QCoreApplication>

namespace mb {

void TApplication::ProcessMessages() {
    settlePlacements();
    QCoreApplication::processEvents();
    TFmxObject::DestroyFreedObjects();
}

TApplication& TApplication::instance() {
    static TApplication app;
    return app;
}

} // namespace mb
