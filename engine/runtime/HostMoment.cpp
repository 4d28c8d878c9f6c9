/*
 * Gives control to a host hook at two moments: before a long host call, and between statements
 * once any thread has asked for a moment. requestHostMoment sets a request flag and the script
 * interrupt flag; takeHostMoment clears the request and calls the hook if one was pending.
 */
#include "engine/runtime/HostMoment.h"

#include "engine/runtime/Interrupt.h"

#include <atomic>

namespace mb {

namespace {
HostMomentHook gHook = nullptr;
std::atomic<bool> gRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a moment is asked for from any thread");
} // namespace

void setHostMomentHook(HostMomentHook hook) {
    gHook = hook;
}

void requestHostMoment() noexcept {
    // The request first: whoever sees the attention flag also sees it.
    gRequested.store(true, std::memory_order_release);
    detail::gScriptInterrupt.store(true, std::memory_order_release);
}

void beforeLongHostCall() {
    if (gHook != nullptr)
        gHook(HostMoment::BeforeLongCall);
}

namespace detail {

void takeHostMoment() {
    // The exchange clears the request, so several requests before one take give a single call;
    // with no hook set, the request is still used up.
    if (gRequested.exchange(false, std::memory_order_acquire) && gHook != nullptr)
        gHook(HostMoment::BetweenStatements);
}

bool hostMomentRequested() noexcept {
    return gRequested.load(std::memory_order_acquire);
}

} // namespace detail

} // namespace mb
