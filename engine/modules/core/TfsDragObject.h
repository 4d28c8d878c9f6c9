#pragma once

#include "engine/events/TfsEventArgs.h"
#include "engine/modules/core/TPersistent.h"

#include <memory>

namespace mb {

class TStringList;

// A drag as scripts read it in drag handlers: Source, Data and the list of
// dragged file names (Files).
class TfsDragObject : public TPersistent {
public:
    TfsDragObject();
    // Copies the source and data and fills Files with the file names in order.
    explicit TfsDragObject(const TDragObject& drag);
    ~TfsDragObject() override;

    // The record, its file names rebuilt from Files.
    TDragObject GetRect() const;

    ScriptObject* Source = nullptr;
    Variant Data;
    TStringList& Files() const { return *FFiles; }

private:
    std::unique_ptr<TStringList> FFiles;
};

} // namespace mb
