/*
 * Tracks the end and length of the last paint to tell when the next frame is due, and keeps a
 * fractional budget of early paints that refills over time.
 */
#include "runner/window/FramePace.h"

#include <algorithm>

namespace mb {

FramePace::FramePace(std::chrono::milliseconds frame) : frame_(frame) {}

FramePace::Clock::duration FramePace::gap() const {
    return std::max(frame_, took_);
}

void FramePace::painted(Clock::time_point start, Clock::time_point end) {
    took_ = end - start;
    lastEnd_ = end;
    paintedOnce_ = true;
}

bool FramePace::due(Clock::time_point now) const {
    return !paintedOnce_ || now - lastEnd_ >= gap();
}

FramePace::Clock::time_point FramePace::nextFrame() const {
    return paintedOnce_ ? lastEnd_ + gap() : Clock::time_point{};
}

double FramePace::earlyAt(Clock::time_point now) const {
    // The budget refills at one early paint per four gaps: with a 16 ms gap, 32 ms since the last
    // count adds 0.5, capped at kEarlyPaints.
    const double periods =
        std::chrono::duration<double>(now - earlyCounted_) / std::chrono::duration<double>(4 * gap());
    return std::min(kEarlyPaints, early_ + std::max(0.0, periods));
}

bool FramePace::takeEarlyPaint(Clock::time_point now) {
    early_ = earlyAt(now);
    earlyCounted_ = now;
    if (early_ < 1)
        return false;
    early_ -= 1;
    return true;
}

} // namespace mb
