#include "runner/platform/AbortSignals.h"

#include <atomic>
#include <csignal>

namespace mb::platform {

namespace {

std::atomic<AbortHandler> g_handler{nullptr};
static_assert(std::atomic<AbortHandler>::is_always_lock_free);

void onAbortSignal(int) {
    if (AbortHandler h = g_handler.load())
        h();
}

bool setAction(int sig, void (*fn)(int)) {
    struct sigaction sa {};
    sa.sa_handler = fn;
    sigemptyset(&sa.sa_mask);
    // Restart interrupted system calls: the handler only raises flags that
    // the interpreter and the clients poll.
    sa.sa_flags = SA_RESTART;
    return ::sigaction(sig, &sa, nullptr) == 0;
}

} // namespace

bool installAbortSignals(AbortHandler onSignal) {
    g_handler.store(onSignal);
    const bool intOk = setAction(SIGINT, onAbortSignal);
    const bool termOk = setAction(SIGTERM, onAbortSignal);
    return intOk && termOk;
}

void removeAbortSignals() {
    setAction(SIGINT, SIG_DFL);
    setAction(SIGTERM, SIG_DFL);
    g_handler.store(nullptr);
}

bool ignoreBrokenPipe() {
    return setAction(SIGPIPE, SIG_IGN);
}

} // namespace mb::platform
