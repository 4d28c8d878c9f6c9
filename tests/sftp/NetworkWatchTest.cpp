#include "runner/clients/NetworkWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A connected pair of sockets, closed with the object.
struct SocketPair {
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~SocketPair() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int fds[2] = {-1, -1};
};

constexpr auto kLong = std::chrono::milliseconds(std::chrono::hours(1));

} // namespace

// A blocked read returns once the watch is told to stop, without data from the peer.
TEST(NetworkWatch, EndsABlockedWaitOnAbort) {
    SocketPair s;
    std::atomic<bool> aborted{false};
    ssize_t got = 1;
    {
        mb::NetworkWatch watch(
            s.fds[0], [&] { return !aborted.load(); }, kLong);
        std::thread reader([&] {
            char c;
            got = ::read(s.fds[0], &c, 1);
        });
        aborted = true;
        reader.join();
        EXPECT_TRUE(watch.tripped());
        EXPECT_FALSE(watch.timedOut());
    }
    EXPECT_EQ(got, 0) << "the read ended by the shutdown, not by data";
}

TEST(NetworkWatch, LeavesTheSocketAloneWhileGoingOn) {
    SocketPair s;
    {
        mb::NetworkWatch watch(
            s.fds[0], [] { return true; }, 50ms);
        // Without an open wait no time-out runs, however long it takes.
        std::this_thread::sleep_for(200ms);
        ASSERT_EQ(::write(s.fds[1], "x", 1), 1);
        char c = 0;
        EXPECT_EQ(::read(s.fds[0], &c, 1), 1);
        EXPECT_FALSE(watch.tripped());
        EXPECT_FALSE(watch.timedOut());
    }
    EXPECT_EQ(::write(s.fds[0], "y", 1), 1) << "still open after the watch ended";
}

// A wait that sees nothing for the limit is ended; progress keeps it going.
TEST(NetworkWatch, EndsAWaitWithoutProgressAtTheLimit) {
    SocketPair s;
    mb::NetworkWatch watch(
        s.fds[0], [] { return true; }, 1000ms);
    const mb::NetworkWatch::Wait wait(&watch);
    // Progress every 50 ms for 1.5 s: longer than the limit in all, never without progress for it.
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(50ms);
        watch.progress();
    }
    EXPECT_FALSE(watch.timedOut());
    char c;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(::read(s.fds[0], &c, 1), 0) << "ended by the shutdown";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    EXPECT_TRUE(watch.timedOut());
    EXPECT_FALSE(watch.tripped());
}
