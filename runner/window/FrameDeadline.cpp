/*
 * Calls a stored function on a thread of its own once the deadline from arm() has passed. The
 * thread sleeps on a condition variable; the mutex guards deadline_ and stop_, and the destructor
 * sets stop_ and joins the thread before the members go.
 */
#include "runner/window/FrameDeadline.h"

namespace mb {

FrameDeadline::FrameDeadline(std::function<void()> expired) : expired_(std::move(expired)) {}

FrameDeadline::~FrameDeadline() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void FrameDeadline::arm(Clock::time_point when) {
    if (armed_.load(std::memory_order_relaxed))
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        deadline_ = when;
        armed_.store(true, std::memory_order_relaxed);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    changed_.notify_one();
}

void FrameDeadline::disarm() {
    if (!armed_.load(std::memory_order_relaxed))
        return;
    const std::lock_guard<std::mutex> lock(mutex_);
    deadline_.reset();
    armed_.store(false, std::memory_order_relaxed);
}

void FrameDeadline::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (!deadline_) {
            changed_.wait(lock);
            continue;
        }
        if (Clock::now() < *deadline_) {
            // Woken early (a new deadline, a disarm, the end): look again.
            changed_.wait_until(lock, *deadline_);
            continue;
        }
        // Cleared before the call, so an arm() during or after it sets a fresh deadline.
        deadline_.reset();
        armed_.store(false, std::memory_order_relaxed);
        // Unlocked during the call, so arm() and disarm() from other threads, or from expired_
        // itself, do not block on the mutex.
        lock.unlock();
        expired_();
        lock.lock();
    }
}

} // namespace mb
