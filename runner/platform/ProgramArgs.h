#pragma once

#include <QStringList>

namespace mb::platform {

// The program's arguments without its name, decoded as UTF-8 (also in the C
// locale), losslessly: a byte that is not UTF-8 stays a character of its own
// (shared/text/LosslessUtf8.h), so a script writes it back as that byte. Taken from main's argv before any Qt object sees it, so arguments
// such as "-style" or "-platform" stay the script's.
QStringList programArguments(int argc, const char* const* argv);

} // namespace mb::platform
