/*
 * Checks the run-control functions: that the script-facing setters land in the fields of the
 * object MF() returns, that Log is captured at level 8 whatever SkipComments says, that the exit
 * code keeps the last value set, and that RandInt and RandIntFromSeed stay within 0 to ANum - 1.
 */
#include "runner/library/RunControl.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <set>

using namespace mb;
using namespace mb::library;

TEST(RunControl, FlagsFollowTheScript) {
    LogCapture log;
    TMF& mf = MF();
    Quit();
    EXPECT_TRUE(mf.CloseAfter);
    for (bool v : {false, true, false}) {
        SyncUI(v);
        SkipComments(v);
        LogToFile(v);
        EXPECT_EQ(mf.SyncUI, v);
        EXPECT_EQ(mf.SkipComments, v);
        EXPECT_EQ(mf.LogToFile, v);
    }
    // Quit set CloseAfter, so it is cleared again before the test ends.
    mf.CloseAfter = false;
}

TEST(RunControl, LogWritesLevelEightEvenWhenCommentsAreSkipped) {
    LogCapture log;
    Log("first line");
    SkipComments(true);
    Log(QString::fromUtf8("zweite Zeile ünd > more"));
    // Sent directly at TMF::lvInfo while comments are skipped, this line is expected not to reach
    // the capture, unlike the two Log calls around it.
    MF().Log(TMF::lvInfo, "dropped");
    SkipComments(false);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], std::make_pair(8, QString("first line")));
    EXPECT_EQ(log.lines[1], std::make_pair(8, QString::fromUtf8("zweite Zeile ünd > more")));
}

TEST(RunControl, ExitCodeIsTheLastValueSet) {
    EXPECT_EQ(ExitCode(), std::nullopt);
    SetExitCode(3);
    SetExitCode(-7);
    EXPECT_EQ(ExitCode(), -7);
    SetExitCode(0);
}

TEST(RandInt, DrawFromSeed) {
    // seed := seed * 134775813 + 1 (mod 2^32); r := (seed * ANum) >> 32.
    struct Case {
        unsigned seed;
        int num, expected;
    } cases[] = {
        {0u, 10, 0}, {0xFFFFFFFFu, 10, 9}, {12345u, 1000, 385}, {0x80000000u, 2147483647, 1073741823},
        {7u, 1, 0},  {7u, 0, 0},           {7u, -5, 0},
    };
    // Worked case: 0x80000000 times the odd multiplier is still 0x80000000 mod 2^32, and adding 1
    // gives 2^31 + 1; times 2^31 - 1 that is 2^62 - 1, whose top 32 bits are 2^30 - 1 =
    // 1073741823. Seed 0 becomes 1, and (1 * 10) >> 32 is 0. Counts of 0 or below give 0.
    for (const auto& c : cases)
        EXPECT_EQ(RandIntFromSeed(c.seed, c.num), c.expected) << c.seed << " " << c.num;
}

TEST(RandInt, StaysInRangeAndCoversIt) {
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const int r = RandInt(10);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 10);
        seen.insert(r);
    }
    // Twenty thousand draws from ten values are expected to hit each value at least once.
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(RandInt(1), 0);
    EXPECT_EQ(RandInt(0), 0);
    EXPECT_EQ(RandInt(-3), 0);
}
