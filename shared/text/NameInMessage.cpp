#include "shared/text/NameInMessage.h"

namespace mb {

QString nameInMessage(const QString& name) {
    if (name.size() <= kLongestShownName)
        return name;
    constexpr qsizetype kShown = 256;
    // Not between the halves of a surrogate pair.
    qsizetype cut = kShown;
    if (name.at(cut - 1).isHighSurrogate())
        --cut;
    return name.left(cut) + QStringLiteral("... (%1 characters)").arg(name.size());
}

} // namespace mb
