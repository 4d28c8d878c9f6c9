#pragma once

#include "shared/platform/StopFlag.h"

#include <QtGlobal>

namespace mb {

// Copies the rest of the file open as `from` (from its position) to `to` (at
// its position): the kernel copies where it can, else through a buffer. The
// number of bytes copied, or -1 with errno set; ECANCELED once stop is set
// (looked at between blocks of 16 megabytes, or of one through a buffer).
qint64 copyFileData(int from, int to, StopFlag stop = nullptr);

} // namespace mb
