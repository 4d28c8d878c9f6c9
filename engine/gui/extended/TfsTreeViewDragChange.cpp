/*
 * Runs the script handler with the source item, the destination item and Allow, then reads the
 * handler's third parameter back into Allow.
 */
#include "engine/gui/extended/TfsTreeViewDragChange.h"

namespace mb {

void TfsTreeViewDragChange::DoEvent(ScriptObject* SourceItem, ScriptObject* DestItem, bool& Allow) {
    if (RunEventHandler({TVarRec::ofObject(SourceItem), TVarRec::ofObject(DestItem), TVarRec::ofBool(Allow)}))
        Allow = HandlerParam(2).toBool();
}

} // namespace mb
