#include "engine/gui/dialogs/TCommonDialog.h"

#include "engine/objects/HostClass.h"

namespace mb {

QString TCommonDialog::modalName(const QString& title) const {
    if (!title.isEmpty())
        return title;
    const HostClass* cls = hostClass();
    return (cls != nullptr ? cls->name() : QStringLiteral("TCommonDialog")) + QStringLiteral(".Execute");
}

} // namespace mb
