#pragma once

#include <QString>

namespace mb::library {

// Adds the files in the folder part of fileMask whose names match its name
// part ("*", "?") to the archive zipFile, created when missing. Entries are
// stored under their file names, deflated; an entry of the same name is
// replaced, and the archive never takes itself in. Logs the attempt and its
// outcome; true when the archive was saved. A mask that matches no file
// fails when there is no archive yet (there would be none afterwards).
bool AddToZip(const QString& fileMask, const QString& zipFile);

} // namespace mb::library
