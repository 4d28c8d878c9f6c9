// The view's sequence against a plain vector: random inserts, erases and
// appends, in runs near one another and far apart, leave the same elements.
#include "engine/modules/data/GapVector.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(GapVector, MatchesAVectorThroughRandomChanges) {
    // The fixed seed makes a failure repeat. Kinds 0 to 3 insert at a place from 0 to size, 4 to 6
    // erase with the place clamped to the last index, 7 and 8 append, and 9 clears with one chance
    // in 200; an erase drawn on an empty sequence falls through to an append.
    std::mt19937 random(12345);
    mb::GapVector<int> gaps;
    std::vector<int> plain;
    // Each new element gets a distinct number, so a misplaced element shows.
    int next = 0;
    for (int step = 0; step < 20000; ++step) {
        const unsigned kind = random() % 10;
        std::size_t at = plain.empty() ? 0 : random() % (plain.size() + 1);
        if (kind < 4) {
            plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), next);
            gaps.insert(at, next++);
        } else if (kind < 7 && !plain.empty()) {
            at = std::min(at, plain.size() - 1);
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at));
            gaps.erase(at);
        } else if (kind < 9) {
            plain.push_back(next);
            gaps.push_back(next++);
        } else if (random() % 200 == 0) {
            plain.clear();
            gaps.clear();
        }
        ASSERT_EQ(gaps.size(), plain.size());
        // Sizes are compared after every step, contents after every 97th and at the end.
        if (step % 97 == 0) {
            for (std::size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(gaps[i], plain[i]) << "at " << i << " after step " << step;
        }
    }
    for (std::size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(gaps[i], plain[i]);
    EXPECT_EQ(gaps.empty(), plain.empty());
}

TEST(GapVector, DeletingAndInsertingAtOnePlaceKeepsTheOrder) {
    mb::GapVector<int> gaps;
    for (int i = 0; i < 10; ++i)
        gaps.push_back(i);
    // Delete rows 4..6 one after another at row 4, then insert 40, 41 there.
    for (int i = 0; i < 3; ++i)
        gaps.erase(4);
    gaps.insert(4, 41);
    gaps.insert(4, 40);
    gaps.push_back(10);
    const std::vector<int> want{0, 1, 2, 3, 40, 41, 7, 8, 9, 10};
    ASSERT_EQ(gaps.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(gaps[i], want[i]);
}

} // namespace
