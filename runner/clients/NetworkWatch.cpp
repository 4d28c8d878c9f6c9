/*
 * Runs a thread beside the blocking calls that wakes every 20 ms under mutex_ and checks two
 * things: whether keepGoing still says yes, and whether an open, unpaused Wait has gone past the
 * limit since the last progress. On either, it sets the matching flag first and then shuts the
 * socket down both ways, so a returning call can already read tripped() or timedOut(). Wait and
 * Pause move atomic counters and since_ from the caller's thread. The destructor sets stop_, wakes
 * the thread and joins it.
 */
#include "runner/clients/NetworkWatch.h"

#include <sys/socket.h>

namespace mb {

namespace {
constexpr std::chrono::milliseconds kInterval{20};
} // namespace

NetworkWatch::NetworkWatch(int socket, std::function<bool()> keepGoing, std::chrono::milliseconds limit)
    : socket_(socket), keepGoing_(std::move(keepGoing)), limitMs_(std::int64_t(limit.count())) {
    // A negative socket starts no thread, so nothing is watched and both flags stay false.
    if (socket_ >= 0)
        thread_ = std::thread([this] { run(); });
}

NetworkWatch::~NetworkWatch() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::int64_t NetworkWatch::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
        .count();
}

void NetworkWatch::progress() {
    since_ = now();
}

NetworkWatch::Wait::Wait(NetworkWatch* watch) : watch_(watch) {
    // Marking progress at the start means a wait opened after a long idle spell is not timed from
    // that spell.
    if (watch_) {
        watch_->progress();
        ++watch_->waits_;
    }
}

NetworkWatch::Wait::~Wait() {
    if (watch_) {
        watch_->progress();
        --watch_->waits_;
    }
}

NetworkWatch::Pause::Pause(NetworkWatch* watch) : watch_(watch) {
    if (watch_)
        ++watch_->pauses_;
}

// The Pause constructor marks no progress, but its end does, so the wait gets a full limit again
// once the local work is done.
NetworkWatch::Pause::~Pause() {
    if (watch_) {
        watch_->progress();
        --watch_->pauses_;
    }
}

void NetworkWatch::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // Each is marked first: the blocked call returns as soon as the socket
        // is shut down, and its caller asks at once whether the watch did it.
        if (!keepGoing_()) {
            tripped_ = true;
        } else if (waits_ > 0 && pauses_ == 0 && now() - since_ > limitMs_) {
            timedOut_ = true;
        }
        if (tripped_ || timedOut_) {
            ::shutdown(socket_, SHUT_RDWR);
            return;
        }
        // Sleeps at most one interval; the destructor's notify_all cuts the sleep short, so
        // joining does not wait the interval out.
        wake_.wait_for(lock, kInterval);
    }
}

} // namespace mb
