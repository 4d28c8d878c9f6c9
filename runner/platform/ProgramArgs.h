#pragma once

#include <QStringList>

namespace mb::platform {

// The program's arguments without its name, decoded as UTF-8 (also in the C
// locale). Taken from main's argv before any Qt object sees it, so arguments
// such as "-style" or "-platform" stay the script's.
QStringList programArguments(int argc, const char* const* argv);

} // namespace mb::platform
