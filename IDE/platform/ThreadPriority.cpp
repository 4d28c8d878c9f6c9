#include "IDE/platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace mb {

bool lowerCurrentThreadPriority() {
    // On Linux the nice value belongs to the thread, not the whole process.
    constexpr int kBackgroundNice = 5;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice) == 0;
}

} // namespace mb
