/*
 * Maps the connection-mode enums to and from the names stored in profiles.
 */
#include "shared/profiles/ProfileTypes.h"

namespace mb {

QString ftpsModeName(TFtpsMode mode) {
    return mode == TFtpsMode::modeImplicit ? QStringLiteral("modeImplicit") : QStringLiteral("modeExplicit");
}

std::optional<TFtpsMode> ftpsModeFromName(const QString& name) {
    // Tries each mode's name in turn, so "MODEIMPLICIT" matches modeImplicit and an unknown name
    // gives none.
    for (const TFtpsMode mode : {TFtpsMode::modeExplicit, TFtpsMode::modeImplicit})
        if (name.compare(ftpsModeName(mode), Qt::CaseInsensitive) == 0)
            return mode;
    return std::nullopt;
}

QString webDAVAccessName(TWebDAVAccess access) {
    switch (access) {
    case TWebDAVAccess::wdaLimited:
        return QStringLiteral("wdaLimited");
    case TWebDAVAccess::wdaCloudSafe:
        return QStringLiteral("wdaCloudSafe");
    case TWebDAVAccess::wdaFull:
        // Falls out of the switch, so a value outside the enumerators also gets "wdaFull".
        break;
    }
    return QStringLiteral("wdaFull");
}

} // namespace mb
