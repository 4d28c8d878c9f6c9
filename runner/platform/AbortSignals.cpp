#include "runner/platform/AbortSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace mb::platform {

namespace {

constexpr int kAbortSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<AbortHandler> g_handler{nullptr};
std::atomic<int> g_received{0};
// The signals that have our handler; the others kept what the caller gave.
std::atomic<unsigned> g_handled{0};
// The pipe's ends; the handler writes one byte to the second.
std::atomic<int> g_readEnd{-1};
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<AbortHandler>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

unsigned bitOf(int sig) {
    return 1u << sig;
}

// Whether the process was started with the signal ignored (nohup, a
// background job of a shell that has no job control).
bool ignoredByCaller(int sig) {
    struct sigaction old {};
    return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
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

void onAbortSignal(int sig) {
    if (g_received.fetch_add(1) > 0) {
        // The second: the signal's own action, delivered when the handler
        // returns (the signal is blocked while it runs).
        setAction(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    if (AbortHandler h = g_handler.load())
        h();
    const int saved = errno;
    if (const int fd = g_writeEnd.load(); fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void closePipe() {
    for (std::atomic<int>* end : {&g_writeEnd, &g_readEnd}) {
        const int fd = end->exchange(-1);
        if (fd >= 0)
            ::close(fd);
    }
}

} // namespace

bool installAbortSignals(AbortHandler onSignal) {
    g_handler.store(onSignal);
    g_received.store(0);
    closePipe();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_readEnd.store(ends[0]);
        g_writeEnd.store(ends[1]);
    }
    bool ok = g_writeEnd.load() >= 0;
    for (int sig : kAbortSignals) {
        // What the caller set to be ignored stays ignored, as in any program
        // that nohup or a shell starts: the hangup nohup exists for must not
        // abort the run.
        if (!(g_handled.load() & bitOf(sig)) && ignoredByCaller(sig))
            continue;
        if (setAction(sig, onAbortSignal))
            g_handled.fetch_or(bitOf(sig));
        else
            ok = false;
    }
    return ok;
}

void removeAbortSignals() {
    for (int sig : kAbortSignals)
        if (g_handled.fetch_and(~bitOf(sig)) & bitOf(sig))
            setAction(sig, SIG_DFL);
    g_handler.store(nullptr);
    closePipe();
}

int abortSignalFd() {
    return g_readEnd.load();
}

bool ignoreBrokenPipe() {
    return setAction(SIGPIPE, SIG_IGN);
}

} // namespace mb::platform
