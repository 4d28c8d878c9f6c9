/*
 * Flushes every C stream and ends the process at once; under the address sanitizer the call does
 * nothing and returns.
 */
#include "runner/platform/QuickExit.h"

#include <cstdio>
#include <cstdlib>

namespace mb::platform {

void quickExit(int code) {
#if defined(__SANITIZE_ADDRESS__)
    (void)code;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    (void)code;
#else
    std::fflush(nullptr);
    std::_Exit(code);
#endif
#else
    std::fflush(nullptr);
    std::_Exit(code);
#endif
}

} // namespace mb::platform
