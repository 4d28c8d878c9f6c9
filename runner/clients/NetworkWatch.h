#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace mb {

// Watches blocking network calls from beside them. While it lives, it asks
// keepGoing every few milliseconds and, once that says no, shuts the socket
// down so that a blocked call returns at once. While a Wait is open, it also
// times the call: when no progress has been marked for the limit, it shuts
// the socket down as well and counts the call as timed out. In both cases the
// connection is not usable afterwards.
class NetworkWatch {
public:
    NetworkWatch(int socket, std::function<bool()> keepGoing, std::chrono::milliseconds limit);
    ~NetworkWatch();
    NetworkWatch(const NetworkWatch&) = delete;
    NetworkWatch& operator=(const NetworkWatch&) = delete;

    // One network wait: the clock runs from its start (and from each
    // progress()) until it ends. Waits may nest; a null watch times nothing.
    class Wait {
    public:
        explicit Wait(NetworkWatch* watch);
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

    private:
        NetworkWatch* watch_;
    };

    // Time spent on our own side inside a wait (the transfer's callbacks, a
    // speed limit's sleep, the local disk): it does not count, and the wait
    // starts over when it ends. A null watch ignores it.
    class Pause {
    public:
        explicit Pause(NetworkWatch* watch);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        NetworkWatch* watch_;
    };

    // Something arrived or left: the running wait starts over.
    void progress();

    // Whether the watch shut the socket down because keepGoing said no.
    bool tripped() const { return tripped_; }
    // Whether it shut the socket down because a wait outlasted the limit.
    bool timedOut() const { return timedOut_; }

private:
    void run();
    std::int64_t now() const;

    int socket_;
    std::function<bool()> keepGoing_;
    std::int64_t limitMs_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<int> waits_{0};
    std::atomic<int> pauses_{0};
    std::atomic<std::int64_t> since_{0}; // ms after start_ of the last start or progress
    std::atomic<bool> tripped_{false};
    std::atomic<bool> timedOut_{false};
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

} // namespace mb
