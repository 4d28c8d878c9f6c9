#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace mb {

// Watches a blocking network call from beside it: while it lives, it asks
// keepGoing every few milliseconds and, once that says no, shuts the socket
// down so that the call returns at once instead of at its time-out.
class NetworkWatch {
public:
    NetworkWatch(int socket, std::function<bool()> keepGoing);
    ~NetworkWatch();
    NetworkWatch(const NetworkWatch&) = delete;
    NetworkWatch& operator=(const NetworkWatch&) = delete;

    // Whether the watch shut the socket down.
    bool tripped() const { return tripped_; }

private:
    void run();

    int socket_;
    std::function<bool()> keepGoing_;
    std::atomic<bool> tripped_{false};
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

} // namespace mb
