#pragma once

#include <QString>

namespace mb {

// Data installed with the programs (help page, completion lists, templates)
// sits beside the program or under <prefix>/share/mallowbrine, the program
// being in <prefix>/bin. The first of those that exists, as a cleaned path;
// empty when neither does.
QString installedDataPath(const QString& relativePath, const QString& programFolder);

// The completion lists' folder: "MetaData" in the data folder when it exists
// (a user's own lists win), else the installed one; empty when none exists.
QString metaDataFolder(const QString& programFolder);

} // namespace mb
