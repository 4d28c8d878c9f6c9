#pragma once

#include "engine/classes/TfsCustomEvent.h"
#include "engine/events/TfsEventArgs.h"

namespace mb {

// The bridge of a tree view's drag change: an item dropped onto another.
// The handler receives the source item, the destination item (nil for the
// empty part of the view) and Allow; a handler that leaves False in its
// third parameter keeps the tree as it was.
class TfsTreeViewDragChange : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* SourceItem, ScriptObject* DestItem, bool& Allow);
    void Fire(TfsEventArgs& a) override { DoEvent(a.SourceItem, a.DestItem, a.Allow); }
};

} // namespace mb
