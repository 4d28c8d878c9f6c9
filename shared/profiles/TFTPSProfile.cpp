/*
 * Loads and saves an FTPS profile through its property list; loading returns true or raises.
 */
#include "shared/profiles/TFTPSProfile.h"

#include "shared/profiles/ProfileReader.h"
#include "shared/profiles/ProfileWriter.h"

namespace mb {

bool TFTPSProfile::LoadFromFile(const QString& Filename) {
    loadProfile(*this, Filename);
    return true;
}

void TFTPSProfile::SaveToFile(const QString& Filename) const {
    saveProfile(*this, Filename);
}

} // namespace mb
