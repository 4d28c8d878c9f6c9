/*
 * Joins the numbers of kVersionParts in decimal with dots, and puts "Version " before that text
 * for the caption.
 */
#include "shared/version/Version.h"

#include "shared/version/VersionInfo.h"

#include <QStringList>

namespace mb {

QString GetExeVersion() {
    QStringList parts;
    for (int part : kVersionParts)
        parts << QString::number(part);
    return parts.join(QLatin1Char('.'));
}

QString versionCaption() {
    return QStringLiteral("Version %1").arg(GetExeVersion());
}

} // namespace mb
