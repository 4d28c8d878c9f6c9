#include "shared/profiles/TFTPSProfile.h"

#include "shared/profiles/ProfileReader.h"
#include "shared/profiles/ProfileWriter.h"

namespace mb {

bool TFTPSProfile::LoadFromFile(const QString& Filename) {
    const ProfileReader reader(Filename);
    visitProperties(*this, reader);
    return true;
}

void TFTPSProfile::SaveToFile(const QString& Filename) const {
    ProfileWriter writer(kRootName);
    visitProperties(*this, writer);
    writer.save(Filename);
}

} // namespace mb
