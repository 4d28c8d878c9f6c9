/*
 * Builds profile paths by joining the data folder, "/Profiles", and a profile's name and
 * extension.
 */
#include "shared/profiles/ProfilePaths.h"

#include "shared/platform/DataPaths.h"

namespace mb {

QString profilesDir() {
    return dataDir() + QStringLiteral("/Profiles");
}

QString profileFileName(const QString& name, const char* extension) {
    return profilesDir() + QLatin1Char('/') + name + QLatin1String(extension);
}

} // namespace mb
