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

// The longest text whose block is kept, in code units.
inline constexpr qsizetype kLongestRecycledText = 64;

// Keeps a block that nothing holds any more (recycleText's second half).
void keepTextBlock(QArrayData* block) noexcept;

// Takes the block of s, which is left null, when nothing else holds it and
// it is short; false (s untouched) otherwise.
inline bool recycleText(QString& s) noexcept {
    QString::DataPointer& p = s.data_ptr();
    QArrayData* d = p.d_ptr();
    // A count of one is this text's own: no other holder can take a share
    // meanwhile.
    if (d == nullptr || d->alloc > kLongestRecycledText || d->ref_.loadRelaxed() != 1)
        return false;
    keepTextBlock(d);
    // Left null without touching the count the block keeps for its next text.
    p.d = nullptr;
    p.ptr = nullptr;
    p.size = 0;
    return true;
}

} // namespace mb
