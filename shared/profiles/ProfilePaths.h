#pragma once

#include <QString>

namespace mb {

// The folder of the connection profiles: <data folder>/Profiles. No trailing "/".
QString profilesDir();
// The file of a named profile: the folder, the name and the extension
// (TSFTPProfile::kExtension or TFTPSProfile::kExtension).
QString profileFileName(const QString& name, const char* extension);

} // namespace mb
