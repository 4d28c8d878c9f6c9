#pragma once

namespace mb {

// Waits ms milliseconds without processing events and without being woken
// early; with 0 it only yields the rest of the thread's time slice.
void SleepMs(int ms);

} // namespace mb
