#pragma once

#include <QString>

namespace mb {

// The program's version as four decimal numbers joined by "." (a.b.c.d). On
// Linux it is the project version compiled into both programs, so it needs no
// file to read.
QString GetExeVersion();

// "Version a.b.c.d", the line both programs show.
QString versionCaption();

} // namespace mb
