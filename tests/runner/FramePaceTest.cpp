#include "runner/window/FramePace.h"
#include "runner/window/FrameDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using mb::FramePace;
using namespace std::chrono_literals;

namespace {

const FramePace::Clock::time_point t0 = FramePace::Clock::now();

FramePace::Clock::time_point at(std::chrono::milliseconds ms) {
    return t0 + ms;
}

} // namespace

// A frame is due a frame after the last paint ended, or as long after it as
// it took when it took longer: slow paints never fill all the time.
TEST(FramePace, AFrameIsDueAFrameOrAPaintAfterTheLast) {
    struct Case {
        const char* name;
        std::chrono::milliseconds took; // the last paint, ending at 100 ms
        std::chrono::milliseconds now;
        bool due;
    } cases[] = {
        {"fast paint, within the frame", 2ms, 115ms, false},
        {"fast paint, a frame later", 2ms, 116ms, true},
        {"slow paint, a frame later", 40ms, 116ms, false},
        {"slow paint, as long later as it took", 40ms, 140ms, true},
        {"very slow paint", 500ms, 599ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePace pace(16ms);
        EXPECT_TRUE(pace.due(at(0ms))) << "nothing painted yet";
        pace.painted(at(100ms) - c.took, at(100ms));
        EXPECT_EQ(pace.due(at(c.now)), c.due);
        EXPECT_EQ(pace.nextFrame(), at(100ms) + std::max<std::chrono::milliseconds>(16ms, c.took));
    }
}

// Before long calls a few paints may come early, then one per four frames.
TEST(FramePace, EarlyPaintsComeAFewInARowThenOnePerFourFrames) {
    FramePace pace(16ms);
    pace.painted(at(0ms), at(2ms));
    EXPECT_TRUE(pace.takeEarlyPaint(at(3ms)));
    EXPECT_TRUE(pace.takeEarlyPaint(at(4ms)));
    EXPECT_FALSE(pace.takeEarlyPaint(at(5ms)));
    EXPECT_FALSE(pace.takeEarlyPaint(at(5ms + 60ms)));
    EXPECT_TRUE(pace.takeEarlyPaint(at(5ms + 64ms)));
    EXPECT_FALSE(pace.takeEarlyPaint(at(5ms + 65ms)));
    // A pause fills them up again, to no more than the few.
    EXPECT_TRUE(pace.takeEarlyPaint(at(10s)));
    EXPECT_TRUE(pace.takeEarlyPaint(at(10s)));
    EXPECT_FALSE(pace.takeEarlyPaint(at(10s)));
    // Slow paints make them come back more slowly too.
    pace.painted(at(20s), at(20s + 100ms));
    EXPECT_TRUE(pace.takeEarlyPaint(at(30s)));
    EXPECT_TRUE(pace.takeEarlyPaint(at(30s)));
    EXPECT_FALSE(pace.takeEarlyPaint(at(30s + 64ms)));
    EXPECT_TRUE(pace.takeEarlyPaint(at(30s + 500ms)));
}

TEST(FrameDeadline, CallsOnceTheTimeHasComeUnlessDisarmed) {
    std::atomic<int> calls{0};
    mb::FrameDeadline deadline([&] { ++calls; });
    const auto waitFor = [&](int n) {
        for (int i = 0; i < 6000 && calls.load() < n; ++i)
            std::this_thread::sleep_for(10ms);
        return calls.load();
    };
    deadline.arm(FramePace::Clock::now() + 5ms);
    EXPECT_EQ(waitFor(1), 1);
    // A deadline in the past comes at once; a second arm keeps the first.
    deadline.arm(FramePace::Clock::now() - 1s);
    deadline.arm(FramePace::Clock::now() + 1h);
    EXPECT_EQ(waitFor(2), 2);
    // Disarmed before its time, it never comes.
    deadline.arm(FramePace::Clock::now() + 50ms);
    deadline.disarm();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(calls.load(), 2);
    // Armed again, it does.
    deadline.arm(FramePace::Clock::now());
    EXPECT_EQ(waitFor(3), 3);
}
