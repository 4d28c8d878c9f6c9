#include "runner/clients/NetworkWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A blocked read returns once the watch is told to stop, without data from the peer.
TEST(NetworkWatch, EndsABlockedWaitOnAbort) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    std::atomic<bool> aborted{false};
    ssize_t got = 1;
    {
        mb::NetworkWatch watch(fds[0], [&] { return !aborted.load(); });
        std::thread reader([&] {
            char c;
            got = ::read(fds[0], &c, 1);
        });
        aborted = true;
        reader.join();
        EXPECT_TRUE(watch.tripped());
    }
    EXPECT_EQ(got, 0) << "the read ended by the shutdown, not by data";
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(NetworkWatch, LeavesTheSocketAloneWhileGoingOn) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    {
        mb::NetworkWatch watch(fds[0], [] { return true; });
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        char c = 0;
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
        EXPECT_FALSE(watch.tripped());
    }
    EXPECT_EQ(::write(fds[0], "y", 1), 1) << "still open after the watch ended";
    ::close(fds[0]);
    ::close(fds[1]);
}
