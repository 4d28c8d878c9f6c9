/*
 * Asks pthreads for the calling thread's stack attributes and turns the reported base and size
 * into ThreadStack's bounds.
 */
#include "shared/platform/ThreadStack.h"

#include <pthread.h>

namespace mb {

ThreadStack currentThreadStack() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return {};
    void* base = nullptr;
    std::size_t size = 0;
    const int rc = pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    if (rc != 0 || base == nullptr || size == 0)
        return {};
    // base is the stack's lowest address, and the stack spans size bytes above it.
    const auto low = reinterpret_cast<std::uintptr_t>(base);
    return {low, low + size};
}

} // namespace mb
