#pragma once

#include <QString>

namespace mb::platform {

// Moves a file or a folder with all its content to the user's trash
// (freedesktop layout), without asking. False when nothing was moved.
bool moveToTrash(const QString& path);

} // namespace mb::platform
