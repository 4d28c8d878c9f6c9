#pragma once

#include <chrono>

namespace mb {

// When the log window paints the lines that wait. A run may log far faster
// than a screen shows, and a paint costs as much as thousands of lines, so
// the lines are painted in frames: a frame is due once the last paint ended
// at least a frame ago, and at least as long ago as it took (a slow display
// or a large window never spends more than half the time painting).
//
// Before a call that may block for long, the lines that wait are painted
// even when no frame is due (the last lines before a long file copy must not
// wait for its end); such early paints come a few in a row, and come back at
// one per four frames, so that a loop of short calls does not paint at each.
class FramePace {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePace(std::chrono::milliseconds frame);

    // A paint ran from start to end.
    void painted(Clock::time_point start, Clock::time_point end);
    bool due(Clock::time_point now) const;
    // When the next frame is due.
    Clock::time_point nextFrame() const;
    // Whether a paint may come early now; true spends one.
    bool takeEarlyPaint(Clock::time_point now);

    static constexpr double kEarlyPaints = 2;

private:
    Clock::duration gap() const;
    double earlyAt(Clock::time_point now) const;

    Clock::duration frame_;
    Clock::duration took_{};
    Clock::time_point lastEnd_{};
    bool paintedOnce_ = false;
    double early_ = kEarlyPaints;
    Clock::time_point earlyCounted_{};
};

} // namespace mb
