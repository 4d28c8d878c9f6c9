/*
 * Loads and saves an SFTP profile through its property list, and loading turns an empty Root into
 * "/".
 */
#include "shared/profiles/TSFTPProfile.h"

#include "shared/profiles/ProfileReader.h"
#include "shared/profiles/ProfileWriter.h"

namespace mb {

bool TSFTPProfile::LoadFromFile(const QString& Filename) {
    loadProfile(*this, Filename);
    // Blanks alone count as empty here, so " " also becomes "/".
    if (Root.trimmed().isEmpty())
        Root = QStringLiteral("/");
    return true;
}

void TSFTPProfile::SaveToFile(const QString& Filename) const {
    saveProfile(*this, Filename);
}

} // namespace mb
