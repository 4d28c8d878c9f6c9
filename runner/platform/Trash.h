#pragma once

#include <QString>

namespace mb::platform {

// Moves a file or a folder with all its content to the user's trash
// (freedesktop layout), without asking: the home trash for items on its file
// system, else the trash at the top of the item's file system. The record
// takes the item's name, made unique and shortened where the name limit asks
// for it (the original path is in the record). False when nothing was moved;
// error then says why, empty when there was nothing to move.
bool moveToTrash(const QString& path, QString* error = nullptr);

} // namespace mb::platform
