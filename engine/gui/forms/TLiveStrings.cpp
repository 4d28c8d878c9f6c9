/*
 * Makes the live lines and registers their host class, which scripts see under the name TStrings,
 * based on the core strings class.
 */
#include "engine/gui/forms/TLiveStrings.h"

#include "engine/modules/core/CoreClasses.h"
#include "engine/objects/HostClass.h"

namespace mb {

TLiveStrings::TLiveStrings(OnChange onScriptChange) : onScriptChange_(std::move(onScriptChange)) {
    liveStringsClass();
}

const HostClass& liveStringsClass() {
    static const HostClass c(std::in_place_type<TLiveStrings>, QStringLiteral("TStrings"), &stringsClass());
    return c;
}

} // namespace mb
