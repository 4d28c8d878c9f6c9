#include "runner/platform/AbortSignals.h"
#include "runner/platform/ConsoleMode.h"
#include "runner/platform/ConsoleOutput.h"
#include "runner/platform/ProgramArgs.h"
#include "shared/text/LosslessUtf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <utility>

TEST(Platform, ConsoleModeWithoutDisplayOrWhenAskedFor) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* headless;
        bool console;
    } cases[] = {
        {nullptr, nullptr, nullptr, true},
        {":0", nullptr, nullptr, false},
        {nullptr, "wayland-0", nullptr, false},
        {":0", "wayland-0", "1", true},
        {":0", nullptr, "0", false},
        {":0", nullptr, "yes", false},
        {"", "", nullptr, true},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env;
        if (c.display)
            env.insert("DISPLAY", c.display);
        if (c.wayland)
            env.insert("WAYLAND_DISPLAY", c.wayland);
        if (c.headless)
            env.insert("MALLOWBRINE_HEADLESS", c.headless);
        EXPECT_EQ(mb::platform::consoleModeSelected(env), c.console)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
            << (c.headless ? c.headless : "-");
    }
}

TEST(Platform, ArgumentsAreCopiedAsUtf8WithoutTheProgramName) {
    const char* argv[] = {"MallowbrineEx", "job.qlavpas", "-platform", "x\xc3\xa9", "", "caf\xe9 \xff", nullptr};
    EXPECT_EQ(mb::platform::programArguments(6, argv),
              (QStringList{"job.qlavpas", "-platform", QStringLiteral("xé"), "",
                           QStringLiteral("caf") + QChar(0xDCE9) + " " + QChar(0xDCFF)}));
    // A Latin-1 argument goes back out as the bytes it came in as.
    EXPECT_EQ(mb::encodeUtf8(mb::platform::programArguments(6, argv).last()), QByteArray(argv[5]));
    EXPECT_TRUE(mb::platform::programArguments(1, argv).isEmpty());
}

namespace {
std::atomic<int> g_signals{0};
void countSignal() {
    g_signals.fetch_add(1);
}
} // namespace

TEST(Platform, AbortSignalsCallTheHandlerAndWakeAnEventLoop) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        g_signals = 0;
        ASSERT_TRUE(mb::platform::installAbortSignals(&countSignal));
        const int fd = mb::platform::abortSignalFd();
        ASSERT_GE(fd, 0);
        char byte = 0;
        EXPECT_EQ(::read(fd, &byte, 1), -1); // nothing to read yet, and no waiting for it
        ASSERT_EQ(::raise(sig), 0);
        EXPECT_EQ(g_signals.load(), 1); // the process is still here
        EXPECT_EQ(::read(fd, &byte, 1), 1);
        mb::platform::removeAbortSignals();
        EXPECT_EQ(mb::platform::abortSignalFd(), -1);
    }
}

// A signal that the process was started with ignored (nohup, a background
// job of a shell) stays ignored: it neither aborts the run nor ends the
// process, while the others abort as before.
TEST(Platform, SignalsTheCallerIgnoredStayIgnored) {
    for (int ignored : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(ignored);
        g_signals = 0;
        ASSERT_NE(std::signal(ignored, SIG_IGN), SIG_ERR);
        ASSERT_TRUE(mb::platform::installAbortSignals(&countSignal));
        ASSERT_EQ(::raise(ignored), 0);
        EXPECT_EQ(g_signals.load(), 0);
        const int other = ignored == SIGTERM ? SIGHUP : SIGTERM;
        ASSERT_EQ(::raise(other), 0);
        EXPECT_EQ(g_signals.load(), 1);
        mb::platform::removeAbortSignals();
        EXPECT_EQ(std::signal(ignored, SIG_DFL), SIG_IGN); // still ignored afterwards
    }
}

// A run that does not stop is ended by the second signal, as the signal
// would have ended it without a handler.
TEST(PlatformDeathTest, ASecondAbortSignalEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<int, int> cases[] = {{SIGTERM, SIGTERM}, {SIGINT, SIGHUP}, {SIGHUP, SIGINT}};
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(first);
        EXPECT_EXIT(
            {
                g_signals = 0;
                mb::platform::installAbortSignals(&countSignal);
                ::raise(first);
                if (g_signals.load() == 1)
                    ::raise(second);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(second), "");
    }
}

TEST(Platform, BrokenPipeIsAnErrorNotTheEnd) {
    ASSERT_TRUE(mb::platform::ignoreBrokenPipe());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    errno = 0;
    EXPECT_EQ(::write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(fds[1]);
    std::signal(SIGPIPE, SIG_DFL);
}

namespace {

// The bytes that a pipe's read end holds now, without waiting for more.
QByteArray readAvailable(int fd) {
    QByteArray out;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    return out;
}

} // namespace

// A reader that stopped reading holds a write only until the run is aborted;
// the bytes then wait and go out, in order, once it reads again. A reader that
// is merely slow gets every byte.
TEST(Platform, ConsoleOutputWaitsForAReaderUntilAnAbort) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    std::atomic<bool> aborted{false};
    const QByteArray lines = mbtest::pattern(300 * 1024); // more than a pipe holds
    {
        mb::platform::ConsoleOutput out(ends[1], &aborted);
        std::thread abort([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            aborted = true;
        });
        QElapsedTimer clock;
        clock.start();
        out.write(lines); // the reader takes nothing
        abort.join();
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_GT(out.waiting(), 0);
        out.write("after\n"); // waits for nothing now
        // The reader comes back: what waited goes out, after what the pipe held.
        QByteArray got;
        std::thread reader([&] {
            QElapsedTimer limit;
            limit.start();
            while (got.size() < lines.size() + 6 && !limit.hasExpired(20000)) {
                got += readAvailable(ends[0]);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        out.drain(5000);
        reader.join();
        EXPECT_EQ(got, lines + "after\n");
    }
    aborted = false;
    {
        mb::platform::ConsoleOutput out(ends[1], &aborted);
        QByteArray got;
        std::atomic<bool> done{false};
        std::thread slow([&] {
            QElapsedTimer limit;
            limit.start();
            while ((!done || got.size() < lines.size()) && !limit.hasExpired(20000)) {
                got += readAvailable(ends[0]);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        out.write(lines);
        out.drain(1000);
        done = true;
        slow.join();
        EXPECT_EQ(got, lines);
    }
    ::close(ends[0]);
    ::close(ends[1]);
}
