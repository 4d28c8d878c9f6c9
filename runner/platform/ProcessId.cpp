/*
 * Gives the number the system knows this process by, widened from pid_t to long.
 */
#include "runner/platform/ProcessId.h"

#include <unistd.h>

namespace mb::platform {

long processId() {
    return static_cast<long>(::getpid());
}

} // namespace mb::platform
