#include "shared/profiles/TSFTPProfile.h"

#include "shared/profiles/ProfileReader.h"
#include "shared/profiles/ProfileWriter.h"

namespace mb {

bool TSFTPProfile::LoadFromFile(const QString& Filename) {
    const ProfileReader reader(Filename);
    visitProperties(*this, reader);
    if (Root.trimmed().isEmpty())
        Root = QStringLiteral("/");
    return true;
}

void TSFTPProfile::SaveToFile(const QString& Filename) const {
    ProfileWriter writer(kRootName);
    visitProperties(*this, writer);
    writer.save(Filename);
}

} // namespace mb
