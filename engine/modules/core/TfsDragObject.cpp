/*
 * Converts a TDragObject into a TfsDragObject and back, keeping the dragged file names in a
 * TStringList that it owns and passing them as plain lines.
 */
#include "engine/modules/core/TfsDragObject.h"

#include "engine/modules/core/TStringList.h"

namespace mb {

TfsDragObject::TfsDragObject() : FFiles(std::make_unique<TStringList>()) {}

TfsDragObject::TfsDragObject(const TDragObject& drag)
    : Source(drag.Source), Data(drag.Data), FFiles(std::make_unique<TStringList>()) {
    FFiles->setLines(drag.Files);
}

TfsDragObject::~TfsDragObject() = default;

TDragObject TfsDragObject::GetRect() const {
    return TDragObject{Source, Data, FFiles->lines()};
}

} // namespace mb
