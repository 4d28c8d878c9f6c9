/*
 * Gives every persistent object an Assign that raises EConvertError by default. The message names
 * both classes by their host class. A null source reads as "nil", and an object without a host
 * class reads as "TObject".
 */
#include "engine/modules/core/TPersistent.h"

#include "engine/objects/HostClass.h"
#include "engine/values/ScriptError.h"

namespace mb {

namespace {

QString classNameOf(const ScriptObject* o) {
    if (o == nullptr)
        return QStringLiteral("nil");
    const HostClass* cls = o->hostClass();
    return cls != nullptr ? cls->name() : QStringLiteral("TObject");
}

} // namespace

void TPersistent::Assign(TPersistent* source) {
    assignError(source);
}

void TPersistent::assignError(const TPersistent* source) const {
    throw ScriptError(
        QStringLiteral("EConvertError"),
        QStringLiteral("Cannot assign a %1 to a %2").arg(classNameOf(source), classNameOf(this)));
}

} // namespace mb
