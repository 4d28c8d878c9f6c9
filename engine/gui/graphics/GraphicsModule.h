#pragma once

// The graphics class module: the named colours, the drawing constants and
// enumerations, fonts, brushes, bitmaps, canvases and paths.

#include "engine/modules/TfsRTTIModule.h"

#include <QString>

#include <span>
#include <vector>

namespace mb {

struct ClassEntry;

namespace graphics_rtti {

// The named colours as registered: "cla" names with their ARGB values, the
// SVG colours in alphabetical order without the names whose value an earlier
// one has, and claNull (0) last.
struct NamedColour {
    QString name;
    quint32 argb;
};
const std::vector<NamedColour>& namedColours();

// The module's classes with their members, in registration order.
std::span<const ClassEntry> classEntries();

class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript* AScript);
};

} // namespace graphics_rtti

} // namespace mb
