#include "engine/modules/core/TFmxObject.h"

namespace mb {

namespace {

FmxObjectHooks& hooks() {
    static FmxObjectHooks h;
    return h;
}

} // namespace

void setFmxObjectHooks(FmxObjectHooks h) {
    hooks() = std::move(h);
}

const FmxObjectHooks& fmxObjectHooks() {
    return hooks();
}

} // namespace mb
