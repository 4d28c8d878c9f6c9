#pragma once

#include <QString>

namespace mb {

// The memory of short texts. A value that gives up a short text nothing
// else holds leaves its block here, and the next short text made takes it
// instead of asking the allocator: a loop that builds a text per turn
// reuses the blocks of the turn before. A few blocks per thread are kept,
// the latest given up; older ones go back to the allocator.

// A text of n code units whose content the caller writes (the terminator
// after them is written here).
QString newText(qsizetype n);

// Takes the block of s, which is left null, when nothing else holds it and
// it is short; false (s untouched) otherwise.
bool recycleText(QString& s) noexcept;

} // namespace mb
