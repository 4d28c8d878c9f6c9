#include "runner/common/SleepMs.h"

#include <chrono>
#include <thread>

namespace mb {

void SleepMs(int ms) {
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    // sleep_for resumes after signals until the whole time has passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace mb
