#pragma once

#include <cstdint>

namespace mb {

// The calling thread's stack as the system describes it: it grows down from
// `high` and may reach `low`. Both 0 when the system does not tell.
struct ThreadStack {
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
};
ThreadStack currentThreadStack();

// Where the calling function stands on its thread's stack.
[[gnu::always_inline]] inline std::uintptr_t stackPosition() {
#if defined(__x86_64__)
    std::uintptr_t sp;
    asm("mov %%rsp, %0" : "=r"(sp));
    return sp;
#elif defined(__aarch64__)
    std::uintptr_t sp;
    asm("mov %0, sp" : "=r"(sp));
    return sp;
#else
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
#endif
}

} // namespace mb
