#include "runner/platform/ProgramArgs.h"

namespace mb::platform {

QStringList programArguments(int argc, const char* const* argv) {
    QStringList args;
    for (int i = 1; i < argc && argv[i]; ++i)
        args.append(QString::fromUtf8(argv[i]));
    return args;
}

} // namespace mb::platform
