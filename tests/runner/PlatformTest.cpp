#include "runner/platform/AbortSignals.h"
#include "runner/platform/ConsoleMode.h"
#include "runner/platform/ProgramArgs.h"
#include "shared/text/LosslessUtf8.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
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
