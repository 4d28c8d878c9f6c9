/*
 * Turns main's argv into strings, leaving out argv[0] and stopping early at a null entry.
 */
#include "runner/platform/ProgramArgs.h"

#include "shared/text/LosslessUtf8.h"

namespace mb::platform {

QStringList programArguments(int argc, const char* const* argv) {
    QStringList args;
    for (int i = 1; i < argc && argv[i]; ++i)
        args.append(decodeUtf8(argv[i]));
    return args;
}

} // namespace mb::platform
