#include "runner/clients/NetworkWatch.h"

#include <chrono>
#include <sys/socket.h>

namespace mb {

namespace {
constexpr std::chrono::milliseconds kInterval{20};
} // namespace

NetworkWatch::NetworkWatch(int socket, std::function<bool()> keepGoing)
    : socket_(socket), keepGoing_(std::move(keepGoing)) {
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

void NetworkWatch::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!keepGoing_()) {
            // Marked first: the blocked call returns as soon as the socket is
            // shut down, and its caller asks at once whether the watch did it.
            tripped_ = true;
            // Ends the blocked call; the connection is not usable afterwards.
            ::shutdown(socket_, SHUT_RDWR);
            return;
        }
        wake_.wait_for(lock, kInterval);
    }
}

} // namespace mb
