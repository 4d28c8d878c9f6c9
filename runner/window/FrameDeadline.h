#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace mb {

// Calls a function on a thread of its own once the time set by arm() has
// come, unless disarm() came first. The log window uses it for lines that
// wait while the script runs without pause: the function only asks the
// interpreter for a moment (HostMoment.h), which then paints on its own
// thread. arm() and disarm() are cheap when nothing changes (one atomic
// load), so they may come with every line.
class FrameDeadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameDeadline(std::function<void()> expired);
    ~FrameDeadline();
    FrameDeadline(const FrameDeadline&) = delete;
    FrameDeadline& operator=(const FrameDeadline&) = delete;

    // Sets the deadline unless one is set already.
    void arm(Clock::time_point when);
    void disarm();

private:
    void run();

    std::function<void()> expired_;
    std::atomic<bool> armed_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> deadline_; // guarded by mutex_
    bool stop_ = false;                         // guarded by mutex_
    std::thread thread_;                        // started by the first arm()
};

} // namespace mb
